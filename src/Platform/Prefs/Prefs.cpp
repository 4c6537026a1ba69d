/*
 * Keeps one store for the whole process, created on first use and replaced when another directory
 * is opened.
 */
#include "Platform/Prefs/Prefs.h"

#include <memory>

#include "Platform/Application/Paths.h"

namespace Platform::Prefs {

namespace {
std::unique_ptr<PrefsStore>& Shared() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}
}  // namespace

void Prefs::Open(const std::filesystem::path& directory) {
    std::unique_ptr<PrefsStore>& store = Shared();
    // Has to come before the assignment below, which destroys the old store with its pending
    // changes.
    if (store) store->Save();
    store = std::make_unique<PrefsStore>(directory);
    store->Load();
}

PrefsStore& Prefs::Instance() {
    if (!Shared()) Open(Platform::Application::Paths::DataDir());
    return *Shared();
}

void Prefs::ResetForTests() { Shared().reset(); }

}  // namespace Platform::Prefs
