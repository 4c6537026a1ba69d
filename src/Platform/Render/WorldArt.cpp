// Sections: helpers | boats (player, obstacle, wake, sinking) | swimmer, ring, zone | coin |
// rock | start point | placeholder | particles | dispatch.
#include "Platform/Render/WorldArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Render/ArtColour.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/ShapeBatch.h"

namespace Platform::Render {

using Engine::Mathf::TWO_PI;

using namespace ArtColour;
using Engine::Color;
using Engine::Vector2;

namespace {

constexpr float PI = 3.14159265f;
// Each use replaces the full alpha through WithAlpha, so the strength of a shadow is chosen where
// it is drawn.
constexpr Color SHADOW{0.02f, 0.12f, 0.28f, 1.0f};

using Ctx = WorldArt::Context;

float Seconds(const Ctx& ctx) { return static_cast<float>(ctx.seconds); }

// Colours sink into the sea's blue as the art goes under.
Color Sunk(const Ctx& ctx, Color c) { return Mix(c, ctx.palette.Get("sea.deep"), 0.7f * ctx.pose.submerge); }

std::vector<Vector2> Transformed(const std::vector<Vector2>& pts, float scale, Vector2 offset = {0, 0}) {
    std::vector<Vector2> out;
    out.reserve(pts.size());
    for (Vector2 p : pts) out.push_back(p * scale + offset);
    return out;
}

// Scales each axis separately while `about` stays put, so the pivot decides how the margins are
// shared out. With sy 0.78 about y = 0.04l, a hull from -0.5l to 0.5l becomes -0.381l to 0.399l.
// Point order is kept, which the stripe helpers rely on when they index into a scaled hull.
std::vector<Vector2> Scaled(const std::vector<Vector2>& pts, float sx, float sy, Vector2 about = {0, 0}) {
    std::vector<Vector2> out;
    out.reserve(pts.size());
    for (Vector2 p : pts) out.push_back({about.x + (p.x - about.x) * sx, about.y + (p.y - about.y) * sy});
    return out;
}

// A polygon's points between two lines across the local y axis (y0 < y1).
std::vector<Vector2> BandY(const std::vector<Vector2>& poly, float y0, float y1) {
    // The first cut keeps y <= y1. The second is y >= y0 written as -y <= -y0, which is why both
    // its normal and its distance are negated.
    return ClipHalfPlane(ClipHalfPlane(poly, {0, 1}, y1), {0, -1}, -y0);
}

// --- Boats ----------------------------------------------------------------------------------

// Top view of a hull `w` wide and `l` long with the bow at -l/2: a fine entry that widens to
// the beam and a flat transom. `fullness` below 1 gives a blunter bow.
std::vector<Vector2> HullOutline(float w, float l, float fullness) {
    // The result has 35 points: 0 is the bow tip, 1 to 16 run down the +x side, 17 and 18 are the
    // transom corners, and 19 to 34 climb back up the -x side. SideStripes, SunlitEdge, the tug's
    // fenders and the inflatable's seams pick points by index, so changing K or the order moves or
    // breaks them.
    constexpr int K = 16;
    std::vector<Vector2> right;
    for (int k = 0; k <= K; ++k) {
        const float s = static_cast<float>(k) / K;
        // The sampled side stops at 0.46l, leaving the last 4% of the length for the two transom
        // corners at 0.5l.
        const float y = -l * 0.5f + s * l * 0.96f;
        float hw;
        if (s < 0.55f) {
            // The half width grows along a quarter sine raised to `fullness`. Halfway along the
            // entry the sine is 0.707, which gives 78% of the beam at fullness 0.7 but 55% at 1.7,
            // hence the racer's needle bow.
            hw = w * 0.5f * std::pow(std::sin(s / 0.55f * PI * 0.5f), fullness);
        } else {
            const float u = (s - 0.55f) / 0.45f;
            // Starts at the full half beam, where the sine branch ends, so the two curves join
            // without a step, then eases in to 90% at the stern.
            hw = w * 0.5f * (1.0f - 0.1f * u * u);
        }
        right.push_back({hw, y});
    }
    std::vector<Vector2> pts;
    // The tip is added once and both side loops skip k = 0, whose width is zero; including it
    // would put duplicate points on the bow.
    pts.push_back({0, -l * 0.5f});
    for (int k = 1; k <= K; ++k) pts.push_back(right[k]);
    const float hwEnd = right[K].x;
    // Pulls the transom corners in to 72% of the last half width: for a beam w that is 0.45w *
    // 0.72 = 0.324w, which rounds off the stern.
    pts.push_back({hwEnd * 0.72f, l * 0.5f});
    pts.push_back({-hwEnd * 0.72f, l * 0.5f});
    for (int k = K; k >= 1; --k) pts.push_back({-right[k].x, right[k].y});
    return pts;
}

// The template's colour picks the palette skin whose hull is nearest; white is the first.
int SkinIndex(const Ctx& ctx) { return ctx.palette.NearestSkin(ctx.tint); }

const Palette::BoatSkin& SkinFor(const Ctx& ctx) { return ctx.palette.Skin(SkinIndex(ctx)); }

// Draws in the boat's own space with +y aft: two foam arms that spread and widen behind the stern,
// then fading blobs between them. It reads neither the pose's alpha nor its scale.
void Wake(const Ctx& ctx, float w, float l) {
    const Color foam = ctx.palette.Get("particles.wake");
    const float t = Seconds(ctx);
    const float len = l * ctx.wakeLength;
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Vector2> pts;
        std::vector<float> widths;
        std::vector<Color> colours;
        constexpr int N = 10;
        for (int i = 0; i <= N; ++i) {
            const float u = static_cast<float>(i) / N;
            // `side` shifts the sine by -1 or +1 radian, so the two arms waver out of step instead
            // of as mirror images.
            const float wobble = 0.025f * std::sin(t * 9.0f + u * 11.0f + side);
            // An arm starts at 0.46l, slightly inside the stern, and ends one `len` further aft
            // and 0.42 of `len` further out. The wobble is the same size for any boat.
            pts.push_back({side * (w * 0.32f + u * len * 0.42f) + wobble, l * 0.46f + u * len});
            widths.push_back(0.05f + 0.16f * u);
            // Alpha falls from 0.85 to exactly zero at u = 1, so the broad end of the arm has no
            // visible edge.
            colours.push_back(Fade(foam, 0.85f * std::pow(1.0f - u, 1.3f)));
        }
        ctx.batch.Stroke(pts, widths, colours, true);
    }
    // Churned water behind the motor.
    for (int k = 0; k < 6; ++k) {
        // u stops at 5/6, so even the last blob keeps a tenth of its foam alpha (0.6 * 1/6). The
        // blobs are spaced by the hull length, not by `wakeLength`, and reach about 1.31l.
        const float u = static_cast<float>(k) / 6.0f;
        const float jitter = 0.03f * std::sin(t * 13.0f + static_cast<float>(k) * 2.3f);
        ctx.batch.Circle({jitter, l * 0.56f + u * l * 0.9f}, w * (0.14f + 0.12f * u), Fade(foam, 0.6f * (1.0f - u)));
    }
}

// Draws nothing unless the pose is Sinking or Drown, so the underlays can call it unconditionally.
void SinkingRings(const Ctx& ctx, float size) {
    if (ctx.pose.motion != ArtPose::Motion::Sinking && ctx.pose.motion != ArtPose::Motion::Drown) return;
    const Color foam = ctx.palette.Get("shore.foam");
    const float p = ctx.pose.progress;
    for (int k = 0; k < 3; ++k) {
        // Each ring starts 0.18 later than the one before, and the factor 1.3 makes up for the
        // delay. The third ring starts at p = 0.28; at p = 1 the first two have finished and the
        // third stands at 0.94, almost faded out.
        const float q = std::clamp(p * 1.3f - static_cast<float>(k) * 0.18f, 0.0f, 1.0f);
        if (q <= 0) continue;
        ctx.batch.Ring({0, 0}, size * (0.35f + q * 0.9f), 0.05f * (1.0f - q) + 0.01f, Fade(foam, 0.8f * (1.0f - q)));
    }
}

// Applies the pose's alpha and scale itself. The shadow also weakens with `submerge` and is gone
// at 1, since a hull under water casts none on the surface.
void HullShadow(const Ctx& ctx, const std::vector<Vector2>& outline) {
    ctx.batch.PushAlpha(ctx.pose.alpha * (1.0f - ctx.pose.submerge));
    ctx.batch.PushTransform(Affine2::Scale(ctx.pose.scale));
    // A larger, fainter copy goes under a darker one of the hull's own size, which gives the
    // shadow a soft edge. The offsets are fixed lengths, so they don't grow with the hull.
    ctx.batch.Polygon(Transformed(outline, 1.1f, {0.07f, 0.1f}), WithAlpha(SHADOW, 0.12f));
    ctx.batch.Polygon(Transformed(outline, 1.0f, {0.06f, 0.08f}), WithAlpha(SHADOW, 0.2f));
    ctx.batch.PopTransform();
    ctx.batch.PopAlpha();
}

// Six boats, one per palette skin, each with its own hull, deck and cabin: the classic console
// boat, a racer, a tug, a catamaran, a yacht and an inflatable. The store draws the same art.
enum class BoatDesign { Classic, Racer, Tug, Catamaran, Yacht, Inflatable };

// The tint picks colour and shape together, because the skin's index also selects the design. The
// order of the enum is therefore tied to the order of the palette's skins, and with more than six
// skins the designs repeat: index 7 is a Racer again.
BoatDesign DesignOf(const Ctx& ctx) { return static_cast<BoatDesign>(SkinIndex(ctx) % 6); }

// The hulls' top-view outlines (the catamaran has two).
std::vector<std::vector<Vector2>> BoatOutlines(BoatDesign design, float w, float l) {
    switch (design) {
        case BoatDesign::Classic: return {HullOutline(w, l, 0.7f)};
        case BoatDesign::Racer: return {HullOutline(w * 0.8f, l, 1.7f)};
        // Shortened to 0.92l and moved aft by 0.03l, so this hull runs from -0.43l to 0.49l.
        case BoatDesign::Tug: return {Transformed(HullOutline(w, l * 0.92f, 0.32f), 1.0f, {0, l * 0.03f})};
        case BoatDesign::Catamaran:
            // Each hull is 0.3w wide and centred at 0.34w, so the outer edges reach 0.49w and the
            // pair stays within the boat's width.
            return {Transformed(HullOutline(w * 0.3f, l, 1.3f), 1.0f, {-w * 0.34f, 0}),
                    Transformed(HullOutline(w * 0.3f, l, 1.3f), 1.0f, {w * 0.34f, 0})};
        // Slightly longer than the box: 2% of l sticks out at either end.
        case BoatDesign::Yacht: return {HullOutline(w * 0.92f, l * 1.04f, 1.0f)};
        case BoatDesign::Inflatable: return {HullOutline(w, l * 0.94f, 0.45f)};
    }
    // Reached when no case matches; callers take element 0 of the result, so the list must never
    // be empty.
    return {HullOutline(w, l, 0.7f)};
}

// The colours have already gone through Sunk, so the draw functions use them as they are and wrap
// only the literal colours they add. Sinking a colour twice would turn it too blue.
struct BoatColours {
    Color hull, deck, trim, cabin, window, rim, dark;
};

BoatColours ColoursOf(const Ctx& ctx) {
    const Palette::BoatSkin& skin = SkinFor(ctx);
    BoatColours c;
    c.hull = Sunk(ctx, skin.hull);
    c.deck = Sunk(ctx, skin.deck);
    c.trim = Sunk(ctx, skin.trim);
    c.cabin = Sunk(ctx, skin.cabin);
    c.window = Sunk(ctx, skin.window);
    // The rim has no palette entry. It is the hull colour darkened and mixed 45% towards a blue
    // grey, so it suits any skin, and it is sunk last like the others.
    c.rim = Sunk(ctx, Mix(Shade(skin.hull, 0.4f), Color{0.1f, 0.2f, 0.35f, 1}, 0.45f));
    c.dark = Sunk(ctx, Color{0.16f, 0.18f, 0.22f, 1});
    return c;
}

// x is the motor's centre line and y its forward edge. Call it before the hull is painted, so that
// the hull covers the front: from 0.43l the casing reaches 0.57l, and 0.07l shows behind a stern
// at 0.5l.
void Outboard(ShapeBatch& b, const BoatColours& c, float x, float y, float w, float l) {
    b.RoundedRect(x - w * 0.13f, y, w * 0.26f, l * 0.14f, w * 0.06f, c.dark);
    b.RoundedRect(x - w * 0.09f, y + l * 0.02f, w * 0.18f, l * 0.07f, w * 0.04f, Lighten(c.dark, 0.35f));
}

// The painted hull: a dark rim, then the hull's colour lit from the port bow.
std::vector<Vector2> PaintHull(ShapeBatch& b, const BoatColours& c, const std::vector<Vector2>& outline, float w, float l) {
    // The rim is the whole outline filled in; what stays visible is the margin left by the smaller
    // body on top, about 0.07w at the beam and 0.035l at bow and stern.
    b.Polygon(outline, c.rim);
    std::vector<Vector2> body = Scaled(outline, 0.86f, 0.93f, {0, 0.02f * l});
    b.PolygonGradient(body, {-w * 0.12f, -l * 0.1f}, Lighten(c.hull, 0.3f), c.hull);
    // The body is returned because the stripes and the sunlit edge trace its points.
    return body;
}

// `from` and `to` index the +x side of a HullOutline polygon, so they must stay within 1 to 16;
// the -x stripe is the same points mirrored. The defaults run from about -0.38l to 0.22l on an
// unscaled hull. `inset` narrows x only, so the stripe keeps its length.
void SideStripes(ShapeBatch& b, const std::vector<Vector2>& body, float inset, float width, Color colour, std::size_t from = 2,
                 std::size_t to = 12) {
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Vector2> pts;
        for (std::size_t k = from; k <= to; ++k) pts.push_back({side * body[k].x * inset, body[k].y});
        const std::vector<float> widths(pts.size(), width);
        const std::vector<Color> colours(pts.size(), colour);
        b.Stroke(pts, widths, colours, true);
    }
}

