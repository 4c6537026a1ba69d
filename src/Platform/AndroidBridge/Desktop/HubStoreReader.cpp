/*
 * Keeps one read connection between calls and reopens it when the path, or the file's device or
 * inode, differs from those noted at the last opening.
 */
#include "Platform/AndroidBridge/Desktop/HubStoreReader.h"

#include <sys/stat.h>

#include <memory>

namespace Platform::AndroidBridge::Desktop {

namespace {
struct Kept {
    std::unique_ptr<HubStore> store;
    std::filesystem::path path;
    dev_t dev = 0;
    ino_t ino = 0;
};
Kept& State() {
    static Kept kept;
    return kept;
}
}  // namespace

HubStore& HubStoreReader::Get() {
    Kept& k = State();
    const std::filesystem::path path = HubStore::DefaultPath();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Inode numbers can be reused, so a connection kept past the file's removal could later
        // match a different file.
        k.store.reset();
        throw HubStoreError(HubStoreError::Kind::Missing, "there is no hub store at " + path.string());
    }
    if (k.store && path == k.path && st.st_dev == k.dev && st.st_ino == k.ino) {
        k.store->Refresh();
        return *k.store;
    }
    // Emptied first: if opening throws, the store stays null and the next call opens again.
    k.store.reset();
    k.store = std::make_unique<HubStore>(path, HubStore::Access::Read, HubStore::GAME_BUSY_TIMEOUT);
    k.path = path;
    k.dev = st.st_dev;
    k.ino = st.st_ino;
    return *k.store;
}

void HubStoreReader::Drop() { State().store.reset(); }

}  // namespace Platform::AndroidBridge::Desktop
