/*
 * Checks a level's layout on the flat x-z sea and returns findings; y plays no part. One pass
 * takes the gap between each moving boat's route and the rocks, swimmers and coins, the other
 * overlaps item boxes with the patches of sea the interface hides. Both draw their sizes from
 * Footprints::Get, which reads them off instantiated templates, while the hidden patches come from
 * MeasureCover, which runs the simulated game at a viewport and projects screen boxes through its
 * camera. Footprints and layouts are kept in function statics, so the first check pays for
 * building scenes and a template changed later in the same process goes unnoticed.
 */
#include "App/LevelRules.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "App/GameTemplates.h"
#include "App/LevelChecker.h"
#include "App/SimulationScene.h"
#include "Platform/Application/Display.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Packages/AdsCreative.h"
#include "Platform/Physics/BoxCollider.h"
#include "Platform/Physics/SphereCollider.h"
#include "Platform/Render/FontLibrary.h"
#include "Platform/Render/SpriteRenderer.h"
#include "Platform/Render/UIPainter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/TextAnchor.h"
#include "Platform/UI/UITree.h"

namespace App {

using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Platform::Engine::GameObject;

namespace {

// Room kept between a moving boat's swept route and what it must not touch.
constexpr float ROUTE_MARGIN = 0.05f;
// Spacing of the points an obstacle's route is sampled at for the interface rule.
constexpr float ROUTE_SAMPLE = 0.25f;
// Rounding to whole pixels shifts a small picture's aspect more than a large one's, so lowering
// this floor can widen the extremes that Viewports finds.
constexpr int MIN_PICTURE_HEIGHT = 480;

// The pages whose elements lie over the sea while a level is shown, and the banner.
const char* const COVERING_CANVASES[] = {"UIPersistent", "UIMainMenu", "UIGame", "AdBanner"};
// Drawn over the sea on purpose: the hand shows where to draw, through the items.
const char* const GUIDES[] = {"TutorialHand"};


// Projects `p` onto the line through `a` and `b` and clamps the result to the segment, so beyond
// an end the distance is to that end. With a = (0,0), b = (4,0) and p = (6,0), t is 24/16 = 1.5,
// clamped to 1, and the distance is 2. When both ends coincide t stays 0, which avoids dividing by
// zero and measures to `a`.
float SegmentDistance(Vector3 a, Vector3 b, Vector3 p) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
}

// One decimal is for reading only; the comparisons use the unrounded gap, so an overlap of 0.04 is
// still reported, as 0.0.
std::string Fixed1(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// Which of the loaded level's items of its kind an items-list entry is.
struct IndexedItem {
    // Held by value, so an entry does not point back into the level's list.
    Kestrel::ItemSave save;
    // Goes into FindingItem, which counts within a kind; `listIndex` goes into the message text,
    // which quotes the whole list's index.
    int kindIndex = 0;
    int listIndex = 0;
};

// `out.size()` is read before the entry is appended, so it equals the number of earlier matches.
// For a list of rock, coin, rock, asking for rocks gives kind index 0 at list index 0, then kind
// index 1 at list index 2.
std::vector<IndexedItem> ItemsOfKind(const Level& level, Kestrel::Item kind) {
    std::vector<IndexedItem> out;
    for (std::size_t i = 0; i < level.ItemsList().size(); ++i) {
        if (level.ItemsList()[i].Type() == kind) out.push_back({level.ItemsList()[i], static_cast<int>(out.size()), static_cast<int>(i)});
    }
    return out;
}

// Every type other than Circle is treated as straight, here and in the geometry below, so a new
// route type needs its own branch in each of these functions.
std::string ObstacleName(const MovingObstacleSave& o, int i) {
    return std::string(o.type == MovingObstacleType::Circle ? "the circling boat" : "the straight-running boat") +
           " movingObstaclesList[" + std::to_string(i) + "]";
}

// How close to the route's line something must be to be touched by the boat sailing it: the
// boat's half width, or more at a circle's outside where its ends swing wide.
struct Sweep {
    float inside;
    float outside;
};

// Gives the reach on each side of the line for a boat lying along its route. On the inner side of
// a circle the nearest part of the hull is the middle of its flank, hence plain half width there.
Sweep SweepOf(const MovingObstacleSave& o, const Footprints& f) {
    if (o.type == MovingObstacleType::Circle) {
        const float r = o.circlarMovementRadius;
        // The outer corner sits half a width further out and half a length along the tangent. With
        // radius 2 and half sizes 0.5 and 1.2, it is hypot(2.5, 1.2) = 2.77 from the centre, so
        // the outside reach is 0.77 rather than 0.5. The tighter the circle, the larger the
        // difference.
        const float out = std::hypot(r + f.obstacleHalf.x, f.obstacleHalf.y) - r;
        return {f.obstacleHalf.x, out};
    }
    return {f.obstacleHalf.x, f.obstacleHalf.x};
}

// Distance from `p` to the route's line, less what the boat's sweep takes on that side; below
// `radius` means the boat touches a thing of that radius at `p`.
float Clearance(const MovingObstacleSave& o, const Footprints& f, Vector3 p) {
    const Sweep s = SweepOf(o, f);
    if (o.type == MovingObstacleType::Circle) {
        // Signed: positive outside the circle, negative within it, which picks the side of the
        // sweep to take off. At 1.2 from the centre of a circle of radius 2, d is -0.8, and an
        // inside reach of 0.5 leaves 0.3 of clearance.
        const float d = FlatDistance(p, o.circlarMovementCenter) - o.circlarMovementRadius;
        return d >= 0 ? d - s.outside : -d - s.inside;
    }
    // The boat's bow reaches half its length past either end of the line.
    Vector3 a = o.linearMovementStartPosition, b = o.linearMovementFinishPosition;
    const float len = FlatDistance(a, b);
    // A route of no length has no heading to stretch along and would divide by zero, so it stays a
    // single point with only the half width around it.
    if (len > 1e-5f) {
        const Vector3 u{(b.x - a.x) / len, 0.0f, (b.z - a.z) / len};
        a = a - u * f.obstacleHalf.y;
        b = b + u * f.obstacleHalf.y;
    }
    return SegmentDistance(a, b, p) - s.inside;
}

// Points along an obstacle's route, for laying its sweep over the screen.
std::vector<Vector3> RouteSamples(const MovingObstacleSave& o) {
    std::vector<Vector3> out;
    if (o.type == MovingObstacleType::Circle) {
        // The floor keeps a zero or negative radius usable: the samples then gather tightly round
        // the centre.
        const float r = std::max(o.circlarMovementRadius, 0.01f);
        // Circumference over spacing, rounded up so that neighbours are no further apart than
        // ROUTE_SAMPLE: radius 1 gives 6.28 / 0.25 = 25.1, so 26 points. The lower bound keeps
        // tiny circles round, and the upper one limits the work, at the price of wider spacing on
        // very long routes.
        const int n = std::clamp(static_cast<int>(std::ceil(6.2831853f * r / ROUTE_SAMPLE)), 8, 512);
        // Stops before `n`, since angle n would repeat the first point.
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            out.push_back(o.circlarMovementCenter + Vector3{std::cos(a) * r, 0.0f, std::sin(a) * r});
        }
        return out;
    }
    const Vector3 a = o.linearMovementStartPosition, b = o.linearMovementFinishPosition;
    const int n = std::clamp(static_cast<int>(std::ceil(FlatDistance(a, b) / ROUTE_SAMPLE)), 1, 512);
    // Runs to `n` inclusive so that both ends are sampled: a route of 1.1 takes 5 steps and yields
    // 6 points. A route of no length yields the same point twice.
    for (int i = 0; i <= n; ++i) out.push_back(Vector3::Lerp(a, b, static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

// The screen box a label's letters take (not the whole rect it may write in).
Platform::UI::Rect TextBox(const Platform::UI::UIElement& e, const Platform::UI::Text& text, Platform::Render::FontLibrary& fonts) {
    const float canvasScale = Platform::UI::Canvas::Scale();
    // Letters are measured at the font size the canvas scale calls for; `display` below then
    // applies what the element's own pixel scale adds to or takes from that.
    const int pixelSize = static_cast<int>(std::lround(text.fontSize * canvasScale));
    TTF_Font* font = pixelSize >= 4 ? fonts.Get(pixelSize, text.bold) : nullptr;
    int w = 0, h = 0;
    // With no font, a size under 4 pixels or a failed measurement, the label counts with its whole
    // rect rather than dropping out of the cover.
    if (!font || TTF_SizeUTF8(font, text.text.c_str(), &w, &h) != 0) return e.screenRect;
    const float display = canvasScale > 0 ? e.pixelScale / canvasScale : 1.0f;
    float width = static_cast<float>(w) * display, height = static_cast<float>(h) * display;
    // Estimates wrapping from the total width: text 250 wide in a rect 100 wide becomes 3 lines, a
    // box 100 wide and three times as high.
    if (text.wrap && width > e.screenRect.width && e.screenRect.width > 0) {
        const float lines = std::ceil(width / e.screenRect.width);
        width = e.screenRect.width;
        height *= lines;
    }
    // The fractions share out the room left over in the rect, 0.5 splitting it evenly. Unwrapped
    // text wider than its rect makes that room negative, so the box spills over the edges in the
    // same proportion.
    const Vector2 frac = Platform::UI::AnchorFractions(text.alignment);
    return {e.screenRect.x + (e.screenRect.width - width) * frac.x, e.screenRect.y + (e.screenRect.height - height) * frac.y, width,
            height};
}

// Matches the canvas object's name by content. An element without a canvas does not count, and a
// page whose object is renamed drops out of the rule unless COVERING_CANVASES follows.
bool CoveringCanvas(const Platform::UI::UIElement& e) {
    if (!e.canvas) return false;
    const std::string& name = e.canvas->gameObject().Name();
    return std::any_of(std::begin(COVERING_CANVASES), std::end(COVERING_CANVASES), [&](const char* n) { return name == n; });
}

// Climbs from the object to the root, so whatever hangs below a guide is left out along with it.
bool UnderGuide(const GameObject* object) {
    for (const GameObject* o = object; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->gameObject() : nullptr) {
        for (const char* guide : GUIDES) {
            if (o->Name() == guide) return true;
        }
    }
    return false;
}

// A button's icon and caption count as the button.
std::string ControlName(const GameObject* object) {
    for (const GameObject* o = object; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->gameObject() : nullptr) {
        if (o->GetComponent<Platform::UI::Button>()) return o->Name();
    }
    // With no button on the object or above it, the element answers for itself.
    return object->Name();
}

// Every covering element seen in this frame, grown into `areas` (one box per element name).
void CollectCover(SimulationScene& game, Platform::Render::FontLibrary& fonts, std::map<std::string, Platform::UI::Rect>& areas) {
    for (const Platform::UI::UIElement& e : Platform::UI::UITree::Collect(game.world)) {
        // Nearly transparent elements hide nothing. The graphic's own colour alpha is multiplied
        // in further down, because an opaque group can still hold a faded picture.
        if (!e.graphic || e.alpha <= 0.01f || !CoveringCanvas(e) || UnderGuide(e.object)) continue;
        Platform::UI::Rect box;
        if (const auto* text = dynamic_cast<const Platform::UI::Text*>(e.graphic)) {
            if (text->text.empty() || text->DrawColor().a * e.alpha <= 0.01f) continue;
            box = TextBox(e, *text, fonts);
        } else if (const auto* image = dynamic_cast<const Platform::UI::Image*>(e.graphic)) {
            if (image->DrawColor().a * e.alpha <= 0.01f) continue;
            box = image->AspectRect(e.screenRect);
        } else {
            // Graphics that are neither text nor image have no box computed here and are ignored.
            continue;
        }
        // Only what remains after the clip and the viewport edge hides sea; a button still waiting
        // off screen leaves an empty box and is dropped.
        if (e.clip) box = Platform::UI::Rect::Intersect(box, *e.clip);
        box = Platform::UI::Rect::Intersect(box, Platform::UI::Canvas::ViewportRect());
        if (box.Empty()) continue;
        // `emplace` leaves an existing entry alone, and the box is then widened to hold both. An
        // element seen at x 10 to 50 and later at 30 to 80 ends as 10 to 80, so something that
        // moves covers its whole span. Different objects sharing a name merge the same way,
        // including the water between them.
        auto [it, fresh] = areas.emplace(ControlName(e.object), box);
        if (!fresh) {
            const Platform::UI::Rect& r = it->second;
            it->second = Platform::UI::Rect::MinMax(std::min(r.XMin(), box.XMin()), std::min(r.YMin(), box.YMin()),
                                                    std::max(r.XMax(), box.XMax()), std::max(r.YMax(), box.YMax()));
        }
    }
}

std::string SizeName(Vector2 v) { return std::to_string(static_cast<int>(v.x)) + "x" + std::to_string(static_cast<int>(v.y)); }

// A footprint on the sea as a box: centre and half size.
struct Box {
    Vector3 centre;
    Vector2 half;
};

// The comparisons are strict, so boxes that merely share an edge do not overlap. `half.y` is the
// extent along z.
bool Overlaps(const Box& b, const CoveredArea& a) {
    return b.centre.x + b.half.x > a.minX && b.centre.x - b.half.x < a.maxX && b.centre.z + b.half.y > a.minZ &&
           b.centre.z - b.half.y < a.maxZ;
}

}  // namespace

std::string LevelRules::Where(int index) { return "level " + std::to_string(index + 1) + " (index " + std::to_string(index) + ")"; }

const Footprints& Footprints::Get() {
    // The lambda runs on the first call only, and its scene is gone once the sizes are read. A
    // template, child or component that is not found leaves its size at zero, so the thing is then
    // checked as a bare point.
    static const Footprints footprints = [] {
        Footprints f;
        SimulationOptions options;
        options.withGameController = false;
        options.initLevelController = false;
        SimulationScene scene(options);
        using Platform::Engine::ObjectTemplates;
        if (GameObject* swimmer = ObjectTemplates::Instantiate(CHARACTER_TEMPLATE)) {
            if (auto* c = swimmer->GetComponent<Platform::Physics::SphereCollider>()) f.swimmerRadius = c->Radius();
            if (auto* zone = swimmer->GetTransform().Find("ZoneIndicator")) {
                // The sprite's size is a full width, halved here to a radius.
                if (auto* s = zone->gameObject().GetComponent<Platform::Render::SpriteRenderer>()) f.swimmerZoneRadius = s->size.x * 0.5f;
            }
            if (auto* timer = swimmer->GetTransform().Find("Timer")) {
                f.timerOffset = timer->LocalPosition();
                f.timerHalf = Platform::Render::UIPainter::WorldImageSize("TimerBar") * 0.5f;
            }
        }
        if (GameObject* coin = ObjectTemplates::Instantiate(COIN_TEMPLATE)) {
            if (auto* c = coin->GetComponent<Platform::Physics::SphereCollider>()) f.coinRadius = c->Radius();
        }
        if (GameObject* rock = ObjectTemplates::Instantiate(ROCK_TEMPLATE)) {
            if (auto* c = rock->GetComponent<Platform::Physics::BoxCollider>()) f.rockHalf = {c->Size().x * 0.5f, c->Size().z * 0.5f};
        }
        if (GameObject* obstacle = ObjectTemplates::Instantiate(MOVING_OBSTACLE_TEMPLATE)) {
            if (auto* c = obstacle->GetComponent<Platform::Physics::BoxCollider>()) f.obstacleHalf = {c->Size().x * 0.5f, c->Size().z * 0.5f};
        }
        if (GameObject* boat = ObjectTemplates::Instantiate(BOAT_TEMPLATE)) {
            for (auto* c : boat->GetComponentsInChildren<Platform::Physics::BoxCollider>()) f.hullHalf = {c->Size().x * 0.5f, c->Size().z * 0.5f};
        }
        if (GameObject* start = ObjectTemplates::Instantiate(START_POINT_TEMPLATE)) {
            for (auto* s : start->GetComponentsInChildren<Platform::Render::SpriteRenderer>()) {
                // The start point may be drawn with several sprites; the widest sets the radius.
                f.startRadius = std::max(f.startRadius, s->size.x * 0.5f);
            }
        }
        return f;
    }();
    return footprints;
}

std::vector<Vector2> LevelRules::Viewports() {
    using Platform::Application::Display;
    // The window may take any shape; the game's picture is the largest 9:16 area in it, so
    // rounding makes it a little wider or narrower than 9:16. The extremes over every window
    // whose picture is at least 480 pixels tall (smaller ones are not played) up to a 4K screen:
    Vector2 widest{540, 960}, narrowest{540, 960};
    for (int side = MIN_PICTURE_HEIGHT; side <= 2160; ++side) {
        // The first window is twice as wide as tall, so its height limits the picture and the
        // width gets rounded; the second is twice as tall as wide, so the width limits and the
        // height gets rounded. At side 481 the exact width is 270.56, which no whole pixel count
        // can match.
        for (const Display::Area a : {Display::Letterbox(side * 2, side, 9, 16), Display::Letterbox(side, side * 2, 9, 16)}) {
            const float aspect = static_cast<float>(a.width) / static_cast<float>(a.height);
            if (aspect > widest.x / widest.y) widest = {static_cast<float>(a.width), static_cast<float>(a.height)};
            if (aspect < narrowest.x / narrowest.y) narrowest = {static_cast<float>(a.width), static_cast<float>(a.height)};
        }
    }
    // The order shows in messages: UiCover names the first viewport at which an element covers an
    // item, so the reference size comes first.
    return {{540, 960}, widest, narrowest};
}

CoverLayout LevelRules::MeasureCover(Vector2 viewport) {
    CoverLayout layout;
    layout.viewport = SizeName(viewport);
    // The canvas viewport is shared state, so it is remembered here and put back at the end. The
    // scene lives in the inner block and is destroyed before the viewport changes back.
    const Vector2 before = Platform::UI::Canvas::ViewportSize();
    Platform::UI::Canvas::SetViewportSize(viewport.x, viewport.y);
    std::map<std::string, Platform::UI::Rect> areas;
    {
        SimulationOptions options;
        options.gamePages = true;
        options.screenSize = viewport;
        SimulationScene game(options);
        Platform::Render::FontLibrary fonts;
        // The main menu over the level, once its buttons have slid in; then the game page once
        // the player has tapped to play; then the banner, which stays over both.
        game.Run(1.0f);
        // Six looks a tenth of a second apart, each taken before the clock moves on, catch
        // elements that pulse or slide; CollectCover joins the looks into one box per name.
        for (int i = 0; i < 6; ++i) CollectCover(game, fonts, areas), game.Run(0.1f);
        game.TapToPlay();
        game.Run(1.0f);
        for (int i = 0; i < 6; ++i) CollectCover(game, fonts, areas), game.Run(0.1f);
        Platform::Packages::AdsCreative banner;
        banner.ShowBanner({0, 0, 0, 0});
        // The banner gets one step of the game before it is measured.
        game.Step();
        CollectCover(game, fonts, areas);
        for (const auto& [name, r] : areas) {
            // Opposite corners of the screen box go through the camera, and the minimum and
            // maximum are sorted out afterwards, because a growing screen coordinate need not mean
            // a growing world one. This has to happen while the scene, and so its camera, still
            // exists.
            const Vector3 a = game.camera->ScreenToWorldPoint({r.x, r.y});
            const Vector3 b = game.camera->ScreenToWorldPoint({r.x + r.width, r.y + r.height});
            layout.areas.push_back({name, std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z)});
        }
    }
    Platform::UI::Canvas::SetViewportSize(before.x, before.y);
    return layout;
}

// Each viewport costs a full run of the simulated game, several seconds of game time, so the
// result is kept for the life of the process.
const std::vector<CoverLayout>& LevelRules::Layouts() {
    static const std::vector<CoverLayout> layouts = [] {
        std::vector<CoverLayout> out;
        for (Vector2 v : Viewports()) out.push_back(MeasureCover(v));
        return out;
    }();
    return layouts;
}

// `p` is a bare point: a caller placing something with a size must compare the result with its
// radius, as ObstacleRoutes does.
float LevelRules::RouteClearance(const MovingObstacleSave& obstacle, Vector3 p) { return Clearance(obstacle, Footprints::Get(), p); }

// Gives at most one finding per moving boat: the boat is its first item, followed by each thing
// the route hits in the order rocks, swimmers, coins. The message lists the hits in that same
// order.
std::vector<Finding> LevelRules::ObstacleRoutes(const Level& level, int index) {
    const Footprints& f = Footprints::Get();
    std::vector<Finding> findings;
    const auto rocks = ItemsOfKind(level, Kestrel::Item::Rock);
    const auto coins = ItemsOfKind(level, Kestrel::Item::Coin);
    for (std::size_t oi = 0; oi < level.MovingObstaclesList().size(); ++oi) {
        const MovingObstacleSave& o = level.MovingObstaclesList()[oi];
        Finding finding;
        finding.rule = "obstacle-route";
        finding.items.push_back({"obstacle", static_cast<int>(oi)});
        std::vector<std::string> hits;
        auto test = [&](Vector3 p, float radius, const std::string& kind, int kindIndex, const std::string& what) {
            // A clearance of 0.42 against a radius of 0.4 leaves 0.02, less than the margin, and
            // reads as touching; against a radius of 0.5 it is -0.08 and reads as overlapping by
            // 0.1. A gap equal to the margin passes.
            const float gap = Clearance(o, f, p) - radius;
            if (gap >= ROUTE_MARGIN) return;
            finding.items.push_back({kind, kindIndex});
            hits.push_back(what + (gap < 0 ? " (overlapping by " + Fixed1(-gap) + ")" : " (touching)"));
        };
        for (const auto& r : rocks) {
            // The rock's rotation is not looked at, so the circle through its corners stands in
            // for it: half sizes 0.6 and 0.8 give a radius of 1. Absolute values keep a mirrored,
            // negative scale from mattering.
            const float radius = std::hypot(f.rockHalf.x * std::fabs(r.save.Scale().x), f.rockHalf.y * std::fabs(r.save.Scale().z));
            test(r.save.Position(), radius, "rock", r.kindIndex, "the rock itemsList[" + std::to_string(r.listIndex) + "]");
        }
        for (std::size_t si = 0; si < level.CharactersList().size(); ++si) {
            test(level.CharactersList()[si].ItemSave().Position(), f.swimmerRadius, "swimmer", static_cast<int>(si),
                 "the swimmer charactersList[" + std::to_string(si) + "]");
        }
        for (const auto& c : coins) {
            test(c.save.Position(), f.coinRadius, "coin", c.kindIndex, "the coin itemsList[" + std::to_string(c.listIndex) + "]");
        }
        if (hits.empty()) continue;
        finding.message = Where(index) + ": " + ObstacleName(o, static_cast<int>(oi)) + " runs through ";
        // Puts "and" before the last hit and commas between the others, as in "A, B and C".
        for (std::size_t i = 0; i < hits.size(); ++i) finding.message += (i ? (i + 1 == hits.size() ? " and " : ", ") : "") + hits[i];
        findings.push_back(std::move(finding));
    }
    return findings;
}

// Turns every item into one or more boxes, then tests each box against each covered area of each
// layout. An item gives a single finding however many elements hide it, with each element named
// once.
std::vector<Finding> LevelRules::UiCover(const Level& level, int index, const std::vector<CoverLayout>& layouts) {
    const Footprints& f = Footprints::Get();
    struct Thing {
        FindingItem item;
        std::string name;
        std::vector<Box> boxes;
    };
    std::vector<Thing> things;
    things.push_back({{"start", 0}, "the start point", {{level.StartPoint(), {f.startRadius, f.startRadius}}}});
    for (std::size_t i = 0; i < level.CharactersList().size(); ++i) {
        const Vector3 p = level.CharactersList()[i].ItemSave().Position();
        // Two boxes: the zone round the swimmer and the timer bar at its offset, so a swimmer in
        // the open is still reported when its timer is hidden.
        things.push_back({{"swimmer", static_cast<int>(i)}, "the swimmer charactersList[" + std::to_string(i) + "]",
                          {{p, {f.swimmerZoneRadius, f.swimmerZoneRadius}}, {p + f.timerOffset, f.timerHalf}}});
    }
    for (const auto& c : ItemsOfKind(level, Kestrel::Item::Coin)) {
        things.push_back({{"coin", c.kindIndex}, "the coin itemsList[" + std::to_string(c.listIndex) + "]",
                          {{c.save.Position(), {f.coinRadius, f.coinRadius}}}});
    }
    for (const auto& r : ItemsOfKind(level, Kestrel::Item::Rock)) {
        const Vector2 half{f.rockHalf.x * std::fabs(r.save.Scale().x), f.rockHalf.y * std::fabs(r.save.Scale().z)};
        const float reach = std::hypot(half.x, half.y);  // rotated rocks reach their corners
        things.push_back({{"rock", r.kindIndex}, "the rock itemsList[" + std::to_string(r.listIndex) + "]", {{r.save.Position(), {reach, reach}}}});
    }
    // The boat's heading changes along the route, so half its diagonal is used in both directions,
    // whichever way it points.
    const float obstacleReach = std::hypot(f.obstacleHalf.x, f.obstacleHalf.y);
    for (std::size_t i = 0; i < level.MovingObstaclesList().size(); ++i) {
        const MovingObstacleSave& o = level.MovingObstaclesList()[i];
        Thing t{{"obstacle", static_cast<int>(i)}, ObstacleName(o, static_cast<int>(i)) + "'s route", {}};
        // Squares on neighbouring samples join into an unbroken band as long as the spacing is
        // below twice the reach.
        for (Vector3 p : RouteSamples(o)) t.boxes.push_back({p, {obstacleReach, obstacleReach}});
        things.push_back(std::move(t));
    }

    std::vector<Finding> findings;
    for (const Thing& t : things) {
        std::vector<std::string> under;  // "SoundButton at 540x960"
        for (const CoverLayout& layout : layouts) {
            for (const CoveredArea& area : layout.areas) {
                const bool hit = std::any_of(t.boxes.begin(), t.boxes.end(), [&](const Box& b) { return Overlaps(b, area); });
                if (!hit) continue;
                const std::string label = area.element;
                // Tests whether an earlier entry begins with the element's name. The added space
                // stops "Play" from matching "PlayButton at 540x960".
                const bool seen = std::any_of(under.begin(), under.end(), [&](const std::string& u) { return u.rfind(label + " ", 0) == 0; });
                if (!seen) under.push_back(label + " at " + layout.viewport);
            }
        }
        if (under.empty()) continue;
        Finding finding;
        finding.rule = "ui-cover";
        finding.items.push_back(t.item);
        finding.message = Where(index) + ": " + t.name + " lies under ";
        for (std::size_t i = 0; i < under.size(); ++i) finding.message += (i ? ", " : "") + under[i];
        findings.push_back(std::move(finding));
    }
    return findings;
}

// Route findings come before cover findings. UiCover is left its default layouts, so the first
// call in a process also builds and measures the game pages.
std::vector<Finding> LevelRules::All(const Level& level, int index) {
    std::vector<Finding> findings = ObstacleRoutes(level, index);
    std::vector<Finding> cover = UiCover(level, index);
    findings.insert(findings.end(), std::make_move_iterator(cover.begin()), std::make_move_iterator(cover.end()));
    return findings;
}

}  // namespace App
