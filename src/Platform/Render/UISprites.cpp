// Sections: helpers | panels and buttons | bars and light | icons | dispatch.
#include "Platform/Render/UISprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "Platform/Render/ArtColour.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/ShapeBatch.h"
#include "Platform/Render/WorldArt.h"

namespace Platform::Render {

using Engine::Mathf::TWO_PI;

using namespace ArtColour;
using Engine::Color;
using Engine::Vector2;
using UI::Rect;

namespace {

constexpr float PI = 3.14159265f;
constexpr Color INK{0.04f, 0.1f, 0.2f, 1.0f};

// What a sprite painter gets for one draw. The batch, palette and style are references, so an Args
// must not be kept beyond the call. The colour both tints the art and, through its alpha, fades
// it.
struct Args {
    ShapeBatch& b;
    const Palette& palette;
    Rect r;
    Color c;
    const UISprites::Style& style;
    // The icon square, centred in the rect.
    Vector2 Centre() const { return r.Center(); }
    // Taking the shorter side keeps icons undistorted: a 200 by 80 rect gives 80, and the icons
    // below work from half of that, 40, as their radius.
    float Side() const { return std::min(r.width, r.height); }
};

// Scales with the image's alpha so that a fading image takes its shadow along: a share of 0.25 at
// alpha 0.5 gives 0.125.
Color Shadow(const Args& a, float share) { return WithAlpha(INK, share * a.c.a); }

// --- Panels and buttons ------------------------------------------------------------------------

void Solid(const Args& a) { a.b.RoundedRect(a.r.x, a.r.y, a.r.width, a.r.height, 0, a.c); }

void Panel(const Args& a) {
    const Rect& r = a.r;
    // A fifth of the shorter side with a cap: 400 by 300 at pixelScale 1 would give 60 and is held
    // to 40. UIPainter::DrawRadial repeats this formula for partly filled panels, so change both
    // together.
    const float radius = std::min(std::min(r.width, r.height) * 0.2f, 40.0f * a.style.pixelScale);
    const float drop = 10.0f * a.style.pixelScale;
    a.b.RoundedRect(r.x, r.y + drop, r.width, r.height, radius, Shadow(a, 0.25f));
    a.b.RoundedRectGradient(r.x, r.y, r.width, r.height, radius, Lighten(a.c, 0.22f), Lighten(a.c, 0.1f));
    // At least one pixel, or the light border would vanish at small scales. The inner corners use
    // the radius less this edge, which keeps the border evenly wide round the bends, and they stop
    // at 0 on tiny panels.
    const float edge = std::max(3.0f * a.style.pixelScale, 1.0f);
    a.b.RoundedRectGradient(r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge, std::max(radius - edge, 0.0f),
                            Lighten(a.c, 0.05f), Shade(a.c, 0.06f));
    // Light catching the top of the panel.
    a.b.RoundedRect(r.x + edge * 3, r.y + edge * 2, r.width - edge * 6, std::min(r.height * 0.3f, 60.0f * a.style.pixelScale),
                    std::max(radius - edge * 2, 0.0f), Fade(Color::White(), 0.07f * a.c.a));
}

void RaisedButton(const Args& a, float radiusShare) {
    const Rect& r = a.r;
    const float radius = std::min(r.height * radiusShare, r.width * 0.5f);
    // The lip is taken out of the button's height, so face and lip together fill the rect. At
    // height 100 the lip is 9 and the face 91; pressing moves the face down 6.3 and leaves 2.7 of
    // the lip showing.
    const float lip = std::max(r.height * 0.09f, 2.0f);
    const float sink = a.style.pressed ? lip * 0.7f : 0.0f;
    const float faceH = r.height - lip;
    a.b.RoundedRect(r.x, r.y + lip * 0.9f, r.width, r.height, radius, Shadow(a, 0.22f));
    a.b.RoundedRect(r.x, r.y + lip, r.width, faceH, radius, Shade(a.c, 0.3f));
    a.b.RoundedRectGradient(r.x, r.y + sink, r.width, faceH, radius, Lighten(a.c, 0.2f), a.c);
    const float inset = std::max(faceH * 0.08f, 1.5f);
    // The gloss uses the same sink as the face; without it the highlight would stay behind when
    // the button goes down.
    a.b.RoundedRect(r.x + inset * 1.5f, r.y + sink + inset, r.width - inset * 3.0f, faceH * 0.42f,
                    std::max(radius - inset, 0.0f), Fade(Color::White(), 0.25f * a.c.a));
}

void Disc(const Args& a) { a.b.Ellipse(a.Centre(), a.r.width * 0.5f, a.r.height * 0.5f, a.c); }

void CircleButton(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    const float lip = r * 0.1f;
    // For a radius of 100 the lip is 10. The face rests 3 above the centre and moves to 4 below it
    // when pressed, almost level with the darker base at 5 below.
    const float sink = a.style.pressed ? lip * 0.7f : 0.0f;
    a.b.Circle(c + Vector2{0, lip * 1.2f}, r * 0.96f, Shadow(a, 0.22f));
    a.b.Circle(c + Vector2{0, lip * 0.5f}, r * 0.95f, Shade(a.c, 0.3f));
    a.b.CircleGradient(c + Vector2{0, sink - lip * 0.3f}, r * 0.92f, Lighten(a.c, 0.25f), a.c);
    a.b.Ellipse(c + Vector2{0, sink - r * 0.42f}, r * 0.55f, r * 0.28f, Fade(Color::White(), 0.25f * a.c.a));
}

void RingOutline(const Args& a) {
    const float r = a.Side() * 0.5f;
    // DrawRadial uses the same 0.9 and 0.2 for a partly filled ring, so the proportions have to
    // change in both places.
    a.b.Ring(a.Centre(), r * 0.9f, r * 0.2f, a.c);
}

// --- Bars and light ---------------------------------------------------------------------------

void Bar(const Args& a) {
    const Rect& r = a.r;
    const float radius = r.height * 0.5f;
    a.b.RoundedRectGradient(r.x, r.y, r.width, r.height, radius, Lighten(a.c, 0.2f), Shade(a.c, 0.08f));
    // On a bar this thin the highlight would be less than two pixels high, since 6 * 0.28 is 1.68.
    if (r.height > 6) {
        a.b.RoundedRect(r.x + radius * 0.5f, r.y + r.height * 0.15f, std::max(r.width - radius, 0.0f), r.height * 0.28f,
                        r.height * 0.14f, Fade(Color::White(), 0.3f * a.c.a));
    }
}

void Glow(const Args& a) { a.b.Glow(a.Centre(), a.Side() * 0.5f, a.c); }

void Rays(const Args& a) {
    const Vector2 c = a.Centre();
    // Half the diagonal of a rect is at most about 0.71 of its longer side, so 0.75 carries the
    // rays past the corners. The art therefore reaches outside its rect.
    const float reach = std::max(a.r.width, a.r.height) * 0.75f;
    const float turn = static_cast<float>(a.style.seconds) * 0.35f;
    constexpr int RAYS = 12;
    for (int k = 0; k < RAYS; ++k) {
        const float angle = turn + TWO_PI * static_cast<float>(k) / RAYS;
        // Each of the 12 rays has a slot of 30 degrees and takes 7.5 on either side of its middle,
        // which leaves gaps as wide as the rays.
        const float half = TWO_PI / RAYS * 0.25f;
        const Vector2 pts[3] = {c, c + Vector2{std::cos(angle - half), std::sin(angle - half)} * reach,
                                c + Vector2{std::cos(angle + half), std::sin(angle + half)} * reach};
        // Full colour at the centre and clear at both outer points, so the rays fade out instead
        // of ending in a hard edge.
        const Color colours[3] = {a.c, Fade(a.c, 0.0f), Fade(a.c, 0.0f)};
        a.b.PolygonColours(pts, colours);
    }
    a.b.Glow(c, reach * 0.5f, Fade(a.c, 0.8f));
}

// A screen dimmed by the colour, darker still towards its edges.
void Vignette(const Args& a) {
    const Rect& r = a.r;
    a.b.RoundedRect(r.x, r.y, r.width, r.height, 0, a.c);
    // The clear end is the same colour at zero alpha, not transparent black, so the gradient does
    // not pick up a grey tinge on the way.
    const Color edge = Fade(Shade(a.c, 0.3f), 0.5f), clear = Fade(a.c, 0.0f);
    // Taken from the shorter side: a 1080 by 1920 screen gets bands 270 high, at the top and
    // bottom only.
    const float band = std::min(r.width, r.height) * 0.25f;
    const Vector2 top[4] = {{r.x, r.y}, {r.XMax(), r.y}, {r.XMax(), r.y + band}, {r.x, r.y + band}};
    const Color topC[4] = {edge, edge, clear, clear};
    a.b.PolygonColours(top, topC);
    const Vector2 bottom[4] = {{r.x, r.YMax() - band}, {r.XMax(), r.YMax() - band}, {r.XMax(), r.YMax()}, {r.x, r.YMax()}};
    const Color bottomC[4] = {clear, clear, edge, edge};
    a.b.PolygonColours(bottom, bottomC);
}

// --- Icons -------------------------------------------------------------------------------------

// A five-pointed star in one piece (a fan from its centre), so no seams show inside it.
void StarShape(ShapeBatch& b, Vector2 c, float outer, float inner, Color colour) {
    std::vector<Vector2> pts;
    // Ten points 36 degrees apart, even ones on the outer radius and odd ones on the inner.
    // Starting at -PI/2 puts the first tip straight up.
    for (int k = 0; k < 10; ++k) {
        const float ang = -PI * 0.5f + TWO_PI * static_cast<float>(k) / 10.0f;
        pts.push_back(c + Vector2{std::cos(ang), std::sin(ang)} * (k % 2 == 0 ? outer : inner));
    }
    b.PolygonGradient(pts, c, colour, colour);
}

void StarIcon(const Args& a, bool empty) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    if (empty) {
        StarShape(a.b, c + Vector2{0, r * 0.06f}, r * 0.98f, r * 0.45f, Shadow(a, 0.18f));
        // Mostly the palette's empty-star colour, with 15 percent of the image's own colour left
        // in. The smaller, darker star painted after it makes the middle look hollow.
        StarShape(a.b, c, r * 0.98f, r * 0.45f, Mix(a.c, a.palette.Get("ui.starEmpty"), 0.85f));
        StarShape(a.b, c + Vector2{0, r * 0.04f}, r * 0.72f, r * 0.33f, Shade(a.palette.Get("ui.starEmpty"), 0.15f));
        return;
    }
    // White is read as no tint chosen and takes the palette's star colour. Any other colour is
    // used as the star's own.
    const Color gold = IsWhite(a.c) ? WithAlpha(a.palette.Get("ui.star"), a.c.a) : a.c;
    StarShape(a.b, c + Vector2{0, r * 0.07f}, r, r * 0.46f, Shadow(a, 0.25f));
    StarShape(a.b, c, r, r * 0.46f, Shade(gold, 0.25f));
    StarShape(a.b, c + Vector2{0, -r * 0.02f}, r * 0.8f, r * 0.37f, gold);
    StarShape(a.b, c + Vector2{-r * 0.08f, -r * 0.12f}, r * 0.34f, r * 0.16f, Fade(Color::White(), 0.45f * a.c.a));
}

void CoinIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    const Color face = a.palette.Get("coin.face"), rim = a.palette.Get("coin.rim"), mark = a.palette.Get("coin.mark");
    // Only the alpha of the image's colour is used. A coin keeps its palette colours whatever the
    // tint.
    const float alpha = a.c.a;
    a.b.Circle(c + Vector2{0, r * 0.08f}, r, Shadow(a, 0.25f));
    a.b.Circle(c, r, Fade(Shade(rim, 0.15f), alpha));
    a.b.CircleGradient(c, r * 0.9f, Fade(Lighten(rim, 0.2f), alpha), Fade(rim, alpha));
    a.b.CircleGradient(c, r * 0.72f, Fade(Lighten(face, 0.45f), alpha), Fade(face, alpha));
    StarShape(a.b, c + Vector2{0, r * 0.03f}, r * 0.42f, r * 0.18f, Fade(mark, 0.85f * alpha));
    // Starts just past the left and sweeps a quarter turn clockwise, so the glint lies on the
    // upper left of the rim.
    a.b.Arc(c, r * 0.84f, r * 0.09f, PI * 1.05f, PI * 0.5f, Fade(Color::White(), 0.6f * alpha));
}

