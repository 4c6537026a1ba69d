/*
 * Finds and deletes the files that hold a player's local state, asking first unless told
 * otherwise. The list is built once, and the same list is shown in the prompt, deleted and counted
 * in the closing message. Matching goes by file name within two fixed directories, without
 * descending into others, so a file with an unrelated name stays where it is.
 */
#include "App/PlayerDataReset.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

namespace App {

namespace fs = std::filesystem;

namespace {

// `base` itself, the copies set aside as unreadable and the temporaries of atomic writes.
bool BelongsTo(const std::string& name, const std::string& base) {
    // For "save.json" this accepts "save.json", "save.json.corrupt-1" and ".save.json.tmp-x", but
    // not "save.json.bak".
    return name == base || name.starts_with(base + ".corrupt-") || name.starts_with("." + base + ".tmp-");
}

void Collect(const fs::path& dir, std::initializer_list<const char*> bases, std::vector<fs::path>& out) {
    std::error_code ec;
    // A directory that cannot be opened, such as an "analytics" that was never made, sets the
    // error code and adds nothing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // The symlink test also keeps a link whose target is gone; removing it later deletes the
        // link, not the target.
        if (!it->is_regular_file(typeEc) && !it->is_symlink(typeEc)) continue;
        const std::string name = it->path().filename().string();
        for (const char* base : bases) {
            if (BelongsTo(name, base)) {
                out.push_back(it->path());
                break;
            }
        }
    }
}

}  // namespace

std::vector<fs::path> PlayerDataReset::FilesIn(const fs::path& dataDir) {
    std::vector<fs::path> files;
    Collect(dataDir, {"save.json", "prefs.json"}, files);
    Collect(dataDir / "analytics", {"events.jsonl", "upload_cursor.json"}, files);
    std::sort(files.begin(), files.end());
    return files;
}

int PlayerDataReset::Run(const fs::path& dataDir, bool confirmed, bool interactive, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::vector<fs::path> files = FilesIn(dataDir);
    if (files.empty()) {
        out << "Nothing to reset in " << dataDir.string() << "\n";
        return 0;
    }
    if (!confirmed) {
        if (!interactive) {
            err << "coverun: --reset asks before it removes anything, and standard input is not a terminal; add --yes to reset "
                   "without asking\n";
            return 2;
        }
        out << "This removes the player's progress (level, coins, settings) and the analytics not sent yet:\n";
        for (const fs::path& f : files) out << "  " << f.string() << "\n";
        out << "Remove them? [y/N] " << std::flush;
        std::string answer;
        // End of input leaves the answer empty, which counts as a no.
        std::getline(in, answer);
        if (answer != "y" && answer != "Y" && answer != "yes" && answer != "YES" && answer != "Yes") {
            out << "Nothing was removed.\n";
            return 0;
        }
    }
    int status = 0;
    for (const fs::path& f : files) {
        std::error_code ec;
        // A file that vanished since the listing returns false without an error, so it does not
        // count as a failure.
        if (!fs::remove(f, ec) && ec) {
            err << "coverun: cannot remove " << f.string() << ": " << ec.message() << "\n";
            status = 1;
        }
    }
    if (status == 0) out << "Reset done: " << files.size() << " file" << (files.size() == 1 ? "" : "s") << " removed.\n";
    return status;
}

}  // namespace App
