// The interface's typeface: Quicksand (Bold for bold labels, Medium otherwise), found at run time
// among the system's fonts, with DejaVu Sans Bold as the fallback. Fonts are opened once per
// pixel size and kept; SDL_ttf is started on first use and stopped with the last library.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

// SDL_ttf's own name for its font type, declared here so this header needs no SDL include.
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier)

namespace Platform::Render {

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font at `pixelSize` (clamped to 4..400), or null when no font file could be opened
    // (logged once; text is then not drawn).
    TTF_Font* Get(int pixelSize, bool bold);

    // Where the faces were found; empty when none.
    static std::optional<std::filesystem::path> FindFace(bool bold);

private:
    bool ready_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace Platform::Render
