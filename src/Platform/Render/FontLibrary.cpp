/*
 * Looks up typeface files on disk and hands out opened SDL_ttf fonts. The constructor starts
 * SDL_ttf if it is not running yet and counts the instance; Get answers from the instance's own
 * map, and on a miss asks FindFace for the file and opens it. File paths are settled once for the
 * whole process, while opened fonts belong to one instance and are closed by its destructor.
 */
#include "Platform/Render/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "Platform/Engine/Log.h"

namespace Platform::Render {

namespace fs = std::filesystem;

namespace {

// Number of live libraries that became ready, shared by all instances. One whose start failed is
// not counted.
int& LibraryUsers() {
    static int users = 0;
    return users;
}

std::vector<fs::path> FontDirectories() {
    std::vector<fs::path> dirs;
    // An unset or empty HOME is skipped, since joining to an empty path would give a directory
    // relative to the working directory.
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.emplace_back(fs::path(home) / ".local/share/fonts");
        dirs.emplace_back(fs::path(home) / ".fonts");
    }
    dirs.emplace_back("/usr/local/share/fonts");
    dirs.emplace_back("/usr/share/fonts");
    return dirs;
}

// The first file named `name` under the usual font directories (a bounded walk).
std::optional<fs::path> Search(const std::string& name) {
    for (const fs::path& dir : FontDirectories()) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        int visited = 0;
        // The error_code overloads report trouble through `ec` instead of throwing; an error ends
        // the walk of this directory and the next one is tried. The limit of 20000 entries starts
        // afresh for each directory.
        for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end && visited < 20000; it.increment(ec), ++visited) {
            if (it->path().filename() == name) return it->path();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> FontLibrary::FindFace(bool bold) {
    // Both statics are filled on the first call, whichever face is asked for, so the disk is
    // searched once per process and a font installed later is noticed only after a restart.
    static const std::optional<fs::path> boldFace = [] {
        const fs::path usual = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
        std::error_code ec;
        if (fs::is_regular_file(usual, ec)) return std::optional<fs::path>(usual);
        if (auto found = Search("Quicksand-Bold.ttf")) return found;
        const fs::path fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        if (fs::is_regular_file(fallback, ec)) return std::optional<fs::path>(fallback);
        return Search("DejaVuSans-Bold.ttf");
    }();
    static const std::optional<fs::path> regularFace = [] {
        const fs::path usual = "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf";
        std::error_code ec;
        if (fs::is_regular_file(usual, ec)) return std::optional<fs::path>(usual);
        if (auto found = Search("Quicksand-Medium.ttf")) return found;
        // Without the medium face, regular text takes whatever the bold search found, which may
        // also be nothing. This needs `boldFace` to be initialised first.
        return boldFace;
    }();
    return bold ? boldFace : regularFace;
}

FontLibrary::FontLibrary() {
    if (LibraryUsers() == 0 && TTF_WasInit() == 0 && TTF_Init() != 0) {
        Engine::Log::Error(std::string("Text cannot be drawn: SDL_ttf did not start (") + TTF_GetError() + ")");
        return;
    }
    ++LibraryUsers();
    ready_ = true;
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    // A library that never became ready did not raise the count, so it must not lower it. The
    // fonts are closed above because SDL_ttf has to be running for that.
    if (ready_ && --LibraryUsers() == 0) TTF_Quit();
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
    if (!ready_) return nullptr;
    // Clamping comes before the key is built, so sizes 1 and 4 share one map entry and one opened
    // font.
    pixelSize = std::clamp(pixelSize, 4, 400);
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = nullptr;
    const auto face = FindFace(bold);
    if (face) font = TTF_OpenFont(face->string().c_str(), pixelSize);
    if (!font) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            Engine::Log::Error(face ? "Cannot open the font " + face->string() + ": " + TTF_GetError()
                                    : std::string("No font found for the interface (install fonts-quicksand or fonts-dejavu-core)"));
        }
    } else {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    fonts_[key] = font;  // a failure is remembered too, so it is not retried every frame
    return font;
}

}  // namespace Platform::Render