void SunlitEdge(ShapeBatch& b, const std::vector<Vector2>& body, float w) {
    std::vector<Vector2> pts;
    // Takes points 3 to 10 of the +x side and negates x, which puts the highlight on the port
    // side, where PaintHull places its light. The sine below fades it out at both ends.
    for (int k = 3; k <= 10; ++k) pts.push_back({-body[static_cast<std::size_t>(k)].x * 0.93f, body[static_cast<std::size_t>(k)].y});
    const std::vector<float> widths(pts.size(), w * 0.045f);
    std::vector<Color> colours;
    for (std::size_t i = 0; i < pts.size(); ++i)
        colours.push_back(Fade(Color::White(), 0.6f * std::sin(PI * static_cast<float>(i) / static_cast<float>(pts.size() - 1))));
    b.Stroke(pts, widths, colours, true);
}

void DrawClassic(const Ctx& ctx, const BoatColours& c, float w, float l) {
    ShapeBatch& b = ctx.batch;
    // The element is copied out of the temporary list. Binding a reference here would leave it
    // dangling once the statement ends.
    const auto outline = BoatOutlines(BoatDesign::Classic, w, l)[0];
    Outboard(b, c, 0, l * 0.43f, w, l);
    const auto body = PaintHull(b, c, outline, w, l);
    SideStripes(b, body, 0.8f, w * 0.07f, c.trim);
    // Cuts the deck off ahead of -0.12l, so the foredeck keeps the hull's colour. The scaled
    // outline already ends at 0.412l, so the aft limit does not cut anything.
    const auto deckPts = BandY(Scaled(outline, 0.66f, 0.8f, {0, 0.06f * l}), -l * 0.12f, l * 0.44f);
    b.PolygonGradient(deckPts, {0, l * 0.1f}, Lighten(c.deck, 0.15f), Shade(c.deck, 0.06f));
    // Console with its windscreen, two seats behind.
    b.RoundedRect(-w * 0.22f, -l * 0.1f, w * 0.44f, l * 0.17f, w * 0.08f, c.cabin);
    // Drawn over the console and starting 0.02l ahead of it, so the glass forms its front edge.
    b.RoundedRect(-w * 0.2f, -l * 0.12f, w * 0.4f, l * 0.06f, w * 0.05f, c.window);
    b.RoundedRect(-w * 0.14f, -l * 0.115f, w * 0.1f, l * 0.02f, w * 0.01f, Fade(Color::White(), 0.8f));
    b.RoundedRect(-w * 0.24f, l * 0.14f, w * 0.2f, l * 0.1f, w * 0.05f, Lighten(c.cabin, 0.15f));
    b.RoundedRect(w * 0.04f, l * 0.14f, w * 0.2f, l * 0.1f, w * 0.05f, Lighten(c.cabin, 0.15f));
    SunlitEdge(b, body, w);
    b.Circle({0, -l * 0.38f}, w * 0.05f, Sunk(ctx, Color{1.0f, 0.95f, 0.7f, 1}));
}

