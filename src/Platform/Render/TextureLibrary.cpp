/*
 * Keeps decoded pixels in one process-wide map and lends out pointers into it. Register checks the
 * sides and the byte count, then stores the pixels under a fresh number from a shared counter. A
 * reader that remembers the number can tell that a name was registered again.
 */
#include "Platform/Render/TextureLibrary.h"

#include <map>

#include "Platform/Engine/Log.h"

namespace Platform::Render {

namespace {
std::map<std::string, TextureLibrary::Picture>& Pictures() {
    static std::map<std::string, TextureLibrary::Picture> pictures;
    return pictures;
}
std::uint64_t& Version() {
    static std::uint64_t version = 0;
    return version;
}
}  // namespace

bool TextureLibrary::Register(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Engine::Log::Warning("Picture \"" + name + "\" refused: " + std::to_string(width) + "x" + std::to_string(height) +
                             " with " + std::to_string(rgba.size()) + " bytes");
        return false;
    }
    Pictures()[name] = Picture{width, height, std::move(rgba), ++Version()};
    return true;
}

void TextureLibrary::Remove(const std::string& name) { Pictures().erase(name); }

const TextureLibrary::Picture* TextureLibrary::Find(const std::string& name) {
    auto it = Pictures().find(name);
    return it == Pictures().end() ? nullptr : &it->second;
}

// The version counter keeps its value, so a name registered later does not repeat a number some
// reader still holds.
void TextureLibrary::Clear() { Pictures().clear(); }

}  // namespace Platform::Render
