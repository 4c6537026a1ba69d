/*
 * Draws a fixed table of screen boxes over the editor's sea, wherever its camera stands. The
 * constructor makes one fill and one caption per table entry and leaves them hidden. Refresh then
 * takes each box from reference pixels to world units, through the scene's camera to the window,
 * and back to canvas units. It has to run again whenever the camera or the window changes, since
 * nothing else moves the boxes.
 */
#include "App/Editor/PlayerViewOverlay.h"

#include <algorithm>
#include <cmath>

#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorSceneParts.h"
#include "Platform/UI/UiBuilder.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace App::Editor {

namespace UiBuilder = Platform::UI::UiBuilder;

using Platform::Engine::Color;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;
using Platform::UI::Canvas;
using Platform::UI::Rect;

namespace {

constexpr float REFERENCE_WIDTH = 1080.0f;
constexpr float REFERENCE_HEIGHT = 1920.0f;

Color GroupColour(const std::string& group) {
    if (group == "banner") return Color{0.95f, 0.35f, 0.3f, 0.38f};
    if (group == "menu") return Color{0.55f, 0.45f, 0.95f, 0.34f};
    if (group == "game") return Color{0.2f, 0.8f, 0.75f, 0.34f};
    // Any group not named above, such as "hud", gets this colour. All the colours are translucent
    // so that the level shows through.
    return Color{0.98f, 0.8f, 0.3f, 0.34f};
}

}  // namespace

// The table is built once and must stay in place, because each Box keeps a pointer into it.
const std::vector<PlayerViewOverlay::Element>& PlayerViewOverlay::Elements() {
    // Reference pixels, origin at the bottom-left of the player's screen.
    static const std::vector<Element> elements = {
        {"LevelBadge", "LEVEL", "hud", Rect::MinMax(360, 1730, 720, 1850)},
        {"CoinsPanel", "coins", "hud", Rect::MinMax(730, 1735, 1030, 1845)},
        {"StoreButton", "Store", "menu", Rect::MinMax(870, 1515, 1040, 1685)},
        {"VibrationButton", "Vibration", "menu", Rect::MinMax(870, 1325, 1040, 1495)},
        {"SoundButton", "Sound", "menu", Rect::MinMax(870, 1135, 1040, 1305)},
        {"TapToPlayText", "TAP TO PLAY", "menu", Rect::MinMax(90, 136.2f, 990, 286.2f)},
        {"UndoButton", "Undo", "game", Rect::MinMax(40, 210, 220, 390)},
        {"SkipButton", "Skip", "game", Rect::MinMax(740, 220, 1040, 380)},
        {"AdBannerStrip", "Banner", "banner", Rect::MinMax(0, 0, 1080, 150)},
    };
    return elements;
}

Rect PlayerViewOverlay::WorldRect(const Element& element) {
    // Maps 0..1080 to minus..plus GAME_HALF_WIDTH, with 540 at 0. The level badge, 360 to 720,
    // spans minus to plus one third of the half width; z does the same with the height.
    auto x = [](float rx) { return (rx / REFERENCE_WIDTH - 0.5f) * 2.0f * Parts::GAME_HALF_WIDTH; };
    auto z = [](float ry) { return (ry / REFERENCE_HEIGHT - 0.5f) * 2.0f * Parts::GAME_HALF_HEIGHT; };
    return Rect::MinMax(x(element.reference.XMin()), z(element.reference.YMin()), x(element.reference.XMax()), z(element.reference.YMax()));
}

PlayerViewOverlay::PlayerViewOverlay(Platform::Engine::GameObject* parent) {
    using namespace UiBuilder;
    root_ = UiBuilder::Element("PlayerView", parent, Anchor::Fill(), {0, 0}, {0, 0});
    for (const auto& e : PlayerViewOverlay::Elements()) {
        // The size of 10 by 10 is a placeholder until the first Refresh. The caption fills its box
        // and so follows its size.
        Platform::UI::Image* fill = MakeImage(std::string("PlayerView") + e.objectName, root_, Anchor::At(0, 0), {0, 0}, {10, 10},
                                              "RoundedRect", GroupColour(e.group));
        Platform::UI::Text* caption = Label("Caption", &fill->gameObject(), Anchor::Fill(), {0, 0}, {0, 0}, e.caption, 26,
                                            Color{1.0f, 1.0f, 1.0f, 0.9f});
        caption->wrap = false;
        // The loop variable must stay a reference: the address of a copy would dangle after the
        // loop step.
        boxes_.push_back({&e, fill, caption});
    }
    root_->SetActive(false);
}

void PlayerViewOverlay::Refresh(const EditorScene& scene, bool shown, int levelNumber) {
    root_->SetActive(shown);
    // Hidden boxes keep their old places, which is harmless as they are placed anew on being
    // shown.
    if (!shown) return;
    // The floor keeps the divisions below away from zero.
    const float scale = std::max(Canvas::Scale(), 0.01f);
    for (Box& box : boxes_) {
        const Rect world = WorldRect(*box.element);
        const Vector2 a = scene.ScreenOf(Vector3{world.XMin(), 0.0f, world.YMin()});
        const Vector2 b = scene.ScreenOf(Vector3{world.XMax(), 0.0f, world.YMax()});
        auto* rect = box.fill->gameObject().GetComponent<Platform::UI::RectTransform>();
        rect->anchoredPosition = Canvas::ScreenToReference((a + b) * 0.5f);
        // Window pixels divided by the scale give canvas units: 170 pixels at scale 0.5 make 340.
        // The absolute value keeps the size positive whichever corner lands further along an axis.
        rect->sizeDelta = {std::fabs(b.x - a.x) / scale, std::fabs(b.y - a.y) / scale};
        // A box 60 units high gets size 18; the limits take over below about 47 and above about
        // 113.
        box.caption->fontSize = std::clamp(rect->sizeDelta.y * 0.3f, 14.0f, 34.0f);
        // The name is wrapped in a string to compare its characters, not pointers. Renaming the
        // table entry without this line would leave the badge without its number.
        if (std::string(box.element->objectName) == "LevelBadge") box.caption->text = "LEVEL " + std::to_string(levelNumber);
    }
}

}  // namespace App::Editor