void DrawRacer(const Ctx& ctx, const BoatColours& c, float w, float l) {
    ShapeBatch& b = ctx.batch;
    const auto outline = BoatOutlines(BoatDesign::Racer, w, l)[0];
    // Twin engines.
    Outboard(b, c, -w * 0.14f, l * 0.43f, w * 0.8f, l);
    // At 0.8w each casing is 0.208w wide, so with centres 0.14w off the middle a gap of 0.072w
    // stays between the two engines.
    Outboard(b, c, w * 0.14f, l * 0.43f, w * 0.8f, l);
    const auto body = PaintHull(b, c, outline, w, l);
    // Racing stripes down the middle, from the bow to the cockpit.
    for (float x : {-w * 0.07f, w * 0.07f}) {
        // The stripes converge towards the bow, from 0.07w off the centre line to 0.021w, and thin
        // out from 0.07w to 0.02w, following the narrow hull. They end at 0.12l, short of the
        // cockpit at 0.16l.
        const Vector2 pts[2] = {{x * 0.3f, -l * 0.42f}, {x, l * 0.12f}};
        const float widths[2] = {w * 0.02f, w * 0.07f};
        const Color colours[2] = {c.trim, c.trim};
        b.Stroke(pts, widths, colours, true);
    }
    // A low cockpit well far aft under a wraparound screen.
    b.RoundedRect(-w * 0.25f, l * 0.16f, w * 0.5f, l * 0.22f, w * 0.1f, Shade(c.deck, 0.2f));
    b.RoundedRect(-w * 0.21f, l * 0.19f, w * 0.42f, l * 0.16f, w * 0.08f, c.deck);
    // The last two numbers are a start angle and a sweep. With +y aft, 1.5 PI points at the bow,
    // so an arc from 1.1 PI to 1.9 PI wraps the front of the cockpit.
    b.Arc({0, l * 0.22f}, w * 0.27f, w * 0.07f, PI * 1.1f, PI * 0.8f, c.window);
    b.RoundedRect(-w * 0.16f, l * 0.24f, w * 0.13f, l * 0.08f, w * 0.04f, c.cabin);
    b.RoundedRect(w * 0.03f, l * 0.24f, w * 0.13f, l * 0.08f, w * 0.04f, c.cabin);
    // Air scoops on the foredeck.
    for (float side : {-1.0f, 1.0f}) b.Capsule({side * w * 0.18f, -l * 0.02f}, {side * w * 0.2f, l * 0.08f}, w * 0.035f, Shade(c.hull, 0.35f));
    // The racer's hull is 0.8w wide, so the highlight's thickness is reduced to match.
    SunlitEdge(b, body, w * 0.8f);
}

void DrawTug(const Ctx& ctx, const BoatColours& c, float w, float l) {
    ShapeBatch& b = ctx.batch;
    // These points also place the tyres: every fifth one from index 3 gives 3, 8, 13, 18, 23, 28
    // and 33, seven fenders pulled in by 3% to sit on the rim.
    const auto outline = BoatOutlines(BoatDesign::Tug, w, l)[0];
    const auto body = PaintHull(b, c, outline, w, l);
    const auto deckPts = Scaled(outline, 0.6f, 0.78f, {0, 0.04f * l});
    b.PolygonGradient(deckPts, {0, 0}, Lighten(c.deck, 0.1f), Shade(c.deck, 0.1f));
    // Tyre fenders all round.
    for (std::size_t k = 3; k < outline.size(); k += 5) b.Ring(outline[k] * 0.97f, w * 0.055f, w * 0.035f, c.dark);
    // A tall square wheelhouse with windows on every side and a funnel behind it.
    b.RoundedRect(-w * 0.3f, -l * 0.16f, w * 0.6f, l * 0.3f, w * 0.06f, Shade(c.cabin, 0.3f));
    // Laid over a darker block 0.03w wider on either side, whose visible margin reads as the
    // wall's outline.
    b.RoundedRect(-w * 0.27f, -l * 0.15f, w * 0.54f, l * 0.27f, w * 0.05f, c.cabin);
    b.RoundedRect(-w * 0.22f, -l * 0.14f, w * 0.44f, l * 0.05f, w * 0.02f, c.window);
    for (float side : {-1.0f, 1.0f}) b.RoundedRect(side * w * 0.25f - w * 0.02f, -l * 0.06f, w * 0.04f, l * 0.12f, w * 0.01f, c.window);
    b.RoundedRect(-w * 0.2f, -l * 0.07f, w * 0.4f, l * 0.14f, w * 0.04f, Lighten(c.cabin, 0.3f));
    // The funnel is three discs stacked from large to small, so the order matters: drawn in
    // reverse, the biggest would hide the others.
    b.Circle({0, l * 0.24f}, w * 0.14f, Shade(c.trim, 0.2f));
    b.Circle({0, l * 0.24f}, w * 0.1f, c.trim);
    b.Circle({0, l * 0.24f}, w * 0.05f, c.dark);
    // A coil of towing rope on the stern.
    b.Ring({0, l * 0.4f}, w * 0.09f, w * 0.03f, Sunk(ctx, Color{0.85f, 0.72f, 0.5f, 1}));
    SunlitEdge(b, body, w);
}

void DrawCatamaran(const Ctx& ctx, const BoatColours& c, float w, float l) {
    ShapeBatch& b = ctx.batch;
    const auto hulls = BoatOutlines(BoatDesign::Catamaran, w, l);
    for (const auto& hull : hulls) {
        b.Polygon(hull, c.rim);
        // hull[0] is the bow tip, so adding half the length gives this hull's own centre.
        // Shrinking about it keeps the rim even on both sides; about the origin, the body would
        // slide towards the middle of the boat.
        b.PolygonGradient(Scaled(hull, 0.8f, 0.94f, hull[0] + Vector2{0, l * 0.5f}), hull[0] + Vector2{0, l * 0.35f}, Lighten(c.hull, 0.3f),
                          c.hull);
    }
    // The trampoline net between the bows and the bridge deck behind it.
    b.RoundedRect(-w * 0.3f, -l * 0.3f, w * 0.6f, l * 0.22f, w * 0.03f, Fade(c.trim, 0.55f));
    // Four lines split the net into five equal strips, 0.044l apart; k starts at 1 and stops
    // before 5 because the net's own edges need none.
    for (int k = 1; k < 5; ++k) {
        const float y = -l * 0.3f + l * 0.22f * static_cast<float>(k) / 5.0f;
        b.Line({-w * 0.3f, y}, {w * 0.3f, y}, w * 0.012f, Fade(Color::White(), 0.5f));
    }
    // Reaches 0.36w to either side while the hulls' inner edges lie at 0.19w, so the deck overlaps
    // and joins them. It has to come after both hulls.
    b.RoundedRect(-w * 0.36f, -l * 0.08f, w * 0.72f, l * 0.44f, w * 0.08f, Shade(c.deck, 0.15f));
    b.RoundedRect(-w * 0.33f, -l * 0.06f, w * 0.66f, l * 0.4f, w * 0.07f, c.deck);
    // The cabin top with a hatch, the mast and the boom with its furled sail.
    b.RoundedRect(-w * 0.22f, -l * 0.04f, w * 0.44f, l * 0.2f, w * 0.07f, c.cabin);
    b.RoundedRect(-w * 0.1f, l * 0.0f, w * 0.2f, l * 0.07f, w * 0.03f, c.window);
    b.Capsule({0, -l * 0.02f}, {0, l * 0.32f}, w * 0.045f, Sunk(ctx, Color{0.95f, 0.95f, 0.92f, 1}));
    b.Circle({0, -l * 0.02f}, w * 0.06f, c.dark);
    // The stays run from the mast to the bows, whose centre lines also lie at 0.34w.
    for (float side : {-1.0f, 1.0f}) b.Line({0, -l * 0.02f}, {side * w * 0.34f, -l * 0.42f}, w * 0.01f, Fade(c.dark, 0.7f));
}

