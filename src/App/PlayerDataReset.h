// `coverun --reset`: removes the player's save, preferences and analytics queue (with the
// copies the stores set aside and any temporary file of an interrupted write). The hub's data,
// the remote configuration and the log stay.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace App {

class PlayerDataReset {
public:
    // The files of `dataDir` that a reset removes, in a stable order.
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dataDir);

    // Lists the files on `out`, asks on `out` and reads the answer from `in` unless
    // `confirmed`; refuses (exit status 2) when it would have to ask and `interactive` is false.
    // The process exit status: 0 done (or nothing to do, or declined), 1 a file could not be
    // removed, 2 refused.
    static int Run(const std::filesystem::path& dataDir, bool confirmed, bool interactive, std::istream& in, std::ostream& out,
                   std::ostream& err);
};

}  // namespace App