// Runs the shape twice: enlarged in the shadow colour, then at its true size on top, so that the
// excess shows as an outline. A shape must therefore build everything from `grow` and `colour`.
// Details meant to appear once go after this call or test for a grow of 0.
void Outlined(const Args& a, const std::function<void(float grow, Color colour)>& shape) {
    shape(0.12f, Shadow(a, 0.35f));
    shape(0.0f, a.c);
}

void CrossIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        // At a radius of 50 the dark pass is 22 wide and the coloured one 16, which leaves a 3
        // pixel outline on each side. The dark pass also moves down 2.4 pixels, making the outline
        // heavier below.
        const float w = r * (0.32f + grow);
        const Vector2 d{r * 0.62f, r * 0.62f};
        const Vector2 shift{0, grow * r * 0.4f};
        a.b.Line(c - d + shift, c + d + shift, w, colour);
        a.b.Line(c + Vector2{d.x, -d.y} + shift, c + Vector2{-d.x, d.y} + shift, w, colour);
    });
}

void CheckIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        // The points do not move with `grow`; only the stroke widens, so this outline is even all
        // round.
        const Vector2 pts[3] = {c + Vector2{-r * 0.6f, 0}, c + Vector2{-r * 0.15f, r * 0.45f}, c + Vector2{r * 0.65f, -r * 0.5f}};
        const float widths[3] = {r * (0.3f + grow), r * (0.3f + grow), r * (0.3f + grow)};
        const Color colours[3] = {colour, colour, colour};
        a.b.Stroke(pts, widths, colours, true);
    });
}

void UndoIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const Vector2 s{0, grow * r * 0.3f};
        // Starts just above the left and runs 279 degrees clockwise over the top and right to a
        // little past the bottom, which leaves the gap at the lower left.
        a.b.Arc(c + Vector2{r * 0.05f, r * 0.1f} + s, r * 0.5f, r * (0.2f + grow), -PI * 0.95f, PI * 1.55f, colour);
        const Vector2 tip = c + Vector2{-r * 0.45f, -r * 0.55f} + s;
        // The arrowhead is scaled about its own anchor, not the icon's centre, so its outline
        // stays around it. The head is small, so it needs more than the plain 1 + grow for a
        // visible edge.
        const float g = 1.0f + grow * 1.5f;
        const Vector2 head[3] = {tip + Vector2{-r * 0.05f, -r * 0.28f} * g, tip + Vector2{r * 0.38f, r * 0.22f} * g,
                                 tip + Vector2{-r * 0.33f, r * 0.4f} * g};
        a.b.Polygon(head, colour);
    });
}

void PlayIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        const Vector2 s{0, grow * r * 0.3f};
        // The corners reach 0.4 to the left but 0.62 to the right, because a triangle's weight
        // lies towards its flat side; this way it looks centred. At a radius of 50 the right
        // corner moves from 31 to 34.7 in the outline pass.
        const Vector2 tri[3] = {c + s + Vector2{-r * 0.4f, -r * 0.6f} * g, c + s + Vector2{r * 0.62f, 0} * g,
                                c + s + Vector2{-r * 0.4f, r * 0.6f} * g};
        a.b.Polygon(tri, colour);
    });
}

void SkipIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        const Vector2 s{0, grow * r * 0.3f};
        for (float dx : {-0.38f, 0.12f}) {
            // Each triangle gets its own origin to grow about. Growing both about the icon's
            // centre would push them apart and set their outlines off to one side.
            const Vector2 o = c + s + Vector2{dx * r, 0};
            const Vector2 tri[3] = {o + Vector2{-r * 0.3f, -r * 0.5f} * g, o + Vector2{r * 0.42f, 0} * g,
                                    o + Vector2{-r * 0.3f, r * 0.5f} * g};
            a.b.Polygon(tri, colour);
        }
        // The left edge moves back as the width grows, so the bar widens both ways: from 0.52 to
        // 0.66 of the radius at true size, and from about 0.51 to 0.67 in the outline pass.
        a.b.RoundedRect(c.x + s.x + r * (0.58f - 0.06f * g), c.y + s.y - r * 0.5f * g, r * 0.14f * g, r * g, r * 0.05f, colour);
    });
}

void SoundIcon(const Args& a, bool on) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        // Moved left to leave room for the waves or the cross on the right.
        const Vector2 o = c + Vector2{-r * 0.2f, grow * r * 0.3f};
        a.b.RoundedRect(o.x - r * 0.45f * g, o.y - r * 0.22f * g, r * 0.3f * g, r * 0.44f * g, r * 0.06f, colour);
        const Vector2 cone[4] = {o + Vector2{-r * 0.2f, -r * 0.22f} * g, o + Vector2{r * 0.2f, -r * 0.55f} * g,
                                 o + Vector2{r * 0.2f, r * 0.55f} * g, o + Vector2{-r * 0.2f, r * 0.22f} * g};
        a.b.Polygon(cone, colour);
        if (on) {
            // Both waves are centred on the mouth of the cone and span 54 degrees above and below
            // the horizontal. Their radii stay fixed and only the thickness grows, so each wave
            // gets an outline on its inner and outer edge.
            a.b.Arc(o + Vector2{r * 0.2f, 0}, r * 0.35f, r * (0.12f + grow), -PI * 0.3f, PI * 0.6f, colour);
            a.b.Arc(o + Vector2{r * 0.2f, 0}, r * 0.62f, r * (0.12f + grow), -PI * 0.3f, PI * 0.6f, colour);
        } else {
            const Vector2 x0 = o + Vector2{r * 0.45f, -r * 0.25f}, x1 = o + Vector2{r * 0.95f, r * 0.25f};
            a.b.Line(x0, x1, r * (0.14f + grow), colour);
            // The second stroke of the cross swaps the ends' y values, so it stays a mirror image
            // if the first one is moved.
            a.b.Line({x0.x, x1.y}, {x1.x, x0.y}, r * (0.14f + grow), colour);
        }
    });
}

void VibrationIcon(const Args& a, bool on) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        const Vector2 o = c + Vector2{0, grow * r * 0.3f};
        a.b.RoundedRect(o.x - r * 0.28f * g, o.y - r * 0.55f * g, r * 0.56f * g, r * 1.1f * g, r * 0.12f, colour);
        if (on) {
            for (float side : {-1.0f, 1.0f}) {
                // The factor of -1 or 1 mirrors the zigzag to the other side of the phone. The
                // points ignore the body's growth, and the outline comes from the stroke width
                // alone.
                const Vector2 pts[4] = {o + Vector2{side * r * 0.48f, -r * 0.35f}, o + Vector2{side * r * 0.62f, -r * 0.12f},
                                        o + Vector2{side * r * 0.48f, r * 0.12f}, o + Vector2{side * r * 0.62f, r * 0.35f}};
                const float widths[4] = {r * (0.1f + grow), r * (0.1f + grow), r * (0.1f + grow), r * (0.1f + grow)};
                const Color colours[4] = {colour, colour, colour, colour};
                a.b.Stroke(pts, widths, colours, true);
            }
        } else {
            a.b.Line(o + Vector2{-r * 0.7f, -r * 0.7f}, o + Vector2{r * 0.7f, r * 0.7f}, r * (0.13f + grow), colour);
        }
    });
    // The screen is painted over the finished icon, so in the off state it would cover the middle
    // of the slash.
    if (!on) return;
    // The screen of the phone, in the ink colour.
    a.b.RoundedRect(c.x - r * 0.18f, c.y - r * 0.42f, r * 0.36f, r * 0.72f, r * 0.06f, Fade(Shade(a.c, 0.7f), 0.5f * a.c.a));
}