void DrawYacht(const Ctx& ctx, const BoatColours& c, float w, float l) {
    ShapeBatch& b = ctx.batch;
    const auto outline = BoatOutlines(BoatDesign::Yacht, w, l)[0];
    const auto body = PaintHull(b, c, outline, w, l);
    // Starts two points further aft than the default and runs to point 14, about 0.34l before the
    // body's scaling, so the band leaves the bow clear.
    SideStripes(b, body, 0.9f, w * 0.04f, c.trim, 4, 14);
    // Teak deck aft, a sun pad on the bow.
    const auto deckPts = BandY(Scaled(outline, 0.74f, 0.86f, {0, 0.05f * l}), l * 0.18f, l * 0.46f);
    // The deck was cut to the part behind 0.18l, and the cabin drawn later covers its first 0.02l,
    // so no gap shows between them.
    b.PolygonGradient(deckPts, {0, l * 0.3f}, Lighten(c.deck, 0.15f), Shade(c.deck, 0.08f));
    b.RoundedRect(-w * 0.2f, -l * 0.36f, w * 0.4f, l * 0.14f, w * 0.07f, Lighten(c.cabin, 0.1f));
    b.Line({0, -l * 0.35f}, {0, -l * 0.23f}, w * 0.015f, Shade(c.cabin, 0.2f));
    // Two tiers of superstructure with dark sweeping windows, and a radar arch.
    b.RoundedRect(-w * 0.32f, -l * 0.18f, w * 0.64f, l * 0.38f, w * 0.12f, Shade(c.cabin, 0.25f));
    b.RoundedRect(-w * 0.3f, -l * 0.17f, w * 0.6f, l * 0.35f, w * 0.11f, c.cabin);
    b.RoundedRect(-w * 0.26f, -l * 0.16f, w * 0.52f, l * 0.06f, w * 0.03f, Shade(c.window, 0.45f));
    b.RoundedRect(-w * 0.2f, -l * 0.06f, w * 0.4f, l * 0.2f, w * 0.09f, Lighten(c.cabin, 0.2f));
    b.RoundedRect(-w * 0.16f, -l * 0.05f, w * 0.32f, l * 0.04f, w * 0.02f, Shade(c.window, 0.45f));
    // Starting at PI and sweeping PI gives the forward half of a circle, since angles between PI
    // and 2 PI point towards the bow.
    b.Arc({0, l * 0.12f}, w * 0.2f, w * 0.04f, PI, PI, c.trim);
    b.Circle({0, l * 0.05f}, w * 0.04f, c.trim);
    SunlitEdge(b, body, w * 0.92f);
}

void DrawInflatable(const Ctx& ctx, const BoatColours& c, float w, float l) {
    ShapeBatch& b = ctx.batch;
    const auto outline = BoatOutlines(BoatDesign::Inflatable, w, l)[0];
    // This hull ends at 0.47l, so the motor starts further forward than on the classic boat; it is
    // drawn first for the same reason, to be covered by the stern.
    Outboard(b, c, 0, l * 0.41f, w * 1.2f, l);
    // The tube all round in the hull's colour, its floor inside, seams across the tube.
    b.Polygon(outline, c.rim);
    b.PolygonGradient(Scaled(outline, 0.94f, 0.97f), {-w * 0.15f, -l * 0.15f}, Lighten(c.hull, 0.35f), c.hull);
    // What stays uncovered between this floor and the outer shape is the tube, about 0.17w thick
    // at the beam.
    const auto floorPts = Scaled(outline, 0.6f, 0.78f, {0, 0.04f * l});
    b.PolygonGradient(floorPts, {0, 0}, Lighten(c.deck, 0.05f), Shade(c.deck, 0.15f));
    // Each seam is a short line on the ray from the centre through an outline point. k takes 4,
    // 10, 16, 22 and 28; the bound stops it before 34, which would put a seam right next to the
    // bow.
    for (std::size_t k = 4; k + 4 < outline.size(); k += 6) b.Line(outline[k] * 0.95f, outline[k] * 0.66f, w * 0.02f, Shade(c.hull, 0.3f));
    // A grab line along the tube, a bench and a little console.
    SideStripes(b, Scaled(outline, 0.92f, 0.95f), 1.0f, w * 0.02f, c.trim, 3, 14);
    b.RoundedRect(-w * 0.28f, l * 0.1f, w * 0.56f, l * 0.08f, w * 0.03f, c.cabin);
    b.RoundedRect(-w * 0.1f, -l * 0.06f, w * 0.2f, l * 0.1f, w * 0.04f, Shade(c.cabin, 0.2f));
    b.Circle({0, -l * 0.03f}, w * 0.05f, c.dark);
}

// Lays down the wake first, then the shadow over it, then the rings of a sinking boat. A sinking
// boat leaves no wake even while `moving` is still set.
void BoatUnderlay(const Ctx& ctx) {
    const float w = ctx.box.x, l = ctx.box.y;
    if (ctx.moving && ctx.pose.motion != ArtPose::Motion::Sinking) {
        if (DesignOf(ctx) == BoatDesign::Catamaran) {
            for (float x : {-w * 0.34f, w * 0.34f}) {
                // Wake draws around x = 0, so the origin is moved onto each hull in turn, and the
                // width is cut to 0.4w to suit a slim hull.
                ctx.batch.PushTransform(Affine2::Translate({x, 0}));
                Wake(ctx, w * 0.4f, l);
                ctx.batch.PopTransform();
            }
        } else {
            Wake(ctx, w, l);
        }
    }
    // The outlines come from the same function DrawBoat's designs use, so the shadow has the
    // painted hull's shape as long as both calls see the same tint.
    for (const auto& outline : BoatOutlines(DesignOf(ctx), w, l)) HullShadow(ctx, outline);
    SinkingRings(ctx, l * 0.6f);
}

void DrawBoat(const Ctx& ctx) {
    const float w = ctx.box.x, l = ctx.box.y;
    // Worked out once per boat, so its parts share one skin and one degree of sinking.
    const BoatColours c = ColoursOf(ctx);
    switch (DesignOf(ctx)) {
        case BoatDesign::Classic: DrawClassic(ctx, c, w, l); break;
        case BoatDesign::Racer: DrawRacer(ctx, c, w, l); break;
        case BoatDesign::Tug: DrawTug(ctx, c, w, l); break;
        case BoatDesign::Catamaran: DrawCatamaran(ctx, c, w, l); break;
        case BoatDesign::Yacht: DrawYacht(ctx, c, w, l); break;
        case BoatDesign::Inflatable: DrawInflatable(ctx, c, w, l); break;
    }
}

// --- Fault marker ---------------------------------------------------------------------------

// A red ring that pulses around what lost the level, with a warning badge on its rim.
void DrawFaultMarker(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const float r = 0.5f * std::min(ctx.box.x, ctx.box.y);
    const Color red = ctx.palette.Get("ui.danger");
    // The sine completes two turns a second and is shifted into 0 to 1, so the ring's radius
    // swings between 0.8r and 0.88r.
    const float beat = 0.5f + 0.5f * std::sin(Seconds(ctx) * 2.0f * TWO_PI);
    b.Glow({0, 0}, r * (1.1f + 0.1f * beat), Fade(red, 0.35f));
    b.Ring({0, 0}, r * (0.8f + 0.08f * beat), r * 0.09f, Fade(red, 0.95f));
    // Runs from 0 to 1 every second. The ring grows from 0.8r to 1.15r while its thickness and
    // alpha fall to zero, so the jump back to the start is not seen.
    const float wave = std::fmod(Seconds(ctx), 1.0f);
    b.Ring({0, 0}, r * (0.8f + 0.35f * wave), r * 0.05f * (1.0f - wave), Fade(red, 0.8f * (1.0f - wave)));
    // 0.62r on both axes is about 0.88r from the centre, which puts the badge on the pulsing ring
    // at the upper right.
    const Vector2 badge{r * 0.62f, -r * 0.62f};
    b.Circle(badge, r * 0.26f, Color::White());
    b.Circle(badge, r * 0.21f, red);
    // The line and the dot below it form an exclamation mark; the gap between them must stay open
    // for it to read.
    b.Line(badge + Vector2{0, -r * 0.11f}, badge + Vector2{0, r * 0.02f}, r * 0.07f, Color::White());
    b.Circle(badge + Vector2{0, r * 0.1f}, r * 0.04f, Color::White());
}

