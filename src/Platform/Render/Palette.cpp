/*
 * Builds colour tables from JSON and keeps one of them as the palette in use. Each palette starts
 * from the built-in text, and Overlay lays a further document over it entry by entry, so the same
 * parser serves both. Load puts the result in a slot shared by the process, and Current fills that
 * slot on first use. Group members are stored under dotted keys, while boat skins live in a list
 * of their own.
 */
#include "Platform/Render/Palette.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"

namespace Platform::Render {

using Engine::Color;
using Engine::Log;

namespace {

// The built-in palette: the shipped data/palette.json, so the game looks the same when that
// file is missing or broken.
constexpr const char* BUILT_IN = R"json(
{
  "sea": {
    "deep": "#0f6fb8",
    "mid": "#1b9bd8",
    "shallow": "#4cc9ec",
    "ripple": "#ffffff38",
    "rippleDark": "#0a4f8f30",
    "sparkle": "#ffffffa0",
    "vignette": "#06386e90"
  },
  "shore": {
    "sand": "#f6dc9b",
    "wetSand": "#e2bd72",
    "foam": "#ffffffd0"
  },
  "boatSkins": [
    { "name": "Classic", "hull": "#ffffff", "deck": "#f4e3c3", "trim": "#1f8fe0", "cabin": "#ff6b4a", "window": "#bfe9ff" },
    { "name": "Red Runner", "hull": "#ef4438", "deck": "#fff3e0", "trim": "#ffffff", "cabin": "#2b3a55", "window": "#bfe9ff" },
    { "name": "Sunny", "hull": "#ffd23f", "deck": "#fff8e1", "trim": "#ff7f11", "cabin": "#2ec4b6", "window": "#d7f9ff" },
    { "name": "Lagoon", "hull": "#2ec4b6", "deck": "#fdfcdc", "trim": "#ff9f1c", "cabin": "#0b6e4f", "window": "#d7f9ff" },
    { "name": "Midnight", "hull": "#2b2d42", "deck": "#8d99ae", "trim": "#ef233c", "cabin": "#edf2f4", "window": "#9ad1ff" }
  ],
  "swimmer": {
    "skin": "#f5c6a5",
    "skinShade": "#d99a78",
    "hair": "#5b3a29",
    "shirt": "#ffd23f",
    "ring": "#ff4f4f",
    "ringStripe": "#ffffff",
    "zone": "#ffffff70",
    "zoneSaved": "#7cff9b90",
    "bubble": "#e8fbffc0"
  },
  "coin": {
    "face": "#ffd23f",
    "rim": "#f29e0c",
    "shine": "#fff8d6",
    "mark": "#e08a00",
    "sparkle": "#fff3a0"
  },
  "rock": {
    "base": "#8a8f99",
    "light": "#b7bcc6",
    "dark": "#5d626c",
    "moss": "#6fa86a",
    "foam": "#ffffffb0"
  },
  "obstacle": {
    "hull": "#3a3f58",
    "deck": "#e8e8e8",
    "stripe": "#ff6b35",
    "cabin": "#ffbf00",
    "window": "#9ad1ff"
  },
  "startPoint": {
    "fill": "#ffffff",
    "ring": "#ffd23f",
    "glow": "#fff3a0",
    "arrow": "#ff7f11"
  },
  "trail": {
    "main": "#ffffff",
    "edge": "#ffb703",
    "ghost": "#ffffff66"
  },
  "route": {
    "line": "#ffffffb0"
  },
  "particles": {
    "splash": "#e8fbff",
    "wake": "#ffffffc8",
    "sparkle": "#fff3a0"
  },
  "ui": {
    "panel": "#fffaf0",
    "panelEdge": "#ffd8a8",
    "panelShadow": "#0b2a4a55",
    "button": "#2ec27e",
    "buttonDark": "#1a8f5a",
    "buttonAlt": "#ff8c42",
    "buttonAltDark": "#d9621a",
    "text": "#ffffff",
    "textDark": "#2b3a55",
    "textShadow": "#0b2a4a66",
    "accent": "#ffd23f",
    "coin": "#ffd23f",
    "star": "#ffd23f",
    "starEmpty": "#c9d6e3",
    "danger": "#ff4f4f",
    "bar": "#2ec27e",
    "barBack": "#0b2a4a66",
    "backdrop": "#06203a",
    "loading": "#1b9bd8",
    "loadingDeep": "#0f6fb8"
  }
}
)json";

// Empty until the first Load or Current. Filling it again destroys the previous palette, so a
// reference obtained from Current must not be held across a Load.
std::unique_ptr<Palette>& CurrentSlot() {
    static std::unique_ptr<Palette> palette;
    return palette;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace {
// Counted up before use, so no palette gets 0; atomic, so palettes made on different threads still
// get different numbers.
std::atomic<std::uint64_t> paletteGenerations{0};
}

// The built-in text goes through the same Overlay as a file. At this point `skins_` is still
// empty, which is when the white starting skin is used.
Palette::Palette() : generation_(++paletteGenerations) { Overlay(BUILT_IN, "built-in palette"); }

bool Palette::ParseColour(std::string_view text, Color& out) {
    // The two accepted lengths leave an even number of digits after the '#', so reading `i + 1`
    // below stays inside the text.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts at 1, so the six-digit form is opaque.
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // In "#ffffff38" the last pair gives 3 * 16 + 8 = 56, an alpha of about 0.22.
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once all digits have passed, so `out` is untouched on failure.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

void Palette::Overlay(std::string_view text, std::string_view source) {
    // The `false` turns exceptions off: malformed text yields a discarded value, which is tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("Palette " + std::string(source) + " is not a JSON object; using the built-in colours");
        return;
    }
    auto colourAt = [&](const nlohmann::json& value, const std::string& key, Color& out) {
        if (value.is_string() && ParseColour(value.get<std::string>(), out)) return true;
        Log::Warning("Palette " + std::string(source) + ": " + key + " is not a colour (" + Platform::Json::DumpCompact(value) +
                     "); keeping the built-in one");
        return false;
    };
    for (const auto& [group, members] : doc.items()) {
        if (group == "boatSkins") {
            if (!members.is_array() || members.empty()) {
                Log::Warning("Palette " + std::string(source) + ": boatSkins must be a non-empty list; keeping the built-in skins");
                continue;
            }
            // Collected apart from `skins_`, which is still read for the starting values. The
            // finished list replaces the old one whole, so a file with two skins leaves two, not
            // five.
            std::vector<BoatSkin> skins;
            for (std::size_t i = 0; i < members.size(); ++i) {
                const nlohmann::json& m = members[i];
                // A skin starts from the built-in one at its place, so a partial entry still draws.
                BoatSkin skin = skins_.empty() ? BoatSkin{"Skin", Color::White(), Color::White(), Color::White(),
                                                          Color::White(), Color::White()}
                                               : skins_[i % skins_.size()];
                if (!m.is_object()) {
                    Log::Warning("Palette " + std::string(source) + ": boatSkins[" + std::to_string(i) + "] is not an object");
                    // A bad entry still takes its place, so the skins after it keep their index.
                    skins.push_back(skin);
                    continue;
                }
                if (m.contains("name") && m["name"].is_string()) skin.name = m["name"].get<std::string>();
                const std::pair<const char*, Color*> parts[] = {{"hull", &skin.hull},   {"deck", &skin.deck},
                                                                {"trim", &skin.trim},   {"cabin", &skin.cabin},
                                                                {"window", &skin.window}};
                for (const auto& [name, slot] : parts) {
                    if (!m.contains(name)) continue;
                    Color c;
                    if (colourAt(m[name], "boatSkins[" + std::to_string(i) + "]." + name, c)) *slot = c;
                }
                skins.push_back(skin);
            }
            skins_ = std::move(skins);
            continue;
        }
        if (!members.is_object()) {
            Log::Warning("Palette " + std::string(source) + ": " + group + " is not a group of colours");
            continue;
        }
        // Only keys named in the document are written. Others keep their colour, and a key the
        // built-in text does not have is simply added.
        for (const auto& [name, value] : members.items()) {
            Color c;
            const std::string key = group + "." + name;
            if (colourAt(value, key, c)) colours_[key] = c;
        }
    }
}

Palette Palette::Parse(std::string_view text, std::string_view source) {
    Palette p;
    p.Overlay(text, source);
    // The constructor already took a number for the bare built-in colours; the overlaid palette
    // takes another, so numbers can skip.
    p.generation_ = ++paletteGenerations;
    return p;
}

void Palette::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("Palette " + path.string() + " cannot be read; using the built-in colours");
        // The slot is filled even when the file cannot be read; otherwise Current would try again
        // and warn on every call.
        CurrentSlot() = std::make_unique<Palette>();
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    CurrentSlot() = std::make_unique<Palette>(Parse(text.str(), path.string()));
}

const Palette& Palette::Current() {
    if (!CurrentSlot()) Load(Application::Paths::AssetsDir() / "palette.json");
    return *CurrentSlot();
}

Color Palette::Get(std::string_view key) const {
    // The map's transparent comparison lets `find` take the string_view without building a string.
    if (auto it = colours_.find(key); it != colours_.end()) return it->second;
    // Shared by all palettes, so a missing key is reported once per process, not once per palette.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(key)).second) Log::Warning("Palette has no colour " + std::string(key));
    return {1.0f, 0.0f, 1.0f, 1.0f};
}

int Palette::NearestSkin(Engine::Color colour) const {
    int best = 0;
    float bestDistance = 1e9f;
    for (int i = 0; i < SkinCount(); ++i) {
        const Engine::Color h = skins_[static_cast<std::size_t>(i)].hull;
        // The squared distance orders the skins just as the real one would, so no root is needed.
        // On a tie the strict comparison below keeps the lower index.
        const float d = (h.r - colour.r) * (h.r - colour.r) + (h.g - colour.g) * (h.g - colour.g) + (h.b - colour.b) * (h.b - colour.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

const Palette::BoatSkin& Palette::Skin(int index) const {
    const int n = SkinCount();
    // In C++ the remainder of a negative number is negative or zero, hence the added `n`. With
    // five skins, -1 gives (-1 + 5) % 5 = 4 and 7 gives (2 + 5) % 5 = 2. `n` is not zero, because
    // the built-in text fills the list and Overlay refuses an empty one.
    const int i = ((index % n) + n) % n;
    return skins_[static_cast<std::size_t>(i)];
}

}  // namespace Platform::Render
