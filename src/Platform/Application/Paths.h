// Where the game's files live: the player's data directory (save, preferences, logs, queues)
// and the shipped, read-only assets directory.
#pragma once

#include <filesystem>

namespace Platform::Application {

class Paths {
public:
    // The player's data directory: the `--data-dir` override when set, else
    // `$XDG_DATA_HOME/coverun/` (an absolute XDG_DATA_HOME only), else
    // `$HOME/.local/share/coverun/`. Created on demand; a failure to create it is logged once
    // per path and the path is still returned, so later writes fail with their own errors.
    static std::filesystem::path DataDir();
    // Overrides the data directory (the `--data-dir` option); an empty path restores the default.
    static void SetDataDir(const std::filesystem::path& path);

    // The shipped data/ directory: the `SetAssetsDir` override when set, else the
    // COVERUN_ASSETS_DIR environment variable when non-empty, else the build's data directory.
    static std::filesystem::path AssetsDir();
    // An empty path restores the default.
    static void SetAssetsDir(const std::filesystem::path& path);
};

}  // namespace Platform::Application