void ObstacleUnderlay(const Ctx& ctx) {
    const float w = ctx.box.x, l = ctx.box.y;
    if (ctx.moving && ctx.pose.motion != ArtPose::Motion::Sinking) Wake(ctx, w, l);
    // Width, length and fullness have to match the outline in DrawObstacleBoat, or the shadow no
    // longer fits the hull.
    HullShadow(ctx, HullOutline(w, l, 0.45f));
    SinkingRings(ctx, l * 0.6f);
}

void DrawObstacleBoat(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const Palette& p = ctx.palette;
    const float w = ctx.box.x, l = ctx.box.y;
    // Colours come from the palette alone; the tint has no effect on this boat.
    const Color hull = Sunk(ctx, p.Get("obstacle.hull")), deck = Sunk(ctx, p.Get("obstacle.deck"));
    const Color stripe = Sunk(ctx, p.Get("obstacle.stripe")), cabin = Sunk(ctx, p.Get("obstacle.cabin"));
    const Color window = Sunk(ctx, p.Get("obstacle.window"));
    const auto outline = HullOutline(w, l, 0.45f);

    b.Polygon(outline, Shade(hull, 0.45f));
    const auto body = Scaled(outline, 0.88f, 0.94f, {0, 0.01f * l});
    b.PolygonGradient(body, {-w * 0.1f, -l * 0.1f}, Lighten(hull, 0.25f), hull);
    // Also used for the warning bands: cutting them out of the deck polygon makes their ends
    // follow the deck's curve.
    const auto deckPts = Scaled(outline, 0.7f, 0.82f, {0, 0.04f * l});
    b.PolygonGradient(deckPts, {0, 0}, Lighten(deck, 0.1f), Shade(deck, 0.08f));
    // Warning bands across the foredeck.
    b.Polygon(BandY(deckPts, -l * 0.3f, -l * 0.24f), stripe);
    b.Polygon(BandY(deckPts, -l * 0.2f, -l * 0.14f), stripe);
    // Fenders along the sides.
    for (float side : {-1.0f, 1.0f}) {
        // Two fenders a side, each 0.1l long: -0.05 gives one from -0.1l to 0, and 0.2 one from
        // 0.15l to 0.25l.
        for (float y : {-0.05f, 0.2f}) b.Capsule({side * w * 0.46f, l * (y - 0.05f)}, {side * w * 0.46f, l * (y + 0.05f)}, w * 0.06f, Sunk(ctx, Color{0.12f, 0.12f, 0.14f, 1}));
    }
    // Wheelhouse: roof, windows facing forward, a funnel behind.
    b.RoundedRect(-w * 0.27f, -l * 0.1f, w * 0.54f, l * 0.3f, w * 0.08f, Shade(cabin, 0.25f));
    b.RoundedRect(-w * 0.24f, -l * 0.09f, w * 0.48f, l * 0.26f, w * 0.07f, cabin);
    b.RoundedRect(-w * 0.2f, -l * 0.08f, w * 0.4f, l * 0.04f, w * 0.02f, window);
    b.RoundedRect(-w * 0.18f, -l * 0.02f, w * 0.36f, l * 0.1f, w * 0.05f, Lighten(cabin, 0.35f));
    b.Circle({0, l * 0.3f}, w * 0.13f, Shade(hull, 0.3f));
    b.Ring({0, l * 0.3f}, w * 0.11f, w * 0.05f, stripe);
    b.Circle({0, l * 0.3f}, w * 0.06f, Sunk(ctx, Color{0.1f, 0.1f, 0.12f, 1}));
    // Flashing beacon on the roof.
    const float blink = 0.5f + 0.5f * std::sin(Seconds(ctx) * 6.0f + ctx.phase * TWO_PI);
    // The halo vanishes at the low point of the blink while the lamp below only loses its
    // brightening. `phase` shifts the timing, so boats with different phases flash apart.
    b.Glow({0, l * 0.07f}, w * 0.22f, WithAlpha(stripe, 0.45f * blink));
    b.Circle({0, l * 0.07f}, w * 0.055f, Lighten(stripe, 0.3f * blink));
}

// --- Swimmer, ring and zone -------------------------------------------------------------------

void SwimmerUnderlay(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    // The swimmer's measurements are written for a box 0.6 wide and scaled as a whole: a box 0.9
    // wide gives 1.5. The height of the box is not used.
    const float s = ctx.box.x / 0.6f;
    const float t = Seconds(ctx);
    const Color foam = ctx.palette.Get("shore.foam");
    b.PushTransform(Affine2::Scale(s));
    b.Circle({0.03f, 0.05f}, 0.22f, WithAlpha(SHADOW, 0.18f * ctx.pose.alpha));
    // Ripples spreading from the splashing arms.
    for (int k = 0; k < 2; ++k) {
        // Two ripples half a cycle apart, so one is always halfway out when the other starts. Each
        // restarts at zero after having faded to zero, about every 1.7 seconds.
        const float q = Engine::Mathf::Repeat(t * 0.6f + ctx.phase + static_cast<float>(k) * 0.5f, 1.0f);
        b.Ring({0, 0.02f}, 0.2f + q * 0.32f, 0.025f * (1.0f - q) + 0.004f, Fade(foam, 0.55f * (1.0f - q)));
    }
    if (ctx.pose.motion == ArtPose::Motion::Drown) {
        const Color bubble = ctx.palette.Get("swimmer.bubble");
        for (int k = 0; k < 6; ++k) {
            // Six bubbles spaced 0.17 apart spread almost evenly over the cycle, so they rise as a
            // steady stream and not in a burst.
            const float q = Engine::Mathf::Repeat(t * 0.8f + static_cast<float>(k) * 0.17f, 1.0f);
            // -y is up, so a bubble climbs from 0.05 to -0.45 while the sine sways it sideways.
            const Vector2 c{0.16f * std::sin(static_cast<float>(k) * 2.1f + q * 3.0f), 0.05f - q * 0.5f};
            const float r = 0.025f + 0.02f * q;
            b.Ring(c, r, 0.012f, Fade(bubble, 1.0f - q));
            b.Circle(c + Vector2{-r * 0.3f, -r * 0.3f}, r * 0.25f, Fade(Color::White(), 0.8f * (1.0f - q)));
        }
    }
    b.PopTransform();
}

