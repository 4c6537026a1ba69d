// The game's colours: one palette for the sea, the shore, the boat skins, swimmers, coins,
// rocks, obstacles, trails, particles and the interface. Read from data/palette.json (colours
// as "#RRGGBB" or "#RRGGBBAA"); any entry the file lacks or spells wrong keeps the built-in
// value, so a broken file costs a log line, never a frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

namespace Platform::Render {

class Palette {
public:
    struct BoatSkin {
        std::string name;
        Engine::Color hull, deck, trim, cabin, window;
    };

    // The built-in colours (the same as the shipped file).
    Palette();

    // The palette in use: data/palette.json of the assets directory, read on first use.
    static const Palette& Current();
    // Replaces the palette in use by the file at `path` over the built-in colours.
    static void Load(const std::filesystem::path& path);
    // The built-in colours overlaid with the JSON `text`; problems are logged with `source`.
    static Palette Parse(std::string_view text, std::string_view source);

    // A colour by its dotted key ("sea.deep", "ui.button"). An unknown key is logged once and
    // reads as magenta, so a typo shows on screen instead of hiding.
    Engine::Color Get(std::string_view key) const;
    bool Has(std::string_view key) const { return colours_.count(std::string(key)) > 0; }

    // Boat skins in store order; any index works (it wraps, negatives included).
    int SkinCount() const { return static_cast<int>(skins_.size()); }
    const BoatSkin& Skin(int index) const;
    // The skin whose hull colour is nearest to `colour` (its alpha aside); 0 without skins.
    int NearestSkin(Engine::Color colour) const;

    // A number of its own for every palette made (copies share it), so that a picture drawn
    // with one palette is not taken for the next: a palette loaded anew may well sit at the
    // address of the one it replaces.
    std::uint64_t Generation() const { return generation_; }

    // "#RRGGBB" or "#RRGGBBAA" (either case); false for anything else.
    static bool ParseColour(std::string_view text, Engine::Color& out);

private:
    void Overlay(std::string_view text, std::string_view source);

    std::map<std::string, Engine::Color, std::less<>> colours_;
    std::vector<BoatSkin> skins_;
    std::uint64_t generation_;
};

}  // namespace Platform::Render