// The boat of the skin nearest the image's colour, drawn by the sea's own art seen from above,
// bow up, under way with a short wake; the image's alpha fades it (a locked boat).
void BoatIcon(const Args& a) {
    constexpr Vector2 HULL{0.7f, 1.3f};  // world units, as on the sea
    constexpr float WAKE = 0.55f;        // boat lengths
    // Height of boat and wake together, in world units: 1.3 * 1.55 = 2.015.
    const float extent = HULL.y * (1.0f + WAKE);
    // The tighter direction decides. In a 100 by 100 rect the height allows 100 / 2.015 = 49.6
    // pixels per unit and the width 100 / 1.12 = 89.3, so 49.6 is used.
    const float perUnit = std::min(a.r.height / extent, a.r.width / (HULL.x * 1.6f));
    // Boat and wake are centred as one block, and the origin is set 0.58 of a hull length below
    // its top. Half a hull reaches up from there, leaving a small margin above the bow and the
    // rest below for the wake.
    const Vector2 centre{a.r.Center().x, a.r.y + (a.r.height - extent * perUnit) * 0.5f + HULL.y * 0.58f * perUnit};
    WorldArt::Context ctx{a.b, a.palette};
    // The alpha is taken out of the tint and pushed on the batch instead, so it is applied once
    // and also reaches parts the tint does not colour.
    ctx.tint = WithAlpha(a.c, 1.0f);
    ctx.box = HULL;
    ctx.seconds = a.style.seconds;
    ctx.moving = true;
    ctx.wakeLength = WAKE;
    a.b.PushAlpha(a.c.a);
    // Lets the sea art draw in its own world units around the origin, as it does on the water.
    a.b.PushTransform(Affine2::Translate(centre) * Affine2::Scale(perUnit));
    // The underlay has to come first, or it would be painted over the hull.
    WorldArt::DrawUnderlay("Boat", ctx);
    WorldArt::Draw("Boat", ctx);
    a.b.PopTransform();
    a.b.PopAlpha();
}

// A stopwatch whose hand has reached the end: a swimmer's time ran out.
void ClockIcon(const Args& a) {
    // Lowered a little to make room for the knob on top.
    const Vector2 c = a.Centre() + Vector2{0, a.Side() * 0.05f};
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        // A line widened by `grow` gains half of it on each side. Enlarging the knob by the same
        // half on every side gives it a matching outline, 3 pixels at a radius of 50.
        const float g = r * grow * 0.5f;
        a.b.RoundedRect(c.x - r * 0.14f - g, c.y - r * 0.95f - g, r * 0.28f + 2 * g, r * 0.18f + 2 * g, r * 0.05f, colour);
        a.b.Ring(c, r * 0.68f, r * (0.16f + grow), colour);
        a.b.Line(c, c + Vector2{0, -r * 0.42f}, r * (0.13f + grow), colour);
        a.b.Line(c, c + Vector2{r * 0.3f, r * 0.12f}, r * (0.13f + grow), colour);
    });
}

// A jagged rock in the water: the boat hit a rock.
void RockIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    // The crack is drawn only when grow is 0; in the first pass the coloured rock would cover it.
    // Outlined passes exactly 0.0f for the second pass, so the equality test holds.
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        const Vector2 pts[7] = {c + Vector2{-r * 0.72f, r * 0.42f} * g, c + Vector2{-r * 0.5f, -r * 0.25f} * g,
                                c + Vector2{-r * 0.12f, -r * 0.8f} * g, c + Vector2{r * 0.2f, -r * 0.45f} * g,
                                c + Vector2{r * 0.42f, -r * 0.62f} * g, c + Vector2{r * 0.74f, r * 0.1f} * g,
                                c + Vector2{r * 0.66f, r * 0.42f} * g};
        a.b.Polygon(pts, colour);
        // A crack down its face.
        if (grow == 0.0f) a.b.Line(c + Vector2{-r * 0.1f, -r * 0.6f}, c + Vector2{r * 0.05f, r * 0.1f}, r * 0.08f, Shadow(a, 0.45f));
        a.b.Capsule(c + Vector2{-r * 0.85f, r * 0.62f}, c + Vector2{r * 0.85f, r * 0.62f}, r * (0.08f + grow * 0.5f), colour);
    });
}