void DrawSwimmer(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const Palette& p = ctx.palette;
    // Drawn a little larger than its box so the swimmer fills the hole of its life ring.
    const float s = ctx.box.x / 0.6f * 1.3f;
    const float t = Seconds(ctx);
    const Color skin = Sunk(ctx, p.Get("swimmer.skin")), skinShade = Sunk(ctx, p.Get("swimmer.skinShade"));
    const Color hair = Sunk(ctx, p.Get("swimmer.hair"));
    // A white tint counts as no tint and gives the palette's shirt. Other tints are made opaque
    // before use, so a tint's alpha can't make the shirt see-through.
    const Color shirt = Sunk(ctx, IsWhite(ctx.tint) ? p.Get("swimmer.shirt") : WithAlpha(ctx.tint, 1.0f));
    const bool drowning = ctx.pose.motion == ArtPose::Motion::Drown;
    b.PushTransform(Affine2::Scale(s));

    // Arms waving over the head, out of step, calling for help.
    const float amplitude = drowning ? 0.15f : 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        const Vector2 shoulder{side * 0.12f, 0.03f};
        // The right arm runs 1.7 radians ahead, so the arms don't move together.
        const float swing = std::sin(t * 6.0f + ctx.phase * TWO_PI + (side > 0 ? 1.7f : 0.0f));
        // -PI/2 is straight up and `side` leans the arm outwards. The lean swings between 0.55 and
        // 0.85 radians normally, but only to 0.64 when drowning, so the waving weakens.
        const float angle = -PI * 0.5f + side * (0.55f + amplitude * 0.6f * (0.5f + 0.5f * swing));
        const float reach = drowning ? 0.13f : 0.2f;
        const Vector2 hand = shoulder + Vector2{std::cos(angle), std::sin(angle)} * reach;
        // Limbs, hands and head are drawn twice, first larger in the shade colour and then smaller
        // in the skin colour, which leaves a thin outline.
        b.Capsule(shoulder, hand, 0.045f, skinShade);
        b.Capsule(shoulder, hand, 0.033f, skin);
        b.Circle(hand, 0.043f, skinShade);
        b.Circle(hand, 0.034f, skin);
    }
    // Shoulders just above the water.
    b.Ellipse({0, 0.07f}, 0.165f, 0.1f, Shade(shirt, 0.3f));
    b.EllipseGradient({0, 0.065f}, 0.15f, 0.085f, Lighten(shirt, 0.25f), shirt);
    // Head with hair and a face calling out.
    const Vector2 head{0, -0.035f};
    b.Circle(head, 0.12f, skinShade);
    b.CircleGradient(head, 0.107f, Lighten(skin, 0.2f), skin);
    // Starts just past PI and sweeps a little less than half a turn, covering the upper half of
    // the head; the ellipse after it brings the fringe down over the forehead.
    b.Pie(head, 0.11f, PI * 1.02f, PI * 0.96f, hair);
    b.Ellipse(head + Vector2{0, -0.045f}, 0.09f, 0.045f, hair);
    const Color ink{0.16f, 0.1f, 0.1f, 1};
    b.Circle(head + Vector2{-0.038f, 0.0f}, 0.014f, Sunk(ctx, ink));
    b.Circle(head + Vector2{0.038f, 0.0f}, 0.014f, Sunk(ctx, ink));
    b.Circle(head + Vector2{-0.06f, 0.03f}, 0.018f, Fade(Color{1.0f, 0.45f, 0.45f, 1}, 0.45f));
    b.Circle(head + Vector2{0.06f, 0.03f}, 0.018f, Fade(Color{1.0f, 0.45f, 0.45f, 1}, 0.45f));
    // Stays between 0.4 and 1, so the mouth opens and narrows but never closes.
    const float shout = 0.7f + 0.3f * std::sin(t * 8.0f + ctx.phase * TWO_PI);
    b.Ellipse(head + Vector2{0, 0.045f}, 0.022f, 0.018f * shout, Sunk(ctx, Color{0.55f, 0.12f, 0.14f, 1}));
    b.PopTransform();
}

void DrawRing(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const Palette& p = ctx.palette;
    const float outer = 0.5f * std::min(ctx.box.x, ctx.box.y) * 0.9f;
    const float thickness = outer * 0.34f;
    // Ring takes the radius of the band's middle, so half the thickness is taken off to keep its
    // outer edge on `outer`. For outer = 1 the band is 0.34 thick around 0.83 and covers 0.66 to
    // 1.
    const float mid = outer - thickness * 0.5f;
    const Color red = Sunk(ctx, IsWhite(ctx.tint) ? p.Get("swimmer.ring") : WithAlpha(ctx.tint, 1.0f));
    const Color stripe = Sunk(ctx, p.Get("swimmer.ringStripe"));
    // A rocking angle of at most 0.15 radians either way, not a full turn. Stripes and rope share
    // it, so they move as one.
    const float spin = 0.15f * std::sin(Seconds(ctx) * 1.3f + ctx.phase * TWO_PI);

    b.Ring({0.03f, 0.05f}, mid, thickness, WithAlpha(SHADOW, 0.22f));
    // The extra 0.03 is split over both edges and shows as a darker outline of 0.015.
    b.Ring({0, 0}, mid, thickness + 0.03f, Shade(red, 0.35f));
    b.Ring({0, 0}, mid, thickness, red);
    for (int k = 0; k < 4; ++k) {
        // The quarter-PI offset puts the stripes on the diagonals, between the rope's four arcs.
        // Starting 0.24 before `a` and sweeping 0.48 centres each stripe on its angle.
        const float a = spin + PI * 0.25f + static_cast<float>(k) * PI * 0.5f;
        b.Arc({0, 0}, mid, thickness, a - 0.24f, 0.48f, stripe);
    }
    // This shade and the highlight after it leave out `spin`, so the light stays in place while
    // the ring rocks.
    b.Arc({0, 0}, mid - thickness * 0.28f, thickness * 0.2f, PI * 0.2f, PI * 0.9f, Fade(Shade(red, 0.3f), 0.5f));
    b.Arc({0, 0}, mid + thickness * 0.18f, thickness * 0.22f, PI * 1.05f, PI * 0.55f, Fade(Color::White(), 0.55f));
    // The rope around the ring.
    for (int k = 0; k < 4; ++k) {
        const float a = spin + static_cast<float>(k) * PI * 0.5f;
        b.Arc({0, 0}, outer + 0.005f, 0.018f, a - 0.35f, 0.7f, Sunk(ctx, Color{0.98f, 0.93f, 0.8f, 1}));
    }
}

void DrawZone(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const float r = 0.5f * std::min(ctx.box.x, ctx.box.y);
    // Used as it comes: unlike the shirt and the ring, white has no special meaning here and draws
    // a white zone.
    const Color c = ctx.tint;
    b.CircleGradient({0, 0}, r, Fade(c, 0.08f), Fade(c, 0.3f));
    constexpr int DASHES = 18;
    const float turn = Seconds(ctx) * 0.25f;
    for (int k = 0; k < DASHES; ++k) {
        // Eighteen dashes 20 degrees apart, each 11 degrees long with a gap of 9. The circle turns
        // once in about 25 seconds.
        const float a = turn + TWO_PI * static_cast<float>(k) / DASHES;
        b.Arc({0, 0}, r * 0.97f, 0.045f, a, TWO_PI / DASHES * 0.55f, Fade(c, 0.95f));
    }
}

// --- Coin -------------------------------------------------------------------------------------

void CoinUnderlay(const Ctx& ctx) {
    const float r = 0.5f * std::min(ctx.box.x, ctx.box.y);
    // The shadow is tied to the pose's alpha here, so it fades along with a coin that is fading
    // out.
    ctx.batch.PushAlpha(ctx.pose.alpha);
    ctx.batch.Ellipse({0.04f, 0.07f}, r * 0.95f, r * 0.8f, WithAlpha(SHADOW, 0.22f));
    ctx.batch.PopAlpha();
}

// A five-pointed star in one piece (a fan from its centre), so no seams show inside it.
void Star(ShapeBatch& b, Vector2 c, float outer, float inner, float rotation, Color colour) {
    std::vector<Vector2> pts;
    for (int k = 0; k < 10; ++k) {
        // Taking off PI/2 points the first tip upwards when `rotation` is 0. Steps are 36 degrees,
        // with even points on the outer radius and odd ones on the inner.
        const float a = rotation - PI * 0.5f + TWO_PI * static_cast<float>(k) / 10.0f;
        pts.push_back(c + Vector2{std::cos(a), std::sin(a)} * (k % 2 == 0 ? outer : inner));
    }
    // The same colour at centre and edge gives a flat fill; the gradient call is used for its fan,
    // which suits this concave shape.
    b.PolygonGradient(pts, c, colour, colour);
}

