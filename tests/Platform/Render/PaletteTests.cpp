// The palette file is data a designer edits: whatever it gets wrong costs a log line and keeps
// the built-in colour, and the game still draws.
#include "Platform/Render/Palette.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"

namespace Platform::Render {
namespace {

using Engine::Color;

// The tolerance of 0.001 is finer than one step of an 8-bit channel (1/255, about 0.0039), so a
// colour that is off by one step still fails.
void ExpectColour(Color c, float r, float g, float b, float a, const std::string& what) {
    EXPECT_NEAR(c.r, r, 1e-3) << what;
    EXPECT_NEAR(c.g, g, 1e-3) << what;
    EXPECT_NEAR(c.b, b, 1e-3) << what;
    EXPECT_NEAR(c.a, a, 1e-3) << what;
}

// Accepts a hash followed by six or eight hex digits. Without the last pair alpha is 1; with it,
// 80 hex is 128, so alpha is 128 / 255, about 0.502.
TEST(PaletteTest, ParsesHexColours) {
    struct Case {
        const char* text;
        bool ok;
        Color expected;
    };
    const Case cases[] = {
        {"#ff0000", true, {1, 0, 0, 1}},
        {"#00FF0080", true, {0, 1, 0, 128 / 255.0f}},
        {"#1b9bd8", true, {0x1b / 255.0f, 0x9b / 255.0f, 0xd8 / 255.0f, 1}},
        {"ff0000", false, {}},
        {"#ff00", false, {}},
        {"#gg0000", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Color out;
        EXPECT_EQ(Palette::ParseColour(c.text, out), c.ok) << c.text;
        // The colour is compared only after a successful parse; what a refused text leaves in the
        // output is not pinned down.
        if (c.ok) ExpectColour(out, c.expected.r, c.expected.g, c.expected.b, c.expected.a, c.text);
    }
}

TEST(PaletteTest, TheShippedFileHasEveryColourTheArtAsksFor) {
    Engine::LogCapture log;
    Palette::Load(Application::Paths::AssetsDir() / "palette.json");
    const Palette& p = Palette::Current();
    // Keys are the group and the entry joined by a dot, as in "sea.deep". Renaming a colour in the
    // palette file without changing this list fails here.
    for (const char* key : {"sea.deep", "sea.mid", "sea.shallow", "sea.ripple", "sea.vignette", "sea.sparkle", "shore.foam",
                            "swimmer.skin", "swimmer.ring", "swimmer.bubble", "coin.face", "coin.rim", "coin.mark", "rock.base",
                            "rock.foam", "obstacle.hull", "obstacle.stripe", "startPoint.glow", "particles.splash",
                            "particles.wake", "particles.sparkle", "ui.panel", "ui.danger", "ui.star", "ui.starEmpty",
                            "ui.loading", "ui.loadingDeep"}) {
        EXPECT_TRUE(p.Has(key)) << key;
    }
    EXPECT_GE(p.SkinCount(), 3);
    EXPECT_EQ(log.Entries().size(), 0u) << "the shipped palette loads without complaint";
}

TEST(PaletteTest, BrokenEntriesKeepTheBuiltInColoursAndSayWhy) {
    Engine::LogCapture log;
    // A default-constructed palette holds the built-in colours, so expectations are read from it
    // and need no edit when those colours change.
    const Palette builtIn;
    // One input mixes good and bad entries to show that each is judged alone: the wrong "mid" and
    // "shallow" do not cost the valid "deep", and "coin" being text leaves its whole group built
    // in.
    const Palette p = Palette::Parse(R"({
        "sea": {"deep": "#000000", "mid": "blue", "shallow": 7},
        "coin": "gold",
        "boatSkins": [{"name": "Pink", "hull": "#ff88cc"}, 3]
    })", "test.json");
    ExpectColour(p.Get("sea.deep"), 0, 0, 0, 1, "a good entry is taken");
    const Color mid = builtIn.Get("sea.mid");
    ExpectColour(p.Get("sea.mid"), mid.r, mid.g, mid.b, mid.a, "a word is not a colour");
    const Color face = builtIn.Get("coin.face");
    ExpectColour(p.Get("coin.face"), face.r, face.g, face.b, face.a, "a group that is not an object");
    EXPECT_TRUE(log.Contains("Palette test.json: sea.mid is not a colour (\"blue\"); keeping the built-in one"));
    EXPECT_TRUE(log.Contains("Palette test.json: sea.shallow is not a colour (7); keeping the built-in one"));
    EXPECT_TRUE(log.Contains("Palette test.json: coin is not a group of colours"));
    // The file's list sets the number of skins, and the entry that is only a 3 still takes a
    // place. Each gap is filled from the built-in skin at the same index.
    ASSERT_EQ(p.SkinCount(), 2);
    EXPECT_EQ(p.Skin(0).name, "Pink");
    ExpectColour(p.Skin(0).hull, 1, 0x88 / 255.0f, 0xcc / 255.0f, 1, "the new skin's hull");
    const Color deck = builtIn.Skin(0).deck;
    ExpectColour(p.Skin(0).deck, deck.r, deck.g, deck.b, deck.a, "parts it leaves out come from the built-in skin");
    EXPECT_EQ(p.Skin(1).name, builtIn.Skin(1).name) << "a skin that is not an object stays the built-in one";
    // With two skins, index -1 wraps round to 1, the last one.
    EXPECT_EQ(p.Skin(-1).name, p.Skin(1).name) << "indexes wrap";
}

TEST(PaletteTest, AFileThatIsNotJsonOrMissingGivesTheBuiltInPalette) {
    Engine::LogCapture log;
    const Palette builtIn;
    const Palette p = Palette::Parse("{ not json", "broken.json");
    EXPECT_TRUE(log.Contains("Palette broken.json is not a JSON object; using the built-in colours"));
    const Color deep = builtIn.Get("sea.deep");
    ExpectColour(p.Get("sea.deep"), deep.r, deep.g, deep.b, deep.a, "built-in");

    // A failed load still replaces the current palette, so colours from an earlier file do not
    // linger.
    Palette::Load("/nonexistent/palette.json");
    EXPECT_TRUE(log.Contains("Palette /nonexistent/palette.json cannot be read; using the built-in colours"));
    ExpectColour(Palette::Current().Get("sea.deep"), deep.r, deep.g, deep.b, deep.a, "built-in in use");
    // The current palette is shared by the whole process, so the shipped one is put back for tests
    // that run later.
    Palette::Load(Application::Paths::AssetsDir() / "palette.json");
}

// Drawing may ask for the same colour every frame, so a missing key is logged the first time only,
// while magenta makes it obvious on screen.
TEST(PaletteTest, AnUnknownKeyShowsMagentaAndIsReportedOnce) {
    Engine::LogCapture log;
    const Palette p;
    ExpectColour(p.Get("sea.nothing"), 1, 0, 1, 1, "magenta");
    p.Get("sea.nothing");
    EXPECT_EQ(log.Count("Palette has no colour sea.nothing"), 1);
}

}  // namespace
}  // namespace Platform::Render