// Two boats meeting bow to bow with a burst between them: the boat hit another boat.
void BoatCrashIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        for (float side : {-1.0f, 1.0f}) {
            // Mirrored by the factor of -1 or 1. The bows stop 0.15 of the radius short of the
            // middle, so a narrow gap stays between the boats.
            const Vector2 hull[4] = {c + Vector2{side * r * 0.15f, r * 0.05f} * g, c + Vector2{side * r * 0.45f, -r * 0.25f} * g,
                                     c + Vector2{side * r * 0.95f, -r * 0.25f} * g, c + Vector2{side * r * 0.85f, r * 0.2f} * g};
            a.b.Polygon(hull, colour);
        }
        for (int k = 0; k < 5; ++k) {
            // Five sparks half a radian apart, from 1 radian left of straight up to 1 radian right
            // of it. They start away from their common centre, so they do not merge into a blob.
            const float ang = -PI * 0.5f + (static_cast<float>(k) - 2.0f) * 0.5f;
            const Vector2 d{std::cos(ang), std::sin(ang)};
            a.b.Line(c + d * r * 0.35f + Vector2{0, -r * 0.25f}, c + d * r * 0.7f + Vector2{0, -r * 0.25f}, r * (0.09f + grow), colour);
        }
        a.b.Capsule(c + Vector2{-r * 0.85f, r * 0.5f}, c + Vector2{r * 0.85f, r * 0.5f}, r * (0.08f + grow * 0.5f), colour);
    });
}

void StoreIcon(const Args& a) {
    // A shopping bag: a body that widens towards the bottom, two loops of handle on top.
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        // Grows more than the other icons: 1 + 0.12 * 1.6 is about 1.19.
        const float g = 1.0f + grow * 1.6f;
        const Vector2 o = c + Vector2{0, grow * r * 0.3f + r * 0.12f};
        const Vector2 body[4] = {o + Vector2{-r * 0.5f, -r * 0.42f} * g, o + Vector2{r * 0.5f, -r * 0.42f} * g,
                                 o + Vector2{r * 0.62f, r * 0.55f} * g, o + Vector2{-r * 0.62f, r * 0.55f} * g};
        a.b.Polygon(body, colour);
        for (float side : {-0.2f, 0.2f}) {
            // Half a turn clockwise from the left goes over the top, giving a loop open towards
            // the bag.
            a.b.Arc(o + Vector2{side * r, -r * 0.42f}, r * 0.17f, r * (0.08f + grow), PI, PI, colour);
        }
    });
    // A crease along the top and a star on the front.
    a.b.Line(c + Vector2{-r * 0.46f, -r * 0.12f}, c + Vector2{r * 0.46f, -r * 0.12f}, r * 0.05f, Fade(Shade(a.c, 0.35f), 0.5f * a.c.a));
    StarShape(a.b, c + Vector2{0, r * 0.28f}, r * 0.24f, r * 0.1f, Fade(a.palette.Get("ui.accent"), a.c.a));
}

void VideoIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        // Body and lens together reach from 0.55 left to 0.8 right of this origin, so it is moved
        // left by 0.15 to bring them near the middle of the icon.
        const Vector2 o = c + Vector2{-r * 0.15f, grow * r * 0.3f};
        a.b.RoundedRect(o.x - r * 0.55f * g, o.y - r * 0.38f * g, r * 0.85f * g, r * 0.76f * g, r * 0.14f, colour);
        const Vector2 lens[4] = {o + Vector2{r * 0.35f, -r * 0.1f} * g, o + Vector2{r * 0.8f, -r * 0.38f} * g,
                                 o + Vector2{r * 0.8f, r * 0.38f} * g, o + Vector2{r * 0.35f, r * 0.1f} * g};
        a.b.Polygon(lens, colour);
    });
}

void LockIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const float g = 1.0f + grow;
        const Vector2 o = c + Vector2{0, grow * r * 0.3f};
        a.b.Arc(o + Vector2{0, -r * 0.2f}, r * 0.32f, r * (0.14f + grow), PI, PI, colour);
        // Painted after the shackle, whose ends lie level with the body's top edge, so the body
        // covers the joint.
        a.b.RoundedRect(o.x - r * 0.55f * g, o.y - r * 0.2f * g, r * 1.1f * g, r * 0.8f * g, r * 0.14f, colour);
    });
    // The keyhole comes after both passes, since within them it would be drawn twice in the lock's
    // own colours.
    a.b.Circle(c + Vector2{0, r * 0.15f}, r * 0.1f, Fade(Shade(a.c, 0.7f), 0.6f * a.c.a));
}

void SettingsIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    Outlined(a, [&](float grow, Color colour) {
        const Vector2 o = c + Vector2{0, grow * r * 0.3f};
        for (int k = 0; k < 8; ++k) {
            // Eight teeth, 45 degrees apart. The ring drawn after the loop covers the ends where
            // they start and joins them into one wheel.
            const float ang = TWO_PI * static_cast<float>(k) / 8.0f;
            const Vector2 d{std::cos(ang), std::sin(ang)};
            a.b.Line(o + d * r * 0.4f, o + d * r * 0.78f, r * (0.26f + grow), colour, false);
        }
        a.b.Ring(o, r * 0.42f, r * (0.3f + grow), colour);
    });
}

void FireIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    // Sways the flame's tips by up to 4 percent of the radius, nearly twice a second, while the
    // round base stays still.
    const float flicker = 0.04f * std::sin(static_cast<float>(a.style.seconds) * 12.0f);
    // As with the star, white stands for no tint and gives the flame its own orange.
    const Color outer = IsWhite(a.c) ? Color{1.0f, 0.45f, 0.1f, a.c.a} : a.c;
    a.b.Capsule(c + Vector2{0, r * 0.3f}, c + Vector2{flicker * r, -r * 0.65f}, r * 0.5f, Fade(outer, 0.0f));
    a.b.Circle(c + Vector2{0, r * 0.3f}, r * 0.6f, outer);
    // The lower corners lie just inside the circle: at that height the circle is about 0.57 of the
    // radius to each side and the triangle 0.55. The two shapes thus join into one drop without a
    // step. The inner flame is built in the same way.
    const Vector2 tip[3] = {c + Vector2{(flicker - 0.05f) * r, -r * 0.95f}, c + Vector2{r * 0.55f, r * 0.1f},
                            c + Vector2{-r * 0.55f, r * 0.1f}};
    a.b.Polygon(tip, outer);
    const Color inner{1.0f, 0.85f, 0.2f, a.c.a};
    a.b.Circle(c + Vector2{0, r * 0.42f}, r * 0.34f, inner);
    const Vector2 innerTip[3] = {c + Vector2{flicker * r, -r * 0.3f}, c + Vector2{r * 0.3f, r * 0.3f}, c + Vector2{-r * 0.3f, r * 0.3f}};
    a.b.Polygon(innerTip, inner);
}

// The icon placeholder "Sprites/OnFireLoader": a rounded tile with a tapering arc and a small
// flame in the middle. The arc is lopsided so the image's own spin reads as loading.
void OnFireLoaderIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float side = a.Side();
    const float r = side * 0.5f;
    a.b.RoundedRect(c.x - r, c.y - r, side, side, side * 0.22f, Fade(Color{0.93f, 0.95f, 0.98f, 1.0f}, a.c.a));
    constexpr int STEPS = 10;
    for (int k = 0; k < STEPS; ++k) {
        const float share = static_cast<float>(k) / STEPS;
        // Ten pieces cover 270 degrees clockwise from the top, 27 each, made 5 percent longer so
        // that no gaps show between them. The alpha rises from 0.15 at the tail to 0.915 at the
        // last piece.
        a.b.Arc(c, r * 0.62f, r * 0.13f, -PI * 0.5f + share * PI * 1.5f, PI * 1.5f / STEPS * 1.05f,
                Fade(Color{1.0f, 0.5f, 0.12f, 1.0f}, a.c.a * (0.15f + 0.85f * share)));
    }
    // Passing white makes FireIcon choose its own orange, so the image's tint affects this icon
    // only through its alpha.
    FireIcon(Args{a.b, a.palette, Rect{c.x - r * 0.32f, c.y - r * 0.32f, r * 0.64f, r * 0.64f}, Color{1, 1, 1, a.c.a}, a.style});
}