void DrawCoin(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const Palette& p = ctx.palette;
    const float r = 0.5f * std::min(ctx.box.x, ctx.box.y);
    const Color face = p.Get("coin.face"), rim = p.Get("coin.rim"), mark = p.Get("coin.mark");
    b.Circle({0, 0}, r, Shade(rim, 0.15f));
    b.CircleGradient({0, 0}, r * 0.94f, Lighten(rim, 0.2f), rim);
    b.Arc({0, 0}, r * 0.88f, r * 0.1f, PI * 1.0f, PI * 0.55f, Fade(Color::White(), 0.6f));
    // Kept as points because the glint is later cut out of this same polygon and so can't spill
    // onto the rim.
    const auto facePts = CirclePoints({0, 0}, r * 0.76f, ShapeBatch::SegmentsFor(r * 40.0f));
    b.PolygonGradient(facePts, {-r * 0.25f, -r * 0.3f}, Lighten(face, 0.45f), face);
    b.Ring({0, 0}, r * 0.6f, r * 0.07f, Fade(mark, 0.55f));
    // The darker star is slightly larger and lower than the light one drawn over it, so its edge
    // shows mostly below and looks embossed.
    Star(b, {0, r * 0.02f}, r * 0.4f, r * 0.17f, 0.0f, Fade(mark, 0.9f));
    Star(b, {-r * 0.02f, -r * 0.01f}, r * 0.36f, r * 0.15f, 0.0f, Lighten(face, 0.25f));
    // The shine sweeps across the face every couple of seconds.
    // The glint crosses in the first third of each cycle and rests the rest of the time.
    const float cycle = Engine::Mathf::Repeat(Seconds(ctx) / 2.4f + ctx.phase, 1.0f);
    if (cycle < 0.35f) {
        // Moves the glint's middle from -1.1r to 1.1r along the diagonal in 0.35 of 2.4 seconds,
        // 0.84 seconds. The face reaches only 0.76r and the band 0.1r to either side, so it enters
        // and leaves outside the face without popping.
        const float u = -1.1f * r + cycle / 0.35f * 2.2f * r;
        // Close to unit length, so the cut distances below are true distances in the same units as
        // r.
        const Vector2 n{0.7071f, 0.7071f};
        const auto band = ClipHalfPlane(ClipHalfPlane(facePts, n, u + r * 0.1f), {-n.x, -n.y}, -(u - r * 0.1f));
        // Near both ends of the sweep the cuts leave nothing of the face, and fewer than three
        // points are not a polygon.
        if (band.size() >= 3) b.Polygon(band, Fade(Color::White(), 0.55f));
    }
    b.Ellipse({-r * 0.38f, -r * 0.4f}, r * 0.12f, r * 0.08f, Fade(Color::White(), 0.7f));
}

// --- Rock -------------------------------------------------------------------------------------

std::vector<Vector2> RockOutline(const Ctx& ctx, float r) {
    // The shape depends on `phase` alone apart from size, so a rock looks the same each frame and
    // its underlay matches its body. `phase` must not be negative, as it is converted to an
    // unsigned number.
    const std::uint64_t seed = static_cast<std::uint64_t>(ctx.phase * 16777216.0f);
    constexpr int N = 10;
    std::vector<Vector2> pts;
    for (int i = 0; i < N; ++i) {
        // With Hash01 in 0 to 1, a point shifts by at most 0.175 of the 36-degree step, about 6
        // degrees. Neighbours stay at least 23 degrees apart, so the outline never crosses itself.
        const float a = TWO_PI * (static_cast<float>(i) + 0.35f * (Hash01(seed * 97 + static_cast<std::uint64_t>(i)) - 0.5f)) / N;
        const float rr = r * (0.8f + 0.2f * Hash01(seed * 131 + static_cast<std::uint64_t>(i) + 7));
        // r is half the longer side, so each axis is multiplied by its share of that side: a 2 by
        // 1 box has r = 1 and factors 1 and 0.5, which fits the rock to the box.
        pts.push_back({std::cos(a) * rr * (ctx.box.x / std::max(ctx.box.x, ctx.box.y)),
                       std::sin(a) * rr * (ctx.box.y / std::max(ctx.box.x, ctx.box.y))});
    }
    return pts;
}

void RockUnderlay(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const float r = 0.5f * std::max(ctx.box.x, ctx.box.y);
    const auto pts = RockOutline(ctx, r);
    const Color foam = ctx.palette.Get("rock.foam");
    const float t = Seconds(ctx);
    // The gradient's centre is moved by the same offset as the points, so the shadow stays darkest
    // in its own middle.
    b.PolygonGradient(Transformed(pts, 1.05f, {0.06f, 0.1f}), {0.06f, 0.1f}, WithAlpha(SHADOW, 0.3f), WithAlpha(SHADOW, 0.1f));
    const float swell = 0.5f + 0.5f * std::sin(t * 1.6f + ctx.phase * TWO_PI);
    // Foam is clear at the centre and strongest at the rim, so it shows as a collar around the
    // rock that breathes between 1.16 and 1.21 times its size.
    b.PolygonGradient(Transformed(pts, 1.16f + 0.05f * swell), {0, 0}, Fade(foam, 0.0f), Fade(foam, 0.55f));
    const auto ring = Transformed(pts, 1.24f + 0.06f * swell);
    std::vector<Vector2> loop = ring;
    // Stroke follows the points from first to last, so the first is repeated to close the foam
    // line.
    loop.push_back(ring.front());
    const std::vector<float> widths(loop.size(), 0.035f);
    // Alpha runs against the swell, from 0.65 when the line is closest in to 0.15 when it is
    // furthest out, like a wave thinning as it spreads.
    const std::vector<Color> colours(loop.size(), Fade(foam, 0.5f * (1.0f - swell) + 0.15f));
    b.Stroke(loop, widths, colours, false);
}

void DrawRock(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const Palette& p = ctx.palette;
    const float r = 0.5f * std::max(ctx.box.x, ctx.box.y);
    const auto pts = RockOutline(ctx, r);
    const Color base = p.Get("rock.base"), light = p.Get("rock.light"), dark = p.Get("rock.dark");
    // The full outline in the dark tone is the shaded side. The smaller copies that follow move up
    // and to the left and get lighter, so the dark edge remains at the lower right.
    b.PolygonGradient(pts, {0.1f * r, 0.15f * r}, Shade(dark, 0.1f), Shade(dark, 0.3f));
    b.PolygonGradient(Transformed(pts, 0.9f, {-0.04f * r, -0.06f * r}), {-0.25f * r, -0.3f * r}, Lighten(base, 0.15f), base);
    b.PolygonGradient(Transformed(pts, 0.5f, {-0.18f * r, -0.24f * r}), {-0.3f * r, -0.35f * r}, Lighten(light, 0.3f), light);
    b.Polygon(Transformed(pts, 0.18f, {-0.3f * r, -0.38f * r}), Fade(Color::White(), 0.55f));
    // The same seed as in RockOutline, so the moss keeps its place from frame to frame.
    const std::uint64_t seed = static_cast<std::uint64_t>(ctx.phase * 16777216.0f);
    const Color moss = p.Get("rock.moss");
    for (int k = 0; k < 3; ++k) {
        // Angles from 0.3 to 1.5 radians lie in the lower right quarter, since +y is down, which
        // puts the moss on the shaded side.
        const float a = 0.3f + 1.2f * Hash01(seed + 11 * static_cast<std::uint64_t>(k));
        const float d = r * (0.45f + 0.2f * Hash01(seed + 29 * static_cast<std::uint64_t>(k)));
        b.Ellipse({std::cos(a) * d, std::sin(a) * d}, r * 0.14f, r * 0.09f, Fade(moss, 0.85f));
    }
}

// --- Start point ------------------------------------------------------------------------------

void DrawStartPoint(const Ctx& ctx) {
    ShapeBatch& b = ctx.batch;
    const Palette& p = ctx.palette;
    const float r = 0.5f * std::min(ctx.box.x, ctx.box.y);
    const float pulse = ctx.pose.pulse;
    const float t = Seconds(ctx);
    const Color glow = p.Get("startPoint.glow"), ring = p.Get("startPoint.ring"), arrow = p.Get("startPoint.arrow");
    const Color fill = p.Get("startPoint.fill");

    b.Glow({0, 0}, r * (1.1f + 0.15f * pulse), Fade(glow, 0.45f + 0.45f * pulse));
    if (ctx.pose.motion == ArtPose::Motion::Highlight) {
        // `cycle` carries the ring from 0.6r out to 1.15r; its alpha reaches zero at 1, so the
        // restart is hidden. Other motions get just the steady parts.
        const float q = ctx.pose.cycle;
        b.Ring({0, 0}, r * (0.6f + 0.55f * q), 0.08f * (1.0f - q) + 0.01f, Fade(Color::White(), 0.9f * (1.0f - q)));
    }
    b.Circle({0, 0}, r * 0.8f, Fade(fill, 0.3f));
    constexpr int DASHES = 12;
    for (int k = 0; k < DASHES; ++k) {
        // Twelve dashes 30 degrees apart, each half a step long, turning at half a radian a
        // second.
        const float a = t * 0.5f + TWO_PI * static_cast<float>(k) / DASHES;
        b.Arc({0, 0}, r * 0.88f, 0.06f, a, TWO_PI / DASHES * 0.5f, Fade(fill, 0.95f));
    }
    b.Circle({0.03f, 0.05f}, r * 0.66f, WithAlpha(SHADOW, 0.18f));
    b.Ring({0, 0}, r * 0.6f, r * 0.13f, Shade(ring, 0.2f));
    b.Ring({0, 0}, r * 0.6f, r * 0.1f, ring);
    b.CircleGradient({0, 0}, r * 0.53f, fill, Lighten(ring, 0.65f));
    // The arrow points where the route should start out.
    const float bob = 0.04f * r * std::sin(t * 3.0f);
    // `bob` is added to head and shaft alike so the arrow moves as one piece. The shaft starts at
    // -0.1r, above the head's base at -0.06r, and that overlap hides the joint.
    const Vector2 head[3] = {{0, -r * 0.36f + bob}, {r * 0.24f, -r * 0.06f + bob}, {-r * 0.24f, -r * 0.06f + bob}};
    b.Polygon(head, arrow);
    b.RoundedRect(-r * 0.085f, -r * 0.1f + bob, r * 0.17f, r * 0.36f, r * 0.05f, arrow);
}

// --- Placeholder ------------------------------------------------------------------------------

void DrawPlaceholder(const Ctx& ctx) {
    // Used by Draw for a name it has no art for, so the object still shows in its tint and at its
    // size.
    const float r = 0.5f * std::min(ctx.box.x, ctx.box.y);
    ctx.batch.Circle({0, 0}, r, Fade(ctx.tint, 0.6f));
    ctx.batch.Ring({0, 0}, r, r * 0.12f, Fade(Color::White(), 0.8f));
}

}  // namespace

// --- Particles --------------------------------------------------------------------------------

void WorldArt::DrawParticle(const std::string& art, ShapeBatch& b, const Palette& palette,
                            const ParticleSystem::Particle& particle, Color tint) {
    // Clamping keeps 1 - f from going negative; raised to a fractional power below, a negative
    // base would give NaN.
    const float f = std::clamp(ParticleSystem::LifeFraction(particle), 0.0f, 1.0f);
    const float size = particle.size;
    // Whatever counts as white becomes exactly white, so multiplying by it leaves the palette's
    // colour unchanged.
    const Color tinted = IsWhite(tint) ? Color::White() : tint;
    if (art == "Splash") {
        const Color water = Multiply(palette.Get("particles.splash"), tinted);
        // The seed decides the form, so a particle keeps it between frames: seeds divisible by
        // three are rings growing from 0.6 to 3 times the size, the rest droplets shrinking to
        // 0.45.
        if (particle.seed % 3 == 0) {
            b.Ring({0, 0}, size * (0.6f + 2.4f * f), size * 0.25f * (1.0f - f) + 0.01f, Fade(water, 0.85f * (1.0f - f)));
        } else {
            const float r = size * (1.0f - 0.55f * f);
            b.Circle({0, 0}, r, Fade(water, std::pow(1.0f - f, 1.3f)));
            b.Circle({-r * 0.3f, -r * 0.3f}, r * 0.35f, Fade(Color::White(), 0.9f * (1.0f - f)));
        }
    } else if (art == "Wake") {
        const Color foam = Multiply(palette.Get("particles.wake"), tinted);
        b.Circle({0, 0}, size * (0.7f + 1.8f * f), Fade(foam, 0.55f * std::pow(1.0f - f, 1.5f)));
    } else if (art == "CoinSparkle") {
        const Color gold = Multiply(palette.Get("particles.sparkle"), tinted);
        const Color c = particle.seed % 2 == 0 ? gold : Color::White();
        // The points shorten faster than they thin, from 1.7 to 0.51 of the size against 0.32 to
        // 0.16, so the sparkle closes up as it dies.
        const float len = size * 1.7f * (1.0f - 0.7f * f), thin = size * 0.32f * (1.0f - 0.5f * f);
        b.Glow({0, 0}, size * 1.3f, Fade(gold, 0.55f * (1.0f - f)));
        b.PushTransform(Affine2::Rotate(particle.spin + particle.age * 4.0f));
        for (int k = 0; k < 2; ++k) {
            const Vector2 diamond[4] = {{0, -len}, {thin, 0}, {0, len}, {-thin, 0}};
            // 1 - f * f stays bright for longer than the glow's straight fade: halfway through
            // life it is still 0.75.
            b.Polygon(diamond, Fade(c, 1.0f - f * f));
            b.PushTransform(Affine2::Rotate(PI * 0.5f));
        }
        // Three pops for three pushes: the spin before the loop and the quarter turn pushed in
        // each of its two passes. The second diamond is drawn under the first quarter turn, which
        // makes the four-pointed sparkle. A change in the number of passes needs the same change
        // here.
        b.PopTransform();
        b.PopTransform();
        b.PopTransform();
    } else {
        // Any other name gets a plain dot in the tint that shrinks to half its size and fades out.
        b.Circle({0, 0}, size * (1.0f - 0.5f * f), Fade(tinted, 1.0f - f));
    }
}

// --- Dispatch ---------------------------------------------------------------------------------

bool WorldArt::Known(const std::string& art) {
    // These names must match the branches of Draw: a name missing here would be reported as
    // unknown although Draw has art for it.
    static const char* const names[] = {"Boat", "Hull", "ObstacleBoat", "Swimmer", "Ring", "ZoneIndicator",
                                        "Coin", "Rock", "StartPoint", "FaultMarker"};
    // Comparing with the std::string checks the characters, not the pointers in the table.
    return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return art == n; }) != std::end(names);
}

int WorldArt::Depth(const std::string& art) {
    if (art == "Rock") return 0;
    if (art == "Coin" || art == "Swimmer") return 1;
    if (art == "ObstacleBoat") return 2;
    if (art == "Boat" || art == "Hull") return 3;
    // Rings, zones, start points, fault markers and unknown names share the level of coins and
    // swimmers.
    return 1;
}

void WorldArt::DrawUnderlay(const std::string& art, const Context& ctx) {
    // Names without an underlay, such as Ring or StartPoint, and unknown names draw nothing here;
    // the placeholder comes from Draw alone.
    if (art == "Boat" || art == "Hull") BoatUnderlay(ctx);
    else if (art == "ObstacleBoat") ObstacleUnderlay(ctx);
    else if (art == "Swimmer") SwimmerUnderlay(ctx);
    else if (art == "Coin") CoinUnderlay(ctx);
    else if (art == "Rock") RockUnderlay(ctx);
}

bool WorldArt::Draw(const std::string& art, const Context& ctx) {
    // "Boat" and "Hull" are the same art. The functions draw around the origin at the size of
    // `ctx.box`, so placing and turning the object is up to the transform already on the batch.
    if (art == "Boat" || art == "Hull") DrawBoat(ctx);
    else if (art == "ObstacleBoat") DrawObstacleBoat(ctx);
    else if (art == "Swimmer") DrawSwimmer(ctx);
    else if (art == "Ring") DrawRing(ctx);
    else if (art == "ZoneIndicator") DrawZone(ctx);
    else if (art == "Coin") DrawCoin(ctx);
    else if (art == "Rock") DrawRock(ctx);
    else if (art == "StartPoint") DrawStartPoint(ctx);
    else if (art == "FaultMarker") DrawFaultMarker(ctx);
    else {
        DrawPlaceholder(ctx);
        // An unknown name still leaves a mark on screen, and false tells the caller that it was
        // the placeholder.
        return false;
    }
    return true;
}

}  // namespace Platform::Render