void HandIcon(const Args& a) {
    const Vector2 c = a.Centre();
    const float r = a.Side() * 0.5f;
    const float t = static_cast<float>(a.style.seconds);
    const float tap = 0.5f + 0.5f * std::sin(t * 5.0f);
    // The ripple where the finger touches.
    const Vector2 touch = c + Vector2{-r * 0.05f, -r * 0.85f};
    // The fractional part runs from 0 to 1 every 0.83 seconds and then starts again. The ring
    // widens from 0.12 to 0.52 of the radius as it fades to nothing, so the restart is not seen as
    // a jump. The ripple and the bobbing run at slightly different rates.
    const float q = t * 1.2f - std::floor(t * 1.2f);
    a.b.Ring(touch, r * (0.12f + 0.4f * q), r * 0.06f, Fade(Color::White(), (1.0f - q) * 0.8f * a.c.a));
    const Vector2 o = c + Vector2{0, r * 0.08f * tap};
    const Color skin = IsWhite(a.c) ? WithAlpha(Color::White(), a.c.a) : a.c;
    const Color line = Shadow(a, 0.6f);
    // Works like Outlined, but with a thinner and darker outline and no shift. The fingers and
    // palm overlap, so the whole hand is drawn in the line colour before any of it is drawn in the
    // skin colour; otherwise lines would cross the palm.
    auto hand = [&](float grow, Color colour) {
        a.b.Capsule(o + Vector2{-r * 0.05f, -r * 0.7f}, o + Vector2{-r * 0.05f, 0}, r * (0.15f + grow), colour);
        a.b.Capsule(o + Vector2{r * 0.22f, -r * 0.25f}, o + Vector2{r * 0.22f, r * 0.05f}, r * (0.14f + grow), colour);
        a.b.Capsule(o + Vector2{r * 0.46f, -r * 0.15f}, o + Vector2{r * 0.46f, r * 0.1f}, r * (0.13f + grow), colour);
        a.b.Capsule(o + Vector2{-r * 0.3f, r * 0.05f}, o + Vector2{-r * 0.48f, -r * 0.2f}, r * (0.13f + grow), colour);
        a.b.RoundedRect(o.x - r * (0.2f + grow), o.y - r * (0.05f + grow), r * (0.8f + 2 * grow), r * (0.75f + 2 * grow),
                        r * 0.25f, colour);
    };
    hand(0.07f, line);
    hand(0.0f, skin);
    a.b.RoundedRect(o.x - r * 0.12f, o.y + r * 0.72f, r * 0.6f, r * 0.2f, r * 0.05f, Fade(a.palette.Get("ui.buttonAlt"), a.c.a));
}

// --- Dispatch ----------------------------------------------------------------------------------

using Painter = std::function<void(const Args&)>;

// Built on first use and shared from then on. Names match exactly, and several may lead to the
// same painter. Other code also tests sprite names directly, so a new round sprite needs an entry
// in IsRound, and one that floats in the world may need a size in UIPainter::WorldImageSize.
const std::map<std::string, Painter, std::less<>>& Painters() {
    static const std::map<std::string, Painter, std::less<>> table = {
        {"", Solid},
        {"Solid", Solid},
        {"Rect", Solid},
        {"RoundedRect", Panel},
        {"Panel", Panel},
        {"Button", [](const Args& a) { RaisedButton(a, 0.3f); }},
        {"Pill", [](const Args& a) { RaisedButton(a, 0.5f); }},
        {"Circle", Disc},
        {"CircleButton", CircleButton},
        {"Ring", RingOutline},
        {"Bar", Bar},
        {"TimerBar", Bar},
        {"Glow", Glow},
        {"Rays", Rays},
        {"Vignette", Vignette},
        {"Backdrop", Vignette},
        {"Coin", CoinIcon},
        {"Star", [](const Args& a) { StarIcon(a, false); }},
        {"StarEmpty", [](const Args& a) { StarIcon(a, true); }},
        {"Hand", HandIcon},
        {"Cross", CrossIcon},
        {"Check", CheckIcon},
        {"Undo", UndoIcon},
        {"Skip", SkipIcon},
        {"Play", PlayIcon},
        {"Sound", [](const Args& a) { SoundIcon(a, true); }},
        {"SoundOn", [](const Args& a) { SoundIcon(a, true); }},
        {"SoundOff", [](const Args& a) { SoundIcon(a, false); }},
        {"Vibration", [](const Args& a) { VibrationIcon(a, true); }},
        {"VibrationOn", [](const Args& a) { VibrationIcon(a, true); }},
        {"VibrationOff", [](const Args& a) { VibrationIcon(a, false); }},
        {"Store", StoreIcon},
        {"Shop", StoreIcon},
        {"Boat", BoatIcon},
        {"Clock", ClockIcon},
        {"RockIcon", RockIcon},
        {"BoatCrash", BoatCrashIcon},
        {"Video", VideoIcon},
        {"Ad", VideoIcon},
        {"Lock", LockIcon},
        {"Settings", SettingsIcon},
        {"Fire", FireIcon},
        {"Sprites/OnFireLoader", OnFireLoaderIcon},
    };
    return table;
}

}  // namespace

bool UISprites::Known(const std::string& sprite) { return Painters().count(sprite) > 0; }

// Decides how a partial radial fill is cut: these sprites become an arc or a pie, the others a
// rounded rectangle cut into wedges.
bool UISprites::IsRound(const std::string& sprite) {
    return sprite == "Circle" || sprite == "CircleButton" || sprite == "Ring" || sprite == "Coin" || sprite == "Glow";
}

bool UISprites::Draw(ShapeBatch& batch, const Palette& palette, const std::string& sprite, const Rect& rect, Color colour,
                     const Style& style) {
    const auto& table = Painters();
    const auto it = table.find(sprite);
    // Checked before the rect and the colour, so a wrong name is reported even while the image is
    // invisible. A known sprite with nothing to show returns true, which keeps the caller from
    // drawing its fallback panel.
    if (it == table.end()) return false;
    if (rect.Empty() || colour.a <= 0.0f) return true;
    it->second(Args{batch, palette, rect, colour, style});
    return true;
}

}  // namespace Platform::Render
