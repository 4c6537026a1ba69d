/*
 * Turns filled shapes, strokes and textured quads into triangles in one shared vertex list, then
 * draws them in the order they were added, through SDL or a software raster. A drawing method maps
 * its points to pixels with the top of the transform stack, scales alpha by the top of the alpha
 * stack and stages triangle indices. Staged indices become commands when the next shape, blit,
 * clip change or flush commits them. Soft edges are geometry: a strip one pixel wide fades from
 * the shape's colour to zero alpha. Flush walks the commands once and runs the raster's queue
 * before the renderer draws, so later things stay on top.
 */
#include "Platform/Render/ShapeBatch.h"

#include <algorithm>
#include <cmath>

#include "Platform/Render/KeptPixels.h"
#include "Platform/Render/SoftwareRaster.h"

namespace Platform::Render {

using Engine::Mathf::TWO_PI;

using Engine::Color;
using Engine::Vector2;

namespace {

// The whole ramp is one pixel wide, so alpha passes through half on the true edge. Bands thinner
// than 2 * HALF_RAMP have no room for a solid middle and are drawn fainter instead.
constexpr float HALF_RAMP = 0.5f;  // pixels each side of a true edge

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
// Positive when b is turned from a towards +y, which is clockwise on a screen whose y runs down.
// EmitConvex sums it to find which way an outline winds.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
// A vector too short to have a direction gives zero instead of a division by nearly nothing.
// Callers test for that zero to notice two directions that cancel out.
Vector2 Normalized(Vector2 v) {
    const float l = v.Length();
    return l > 1e-6f ? v / l : Vector2{0, 0};
}
// Keeps the colour and drops just the alpha. Fading towards transparent black would darken the
// ramp, because colour is interpolated across the triangle too.
SDL_Color Transparent(SDL_Color c) { return {c.r, c.g, c.b, 0}; }
// The share is clamped before it scales the alpha, so the result fits a byte: a share of 0.5 on
// alpha 255 gives 127.5, rounded to 128.
SDL_Color Faded(SDL_Color c, float share) {
    return {c.r, c.g, c.b, static_cast<Uint8>(std::lround(Engine::Mathf::Clamp01(share) * c.a))};
}

// Drops points that sit on top of their predecessor (and a closing duplicate): they have no
// direction and would spoil the edge normals.
template <class Extra>
void DropDuplicates(std::vector<Vector2>& pts, std::vector<Extra>* extra, bool closed) {
    // w is the write position; kept points move down in place. Each point is compared with the
    // last kept one, so a run of tiny steps still yields a point once it has moved far enough. The
    // extra list must be at least as long as the points.
    std::size_t w = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (w > 0 && (pts[i] - pts[w - 1]).Length() < 1e-3f) continue;
        pts[w] = pts[i];
        if (extra) (*extra)[w] = (*extra)[i];
        ++w;
    }
    // A closed outline that repeats its first point at the end would have a last edge of zero
    // length.
    if (closed && w > 1 && (pts[w - 1] - pts[0]).Length() < 1e-3f) --w;
    pts.resize(w);
    if (extra) extra->resize(w);
}

}  // namespace

// One bottom entry on each stack, which the pops leave in place, so back() is valid at any time.
ShapeBatch::ShapeBatch() {
    transforms_.push_back({});
    alphas_.push_back(1.0f);
}

// --- State -----------------------------------------------------------------------------------

void ShapeBatch::PushTransform(const Affine2& local) { transforms_.push_back(transforms_.back() * local); }
// A pop without a matching push is ignored and the bottom transform stays.
void ShapeBatch::PopTransform() {
    if (transforms_.size() > 1) transforms_.pop_back();
}
// Alphas multiply down the stack: 0.5 inside 0.5 draws at 0.25. The clamp means a nested level can
// fade its content further but not brighten it.
void ShapeBatch::PushAlpha(float alpha) { alphas_.push_back(alphas_.back() * Engine::Mathf::Clamp01(alpha)); }
void ShapeBatch::PopAlpha() {
    if (alphas_.size() > 1) alphas_.pop_back();
}
// Staged triangles take their clip when they are committed, so the shape already drawn must be
// committed before the clip changes.
void ShapeBatch::SetClip(std::optional<ClipRect> clip) {
    CommitShape();
    clip_ = clip;
}

int ShapeBatch::SegmentsFor(float pixelRadius) {
    // Written as a negated test so that NaN also lands here; converting NaN to an int below would
    // be undefined.
    if (!(pixelRadius > 0)) return 8;
    // About a quarter pixel of facet depth at any size, with a floor for tiny dots.
    return std::clamp(static_cast<int>(std::sqrt(pixelRadius) * 4.0f), 8, 96);
}

// The alpha stack is applied here, when the colour is converted, so a later push or pop does not
// change vertices that already exist. Channels are clamped first, since values outside 0..1 would
// wrap in a byte.
SDL_Color ShapeBatch::ToSdl(Color c) const {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Engine::Mathf::Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alphas_.back())};
}

// Returns an index rather than a pointer because the vector may move as it grows. Indices hold
// until Clear.
int ShapeBatch::AddVertex(Vector2 screen, SDL_Color colour, Vector2 uv) {
    vertices_.push_back(SDL_Vertex{{screen.x, screen.y}, colour, {uv.x, uv.y}});
    return static_cast<int>(vertices_.size()) - 1;
}

// Sorts the triangle by whether it can be drawn without blending: no texture and full alpha at all
// three corners. The texture test reads shapeTexture_, so CurrentCommand must have been called for
// this shape first.
void ShapeBatch::AddTriangle(int i0, int i1, int i2) {
    const bool opaque = !shapeTexture_ && vertices_[static_cast<std::size_t>(i0)].color.a == 255 &&
                        vertices_[static_cast<std::size_t>(i1)].color.a == 255 && vertices_[static_cast<std::size_t>(i2)].color.a == 255;
    std::vector<int>& staged = opaque ? stagedSolid_ : stagedBlended_;
    // The row range covers solid and blended triangles together, so both commands of a shape carry
    // the range of the whole shape.
    for (int i : {i0, i1, i2}) {
        const float y = vertices_[static_cast<std::size_t>(i)].position.y;
        stagedMinY_ = std::min(stagedMinY_, y);
        stagedMaxY_ = std::max(stagedMaxY_, y);
    }
    staged.push_back(i0);
    staged.push_back(i1);
    staged.push_back(i2);
    ++stats_.triangles;
}

// The command records the size of indices_ as its first index, so it has to be made before the
// triangles are inserted. An empty list adds no command.
void ShapeBatch::Append(const std::vector<int>& triangles, bool opaque, int convex) {
    if (triangles.empty()) return;
    // A command a shape: its rows let a software target's bands skip it. Flush joins
    // neighbours in the same state again where a renderer draws them.
    commands_.push_back({shapeTexture_, clip_, indices_.size(), 0, std::nullopt, opaque});
    Command& added = commands_.back();
    added.convex = convex;
    added.minY = stagedMinY_;
    added.maxY = stagedMaxY_;
    indices_.insert(indices_.end(), triangles.begin(), triangles.end());
    added.indexCount = triangles.size();
}

void ShapeBatch::CommitShape() {
    // The solid inside first, then the ramps around it (they do not overlap).
    Append(stagedSolid_, true, stagedConvex_);
    // Both commands carry the same convex number, by which Flush knows they are one shape and
    // fills it once.
    Append(stagedBlended_, false, stagedConvex_);
    stagedSolid_.clear();
    stagedBlended_.clear();
    stagedConvex_ = -1;
    // An inverted range means empty: the first vertex of the next shape sets both ends.
    stagedMinY_ = 1e30f;
    stagedMaxY_ = -1e30f;
}

// Every shape begins here. The previous shape is committed while shapeTexture_ still holds its own
// texture, and then the texture changes. The commit also resets stagedConvex_, so a shape must set
// that afterwards.
void ShapeBatch::CurrentCommand(SDL_Texture* texture) {
    CommitShape();
    shapeTexture_ = texture;
}

// --- Geometry helpers --------------------------------------------------------------------------

int ShapeBatch::ArcSegments(float radius, float sweep) const {
    // The radius is in local units, and the scale turns it into pixels, so a small circle drawn
    // enlarged still looks round.
    const int full = SegmentsFor(radius * Transform().PixelScale());
    // The part of a full circle's segments that the sweep covers, rounded up. A radius of 25
    // pixels has 20 segments to the circle, so a sweep of one radian takes 20 / 6.28 = 3.18, hence
    // 4. The floor of 2 lets the shortest arc still bend.
    return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * std::fabs(sweep) / TWO_PI)));
}

// A caller that pairs two curves point by point passes the same segment count to both; left to
// itself, each radius would choose its own count and the points would not match.
std::vector<Vector2> ShapeBatch::EllipsePoints(Vector2 centre, float rx, float ry, float start, float sweep, bool closedLoop,
                                               int segments) const {
    const int n = segments > 0 ? segments : ArcSegments(std::max(rx, ry), sweep);
    std::vector<Vector2> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    // A closed loop leaves out the end point, which would repeat the start. An open arc needs both
    // ends, so 4 segments give 5 points.
    const int count = closedLoop ? n : n + 1;
    for (int i = 0; i < count; ++i) {
        const float a = start + sweep * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back(Transform().Apply({centre.x + std::cos(a) * rx, centre.y + std::sin(a) * ry}));
    }
    return pts;
}

std::vector<Vector2> ShapeBatch::RoundedRectPoints(float x, float y, float w, float h, float radius) const {
    // Limited to half the shorter side, beyond which opposite corners would overlap.
    const float r = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    std::vector<Vector2> pts;
    // Corners rounded by less than half a pixel would not show, so four plain points do.
    if (r * Transform().PixelScale() < 0.5f) {
        for (Vector2 p : {Vector2{x, y}, Vector2{x + w, y}, Vector2{x + w, y + h}, Vector2{x, y + h}})
            pts.push_back(Transform().Apply(p));
        return pts;
    }
    const int quarter = std::max(2, SegmentsFor(r * Transform().PixelScale()) / 4);
    // Corners run clockwise on screen from the top right, and the start angles below must keep the
    // same order. Straight sides need no points of their own: they are the gap between one
    // corner's last point and the next one's first. When the radius is half a side those two
    // coincide, and EmitConvex drops one.
    const Vector2 centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    const float starts[4] = {-TWO_PI / 4, 0, TWO_PI / 4, TWO_PI / 2};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= quarter; ++i) {
            const float a = starts[c] + (TWO_PI / 4) * static_cast<float>(i) / static_cast<float>(quarter);
            pts.push_back(Transform().Apply({centres[c].x + std::cos(a) * r, centres[c].y + std::sin(a) * r}));
        }
    }
    return pts;
}

// Fills a convex outline given in pixels, wound either way, with one rim colour per point. Each
// point is split into an inner vertex half a pixel inside the edge and a transparent outer one
// half a pixel outside. With a centre the colour runs from there to the rim; the centre must lie
// inside the outline.
void ShapeBatch::EmitConvex(std::span<const Vector2> screenIn, std::span<const SDL_Color> rimIn,
                            std::optional<std::pair<Vector2, SDL_Color>> centre) {
    std::vector<Vector2> pts(screenIn.begin(), screenIn.end());
    std::vector<SDL_Color> rim(rimIn.begin(), rimIn.end());
    DropDuplicates(pts, &rim, true);
    const std::size_t n = pts.size();
    if (n < 3) return;
    // Twice the signed area. The square (0,0), (1,0), (1,1), (0,1) sums to 2, so its side is +1;
    // the reverse order gives -2. An outline squashed to a line has no inside and draws nothing.
    float area = 0;
    for (std::size_t i = 0; i < n; ++i) area += Cross(pts[i], pts[(i + 1) % n]);
    if (std::fabs(area) < 1e-4f) return;
    const float side = area > 0 ? 1.0f : -1.0f;

    std::vector<Vector2> edgeNormal(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 e = Normalized(pts[(i + 1) % n] - pts[i]);
        // Points outwards whichever way the outline winds. The top edge of that square runs along
        // (1, 0) and gets (0, -1), which is up on screen.
        edgeNormal[i] = Vector2{e.y, -e.x} * side;
    }
    CurrentCommand(nullptr);
    std::vector<int> inner(n), outer(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 prev = edgeNormal[(i + n - 1) % n], next = edgeNormal[i];
        Vector2 v = Normalized(prev + next);
        // Neighbouring edges that double back have opposite normals and cancel, so one edge's
        // normal is used alone.
        if (v.x == 0 && v.y == 0) v = next;
        // Dividing by the cosine between the corner's direction and the edge normal keeps the ramp
        // half a pixel from both edges. A right angle gives 1 / 0.707, so the corner moves half a
        // pixel along each axis. The floor of 0.35 stops a sharp tip from shooting out more than
        // about 2.9 times.
        const Vector2 miter = v / std::max(Dot(v, next), 0.35f);
        // Inner and outer vertices must alternate with nothing between them: Flush finds point k
        // of a convex shape at the first vertex plus 2k, and its outer partner right after.
        inner[i] = AddVertex(pts[i] - miter * HALF_RAMP, rim[i]);
        outer[i] = AddVertex(pts[i] + miter * HALF_RAMP, Transparent(rim[i]));
    }
    // One colour and no centre: a software target can fill it per pixel (the triangles stay
    // for every other renderer).
    const bool oneColour = std::all_of(rim.begin(), rim.end(), [&](SDL_Color c) {
        return c.r == rim[0].r && c.g == rim[0].g && c.b == rim[0].b && c.a == rim[0].a;
    });
    // Set after CurrentCommand, which resets stagedConvex_. A gradient is left out because the
    // fill takes a single colour for the whole shape.
    if (convexFills_ && !centre && oneColour) {
        stagedConvex_ = static_cast<int>(convex_.size());
        convex_.push_back({inner[0], static_cast<int>(n), rim[0]});
    }
    if (centre) {
        const int c = AddVertex(centre->first, centre->second);
        for (std::size_t i = 0; i < n; ++i) AddTriangle(c, inner[i], inner[(i + 1) % n]);
    } else {
        // Slices from the top down: the software rasteriser walks each triangle's bounding
        // box, so a fan of long thin triangles would cost many times the shape's area.
        std::size_t top = 0;
        for (std::size_t k = 1; k < n; ++k) {
            if (pts[k].y < pts[top].y) top = k;
        }
        // i and j walk down the two sides from the topmost point, and the side whose next point is
        // higher moves first. The first triangle and n - 3 steps make n - 2 triangles, so a
        // hexagon takes 4.
        std::size_t i = (top + 1) % n, j = (top + n - 1) % n;
        AddTriangle(inner[top], inner[i], inner[j]);
        for (std::size_t step = 3; step < n; ++step) {
            const std::size_t ni = (i + 1) % n, pj = (j + n - 1) % n;
            if (pts[ni].y <= pts[pj].y) {
                AddTriangle(inner[i], inner[ni], inner[j]);
                i = ni;
            } else {
                AddTriangle(inner[j], inner[pj], inner[i]);
                j = pj;
            }
        }
    }
    // Two triangles per edge for the ramp. They reuse the inner vertices of the fill, so no crack
    // can open between the two.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        AddTriangle(inner[i], outer[i], outer[j]);
        AddTriangle(inner[i], outer[j], inner[j]);
    }
}

// Fills between two lines whose points pair up by index; if one is longer, its extra points are
// ignored. Ring and Arc build both lines with the same segment count for this.
void ShapeBatch::EmitBand(std::span<const Vector2> innerLine, std::span<const Vector2> outerLine, SDL_Color colour,
                          bool closed) {
    const std::size_t n = std::min(innerLine.size(), outerLine.size());
    if (n < 2) return;
    CurrentCommand(nullptr);
    // Four rails per point: ramp in, solid, solid, ramp out.
    std::vector<int> rails(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = innerLine[i], b = outerLine[i];
        const float thickness = (b - a).Length();
        const Vector2 d = Normalized(b - a);
        if (thickness < 2 * HALF_RAMP) {
            // Thinner than the ramp: one faint line of the right weight.
            const Vector2 mid = (a + b) * 0.5f;
            // A band 0.25 pixels thick with alpha 200 is drawn at alpha 50 in its middle. Where
            // the two lines meet, the thickness is zero and so is the alpha.
            const SDL_Color c = Faded(colour, thickness / (2 * HALF_RAMP));
            rails[i * 4 + 0] = AddVertex(mid - d * HALF_RAMP, Transparent(c));
            rails[i * 4 + 1] = AddVertex(mid, c);
            // One vertex serves as both solid rails, as there is no solid part here.
            rails[i * 4 + 2] = rails[i * 4 + 1];
            rails[i * 4 + 3] = AddVertex(mid + d * HALF_RAMP, Transparent(c));
        } else {
            rails[i * 4 + 0] = AddVertex(a - d * HALF_RAMP, Transparent(colour));
            rails[i * 4 + 1] = AddVertex(a + d * HALF_RAMP, colour);
            rails[i * 4 + 2] = AddVertex(b - d * HALF_RAMP, colour);
            rails[i * 4 + 3] = AddVertex(b + d * HALF_RAMP, Transparent(colour));
        }
    }
    // A closed band also joins the last point to the first; an open one stops short and its ends
    // are not ramped.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        for (int r = 0; r < 3; ++r) {
            const int a0 = rails[i * 4 + r], a1 = rails[i * 4 + r + 1];
            const int b0 = rails[j * 4 + r], b1 = rails[j * 4 + r + 1];
            // Skips the solid strip where both ends are thin. If just one end is thin the strip is
            // a triangle and must still be drawn.
            if (a0 == a1 && b0 == b1) continue;
            AddTriangle(a0, a1, b1);
            AddTriangle(a0, b1, b0);
        }
    }
}

// --- Filled shapes -----------------------------------------------------------------------------

void ShapeBatch::Polygon(std::span<const Vector2> points, Color colour) {
    // Points go to pixels before the outline is built, because EmitConvex measures its ramp in
    // pixels. The polygon must be convex.
    std::vector<Vector2> screen;
    screen.reserve(points.size());
    for (Vector2 p : points) screen.push_back(Transform().Apply(p));
    const std::vector<SDL_Color> rim(screen.size(), ToSdl(colour));
    EmitConvex(screen, rim, std::nullopt);
}

// The whole rim has one colour, and the fan built by EmitConvex blends it evenly towards the
// centre.
void ShapeBatch::PolygonGradient(std::span<const Vector2> points, Vector2 centre, Color centreColour, Color rimColour) {
    std::vector<Vector2> screen;
    screen.reserve(points.size());
    for (Vector2 p : points) screen.push_back(Transform().Apply(p));
    const std::vector<SDL_Color> rim(screen.size(), ToSdl(rimColour));
    EmitConvex(screen, rim, std::make_pair(Transform().Apply(centre), ToSdl(centreColour)));
}

void ShapeBatch::PolygonColours(std::span<const Vector2> points, std::span<const Color> colours) {
    std::vector<Vector2> screen;
    std::vector<SDL_Color> rim;
    // Points without a colour, or colours without a point, are dropped.
    for (std::size_t i = 0; i < points.size() && i < colours.size(); ++i) {
        screen.push_back(Transform().Apply(points[i]));
        rim.push_back(ToSdl(colours[i]));
    }
    EmitConvex(screen, rim, std::nullopt);
}

// The one filled shape here with neither a ramp nor a fade at its border, so quads laid edge to
// edge meet without a faint seam. Corners go round in order. The split runs from corner 0 to
// corner 2, and four different colours blend along that diagonal.
void ShapeBatch::Quad(const Vector2 (&corners)[4], const Color (&colours)[4]) {
    CurrentCommand(nullptr);
    int idx[4];
    for (int i = 0; i < 4; ++i) idx[i] = AddVertex(Transform().Apply(corners[i]), ToSdl(colours[i]));
    AddTriangle(idx[0], idx[1], idx[2]);
    AddTriangle(idx[0], idx[2], idx[3]);
}

void ShapeBatch::Circle(Vector2 centre, float radius, Color colour) { Ellipse(centre, radius, radius, colour); }

void ShapeBatch::CircleGradient(Vector2 centre, float radius, Color inner, Color outer) {
    EllipseGradient(centre, radius, radius, inner, outer);
}

void ShapeBatch::Ellipse(Vector2 centre, float rx, float ry, Color colour) {
    // The negated tests turn away NaN as well as zero and negative radii.
    if (!(rx > 0) || !(ry > 0)) return;
    const auto pts = EllipsePoints(centre, rx, ry, 0, TWO_PI, true);
    const std::vector<SDL_Color> rim(pts.size(), ToSdl(colour));
    EmitConvex(pts, rim, std::nullopt);
}

void ShapeBatch::EllipseGradient(Vector2 centre, float rx, float ry, Color inner, Color outer) {
    if (!(rx > 0) || !(ry > 0)) return;
    const auto pts = EllipsePoints(centre, rx, ry, 0, TWO_PI, true);
    const std::vector<SDL_Color> rim(pts.size(), ToSdl(outer));
    EmitConvex(pts, rim, std::make_pair(Transform().Apply(centre), ToSdl(inner)));
}

void ShapeBatch::Glow(Vector2 centre, float radius, Color colour) {
    if (!(radius > 0)) return;
    // Bands of falling light around a small core; bands keep every triangle thin, which the
    // software rasteriser needs for large glows.
    constexpr int BANDS = 4;
    // Taken from the full radius and used for every ring, so that the rings have equally many
    // points and can be joined index by index.
    const int segments = ArcSegments(radius, TWO_PI);
    const SDL_Color solid = ToSdl(colour);
    CurrentCommand(nullptr);
    std::vector<int> previous;
    const int c = AddVertex(Transform().Apply(centre), solid);
    for (int band = 1; band <= BANDS; ++band) {
        const float share = static_cast<float>(band) / BANDS;
        const float fall = 1.0f - share;
        // A smooth fall rather than a straight one: with full alpha the four rings get 215, 128,
        // 40 and 0. The last is fully transparent, so the glow needs no ramp.
        const SDL_Color ringColour = Faded(solid, fall * fall * (3.0f - 2.0f * fall));
        const auto pts = EllipsePoints(centre, radius * share, radius * share, 0, TWO_PI, true, segments);
        std::vector<int> ring(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) ring[i] = AddVertex(pts[i], ringColour);
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            // The first band has no ring inside it and is a fan from the centre; the later ones
            // are strips.
            if (previous.empty()) {
                AddTriangle(c, ring[i], ring[j]);
            } else {
                AddTriangle(previous[i], ring[i], ring[j]);
                AddTriangle(previous[i], ring[j], previous[j]);
            }
        }
        previous = std::move(ring);
    }
}

void ShapeBatch::RoundedRect(float x, float y, float w, float h, float radius, Color colour) {
    if (!(w > 0) || !(h > 0)) return;
    const auto pts = RoundedRectPoints(x, y, w, h, radius);
    const std::vector<SDL_Color> rim(pts.size(), ToSdl(colour));
    EmitConvex(pts, rim, std::nullopt);
}

void ShapeBatch::RoundedRectGradient(float x, float y, float w, float h, float radius, Color top, Color bottom) {
    if (!(w > 0) || !(h > 0)) return;
    // Built in local units so the gradient follows the local y axis.
    const float r = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    std::vector<Vector2> local;
    // Unlike RoundedRectPoints this makes arcs even for a radius of zero. The points of a corner
    // then coincide, and EmitConvex reduces them to one.
    const int quarter = std::max(2, SegmentsFor(r * Transform().PixelScale()) / 4);
    const Vector2 centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    const float starts[4] = {-TWO_PI / 4, 0, TWO_PI / 4, TWO_PI / 2};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= quarter; ++i) {
            const float a = starts[c] + (TWO_PI / 4) * static_cast<float>(i) / static_cast<float>(quarter);
            local.push_back({centres[c].x + std::cos(a) * r, centres[c].y + std::sin(a) * r});
        }
    }
    std::vector<Color> colours;
    colours.reserve(local.size());
    // 0 at the top edge and 1 at the bottom: with y = 10 and h = 40, a point at 20 takes a quarter
    // of the way to the bottom colour.
    for (Vector2 p : local) colours.push_back(Color::Lerp(top, bottom, (p.y - y) / h));
    // The points are still local here, since PolygonColours applies the transform; applying it
    // above as well would move them twice.
    PolygonColours(local, colours);
}

void ShapeBatch::Capsule(Vector2 a, Vector2 b, float radius, Color colour) {
    if (!(radius > 0)) return;
    // The outline is a half circle round b facing away from a, then one round a facing away from
    // b; the long sides are the gaps between them. If a and b coincide, the angle is 0 and the
    // halves form a circle, whose doubled joints EmitConvex drops.
    const Vector2 d = b - a;
    const float angle = (d.Length() > 1e-6f) ? std::atan2(d.y, d.x) : 0.0f;
    auto half = EllipsePoints(b, radius, radius, angle - TWO_PI / 4, TWO_PI / 2, false);
    auto other = EllipsePoints(a, radius, radius, angle + TWO_PI / 4, TWO_PI / 2, false);
    half.insert(half.end(), other.begin(), other.end());
    const std::vector<SDL_Color> rim(half.size(), ToSdl(colour));
    EmitConvex(half, rim, std::nullopt);
}

void ShapeBatch::Pie(Vector2 centre, float radius, float startRadians, float sweepRadians, Color colour) {
    if (!(radius > 0) || sweepRadians == 0) return;
    // A full turn is drawn as a circle, which closes on itself and is ramped all the way round.
    if (std::fabs(sweepRadians) >= TWO_PI - 1e-4f) {
        Circle(centre, radius, colour);
        return;
    }
    // A fan from the centre; only the round edge is ramped, so a pie that grows (a radial fill)
    // never shows a seam along its straight edges.
    const float scale = Transform().PixelScale();
    // Half a pixel expressed in local units, because EllipsePoints applies the transform
    // afterwards: at a scale of 2 it is 0.25.
    const float inset = scale > 0 ? HALF_RAMP / scale : 0;
    // Both arcs share this count, so their points pair up. A negative sweep works too: the count
    // uses its size, and the points run the other way.
    const int n0 = ArcSegments(radius, sweepRadians);
    const auto innerPts = EllipsePoints(centre, std::max(radius - inset, 0.0f), std::max(radius - inset, 0.0f),
                                        startRadians, sweepRadians, false, n0);
    const auto outerPts = EllipsePoints(centre, radius + inset, radius + inset, startRadians, sweepRadians, false, n0);
    const SDL_Color solid = ToSdl(colour);
    CurrentCommand(nullptr);
    const int c = AddVertex(Transform().Apply(centre), solid);
    const std::size_t n = innerPts.size();
    std::vector<int> in(n), out(n);
    for (std::size_t i = 0; i < n; ++i) {
        in[i] = AddVertex(innerPts[i], solid);
        out[i] = AddVertex(outerPts[i], Transparent(solid));
    }
    // Each step adds a slice from the centre and the two ramp triangles outside it.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        AddTriangle(c, in[i], in[i + 1]);
        AddTriangle(in[i], out[i], out[i + 1]);
        AddTriangle(in[i], out[i + 1], in[i + 1]);
    }
}

// --- Outlines and strokes ------------------------------------------------------------------------

void ShapeBatch::Ring(Vector2 centre, float radius, float thickness, Color colour) {
    if (!(thickness > 0) || !(radius > 0)) return;
    // A radius of 10 with thickness 4 covers 8 to 12. The inner radius stops at zero when the ring
    // is thicker than its diameter.
    const float ri = std::max(radius - thickness * 0.5f, 0.0f), ro = radius + thickness * 0.5f;
    // Counted for the outer circle, which needs the most segments, and given to both so that
    // EmitBand can pair their points.
    const int n0 = ArcSegments(ro, TWO_PI);
    const auto inner = EllipsePoints(centre, ri, ri, 0, TWO_PI, true, n0);
    const auto outer = EllipsePoints(centre, ro, ro, 0, TWO_PI, true, n0);
    EmitBand(inner, outer, ToSdl(colour), true);
}

void ShapeBatch::Arc(Vector2 centre, float radius, float thickness, float startRadians, float sweepRadians,
                     Color colour) {
    if (!(thickness > 0) || !(radius > 0) || sweepRadians == 0) return;
    // An open band would leave two unjoined ends touching each other, so a full turn is drawn as a
    // ring.
    if (std::fabs(sweepRadians) >= TWO_PI - 1e-4f) {
        Ring(centre, radius, thickness, colour);
        return;
    }
    const float ri = std::max(radius - thickness * 0.5f, 0.0f), ro = radius + thickness * 0.5f;
    const int n0 = ArcSegments(ro, sweepRadians);
    const auto inner = EllipsePoints(centre, ri, ri, startRadians, sweepRadians, false, n0);
    const auto outer = EllipsePoints(centre, ro, ro, startRadians, sweepRadians, false, n0);
    EmitBand(inner, outer, ToSdl(colour), false);
}

// Draws a line of varying width and colour through the points. The shortest of the three lists
// decides how many are used, and fewer than two distinct points draw nothing.
void ShapeBatch::Stroke(std::span<const Vector2> points, std::span<const float> widths, std::span<const Color> colours,
                        bool roundCaps, bool ramped) {
    const std::size_t count = std::min({points.size(), widths.size(), colours.size()});
    if (count < 2) return;
    const float scale = Transform().PixelScale();
    struct P {
        float width;
        SDL_Color colour;
    };
    std::vector<Vector2> pts;
    std::vector<P> extra;
    for (std::size_t i = 0; i < count; ++i) {
        pts.push_back(Transform().Apply(points[i]));
        // Widths are scaled to pixels along with the points. A negative width counts as zero,
        // which would otherwise swap the left and right edges.
        extra.push_back({std::max(widths[i] * scale, 0.0f), ToSdl(colours[i])});
    }
    // Of points that coincide, the first keeps its width and colour.
    DropDuplicates(pts, &extra, false);
    const std::size_t n = pts.size();
    if (n < 2) return;

    std::vector<Vector2> segDir(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) segDir[i] = Normalized(pts[i + 1] - pts[i]);
    std::vector<Vector2> left(n), right(n), normals(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vector2 t;
        float miter = 1.0f;
        if (i == 0) {
            t = segDir[0];
        } else if (i == n - 1) {
            t = segDir[n - 2];
        } else {
            // At a bend the edge follows the average of the two directions. A line that folds
            // straight back has no average, so the outgoing direction stands in.
            t = Normalized(segDir[i - 1] + segDir[i]);
            if (t.x == 0 && t.y == 0) t = segDir[i];
            const Vector2 segN{-segDir[i].y, segDir[i].x};
            // Widens the joint so the segments keep their width through the bend: a right angle
            // gives 1 / 0.707 = 1.41. The floor of 0.5 caps it at twice the width, so sharp turns
            // do not grow spikes.
            miter = 1.0f / std::max(Dot(Vector2{-t.y, t.x}, segN), 0.5f);
        }
        normals[i] = {-t.y, t.x};
        const float half = extra[i].width * 0.5f * miter;
        left[i] = pts[i] + normals[i] * half;
        right[i] = pts[i] - normals[i] * half;
    }
    // The band, with one colour per point.
    CurrentCommand(nullptr);
    std::vector<int> rails(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        // From right to left, the way the normal points, so the rails run in the same order as in
        // EmitBand.
        const Vector2 a = right[i], b = left[i];
        const float thickness = (b - a).Length();
        // The normal is used rather than b - a, which has no direction where the width is zero.
        const Vector2 d = normals[i];
        const SDL_Color colour = extra[i].colour;
        if (thickness < 2 * HALF_RAMP) {
            const SDL_Color c = Faded(colour, thickness / (2 * HALF_RAMP));
            rails[i * 4 + 0] = AddVertex(pts[i] - d * HALF_RAMP, Transparent(c));
            rails[i * 4 + 1] = AddVertex(pts[i], c);
            rails[i * 4 + 2] = rails[i * 4 + 1];
            rails[i * 4 + 3] = AddVertex(pts[i] + d * HALF_RAMP, Transparent(c));
        } else if (!ramped) {
            // Doubling the rails collapses both ramp strips, and the loop below skips them between
            // two such points. That leaves a hard edge.
            rails[i * 4 + 0] = rails[i * 4 + 1] = AddVertex(a, colour);
            rails[i * 4 + 2] = rails[i * 4 + 3] = AddVertex(b, colour);
        } else {
            rails[i * 4 + 0] = AddVertex(a - d * HALF_RAMP, Transparent(colour));
            rails[i * 4 + 1] = AddVertex(a + d * HALF_RAMP, colour);
            rails[i * 4 + 2] = AddVertex(b - d * HALF_RAMP, colour);
            rails[i * 4 + 3] = AddVertex(b + d * HALF_RAMP, Transparent(colour));
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (int r = 0; r < 3; ++r) {
            const int a0 = rails[i * 4 + r], a1 = rails[i * 4 + r + 1];
            const int b0 = rails[(i + 1) * 4 + r], b1 = rails[(i + 1) * 4 + r + 1];
            if (a0 == a1 && b0 == b1) continue;
            AddTriangle(a0, a1, b1);
            AddTriangle(a0, b1, b0);
        }
    }
    // The caps continue the band's ramp, which an unramped stroke does not have.
    if (!roundCaps || !ramped) return;
    // Half discs that continue the band's solid and ramp rails, so the join has no seam.
    auto cap = [&](std::size_t i, Vector2 outward, int solidRight, int solidLeft) {
        const float r = extra[i].width * 0.5f;
        // Too thin to have a solid core, so the end stays flat.
        if (r < HALF_RAMP) return;
        const SDL_Color colour = extra[i].colour;
        const Vector2 nrm = normals[i];
        const int segments = std::max(4, SegmentsFor(r) / 2);
        const int c = AddVertex(pts[i], colour);
        // prevOut is set at the end of the first pass and read from the second on, so the -1 is
        // not used as an index.
        int prevIn = solidRight, prevOut = -1;
        for (int k = 0; k <= segments; ++k) {
            const float a = TWO_PI / 2 * static_cast<float>(k) / static_cast<float>(segments);
            // From the right edge (-normal) through the outward direction to the left edge.
            const Vector2 dir = nrm * -std::cos(a) + outward * std::sin(a);
            // The first and last inner points are the band's own vertices, so cap and band share
            // an edge exactly.
            const int in = k == 0 ? solidRight : (k == segments ? solidLeft : AddVertex(pts[i] + dir * (r - HALF_RAMP), colour));
            const int out = AddVertex(pts[i] + dir * (r + HALF_RAMP), Transparent(colour));
            if (k > 0) {
                AddTriangle(c, prevIn, in);
                AddTriangle(prevIn, prevOut, out);
                AddTriangle(prevIn, out, in);
            }
            prevIn = in;
            prevOut = out;
        }
    };
    // The first cap faces against the first segment, the last one along the final segment. Rails 1
    // and 2 are the right and left solid edges at that point.
    cap(0, segDir[0] * -1.0f, rails[1], rails[2]);
    cap(n - 1, segDir[n - 2], rails[(n - 1) * 4 + 1], rails[(n - 1) * 4 + 2]);
}

// A stroke of two points with the same width and colour. If a and b coincide one of them is
// dropped and nothing is drawn, round caps or not.
void ShapeBatch::Line(Vector2 a, Vector2 b, float width, Color colour, bool roundCaps) {
    const Vector2 pts[2] = {a, b};
    const float widths[2] = {width, width};
    const Color colours[2] = {colour, colour};
    Stroke(pts, widths, colours, roundCaps);
}

// --- Textures --------------------------------------------------------------------------------------

void ShapeBatch::Texture(SDL_Texture* texture, const Vector2 (&corners)[4], Color tint) {
    if (!texture) return;
    Vector2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = Transform().Apply(corners[i]);
    // A thousandth of a pixel of slack, since rounding in the transform can leave a straight edge
    // slightly off.
    const auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // Corners are top left, top right, bottom right, bottom left. Width and height must come out
    // positive, so a mirrored picture goes the triangle way below, where the texture coordinates
    // carry the flip. The tint is passed on unconverted because Blit applies the alpha stack
    // itself.
    if (same(screen[0].y, screen[1].y) && same(screen[1].x, screen[2].x) && same(screen[2].y, screen[3].y) &&
        same(screen[3].x, screen[0].x) && screen[1].x > screen[0].x && screen[3].y > screen[0].y) {
        // Upright (text, icons): a plain copy, which the software renderer does far faster.
        Blit(texture, screen[0].x, screen[0].y, screen[1].x - screen[0].x, screen[3].y - screen[0].y, false, tint);
        return;
    }
    // Must come before the triangles are added: with a texture set, AddTriangle stages them as
    // blended even when the tint is opaque.
    CurrentCommand(texture);
    const SDL_Color c = ToSdl(tint);
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int idx[4];
    for (int i = 0; i < 4; ++i) idx[i] = AddVertex(Transform().Apply(corners[i]), c, uv[i]);
    AddTriangle(idx[0], idx[1], idx[2]);
    AddTriangle(idx[0], idx[2], idx[3]);
}

// The position is already in pixels and the transform is not applied, but the alpha stack is. The
// texture is just stored here and used in Flush, so it has to live until then.
void ShapeBatch::Blit(SDL_Texture* texture, float x, float y, float w, float h, bool opaque, Color tint) {
    if (!texture || !(w > 0) || !(h > 0)) return;
    // Commits the shape drawn before, so that it stays beneath the picture.
    CommitShape();
    commands_.push_back({texture, clip_, indices_.size(), 0, SDL_FRect{x, y, w, h}, opaque, ToSdl(tint)});
}

// --- Output ----------------------------------------------------------------------------------------

void ShapeBatch::Flush(SDL_Renderer* renderer, const SoftwareTarget* software) {
    CommitShape();
    // Without a raster, or with a surface it does not support, everything goes to the renderer.
    if (software && (!software->raster || !SoftwareRaster::Supports(software->surface))) software = nullptr;
    if (renderer && !commands_.empty()) {
        // The clip last set on the renderer; empty means none, which is what the first comparison
        // assumes.
        std::optional<ClipRect> applied;
        bool queued = true;  // the renderer may hold commands not yet on the surface (the clear)
        // The raster works in target pixels; the batch's are the viewport's.
        const SDL_Vertex* targetVertices = vertices_.data();
        // The shift is made on a copy because SDL adds the viewport offset itself to what it draws
        // from vertices_; shifting those would move the renderer's shapes twice.
        if (software && (software->viewport.x != 0 || software->viewport.y != 0)) {
            shifted_.assign(vertices_.begin(), vertices_.end());
            for (SDL_Vertex& v : shifted_) {
                v.position.x += static_cast<float>(software->viewport.x);
                v.position.y += static_cast<float>(software->viewport.y);
            }
            targetVertices = shifted_.data();
        }
        // Plain triangles the raster can take: no picture, no texture, and not a convex shape,
        // which has its own path.
        const auto direct = [&](const Command& c) { return software && !c.blit && !c.texture && c.convex < 0; };
        // Shapes for the software target are queued and drawn together (split across the
        // raster's threads); whatever the renderer draws next must go over them, so the queue
        // runs before every texture.
        // A command about to go to the raster: what the renderer queued must be on the surface
        // before the raster's pixels go over it. False when its clip leaves nothing.
        const auto forRaster = [&](const Command& cmd, SDL_Rect& clip) {
            // One flush is enough for a run of raster commands; the flag is raised again whenever
            // the renderer gets something to draw.
            if (queued) SDL_RenderFlush(renderer);
            queued = false;
            const SDL_Rect& vp = software->viewport;
            clip = vp;
            if (!cmd.clip) return true;
            // Clips are relative to the viewport and the raster is not: with the viewport at x =
            // 100, a clip at 20 starts at 120.
            const SDL_Rect local{vp.x + cmd.clip->x, vp.y + cmd.clip->y, cmd.clip->w, cmd.clip->h};
            return SDL_IntersectRect(&vp, &local, &clip) == SDL_TRUE;
        };
        int drawnConvex = -1;
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            const Command& cmd = commands_[i];
            if (cmd.indexCount == 0 && !cmd.blit) continue;
            if (software && cmd.convex >= 0) {
                // A shape's solid and ramp commands: filled once, per pixel.
                if (cmd.convex == drawnConvex) continue;
                // Noted before the clip test, so a shape that is clipped away is skipped for its
                // ramp command too.
                drawnConvex = cmd.convex;
                SDL_Rect clip;
                if (!forRaster(cmd, clip)) continue;
                const ConvexShape& shape = convex_[static_cast<std::size_t>(cmd.convex)];
                convexInner_.resize(static_cast<std::size_t>(shape.count));
                convexOuter_.resize(static_cast<std::size_t>(shape.count));
                // Undoes the alternating layout made by EmitConvex: with a first vertex of 40,
                // point 3 has its inner position at 46 and its outer at 47.
                for (int k = 0; k < shape.count; ++k) {
                    convexInner_[static_cast<std::size_t>(k)] = targetVertices[shape.firstVertex + 2 * k].position;
                    convexOuter_[static_cast<std::size_t>(k)] = targetVertices[shape.firstVertex + 2 * k + 1].position;
                }
                software->raster->QueueConvex(software->surface, convexInner_.data(), convexOuter_.data(), convexOuter_.size(),
                                              shape.colour, clip);
                ++stats_.convexFills;
                ++stats_.drawCalls;
                continue;
            }
            if (direct(cmd)) {
                // Solid runs are blended too: blending an opaque pixel gives the pixel, and the
                // raster fills uniform opaque spans plainly.
                SDL_Rect clip;
                if (!forRaster(cmd, clip)) continue;
                // The row range was recorded before the viewport shift, so the offset is added
                // here to match the shifted vertices.
                const auto top = static_cast<float>(software->viewport.y);
                software->raster->QueueTriangles(software->surface, targetVertices, indices_.data() + cmd.firstIndex, cmd.indexCount,
                                                 true, clip, cmd.minY + top, cmd.maxY + top);
                ++stats_.drawCalls;
                continue;
            }
            if (software && cmd.blit) {
                // A picture whose pixels are kept, copied one to one: the raster draws it in
                // its bands, in order, and the shapes around it stay in one run.
                const SDL_Surface* pixels = KeptPixels::Of(cmd.texture);
                const SDL_FRect& r = *cmd.blit;
                // An opaque picture goes to the raster only with a plain white tint; with another
                // tint, or when its size on screen differs from its pixels, it falls through to
                // the renderer.
                const bool white = cmd.tint.r == 255 && cmd.tint.g == 255 && cmd.tint.b == 255 && cmd.tint.a == 255;
                if (pixels && std::fabs(r.w - static_cast<float>(pixels->w)) < 0.01f && std::fabs(r.h - static_cast<float>(pixels->h)) < 0.01f &&
                    (!cmd.opaque || white)) {
                    SDL_Rect clip;
                    if (!forRaster(cmd, clip)) continue;
                    // Placed as the renderer places a copy: the position cut to whole pixels.
                    const SDL_Rect& vp = software->viewport;
                    // The viewport is added before the fraction is cut: 10 + 2.7 lands on 12.
                    software->raster->QueueImage(software->surface, pixels, static_cast<int>(static_cast<float>(vp.x) + r.x),
                                                 static_cast<int>(static_cast<float>(vp.y) + r.y), !cmd.opaque, cmd.tint, clip);
                    ++stats_.drawCalls;
                    continue;
                }
            }
            // The renderer is about to draw, so everything queued so far must reach the surface
            // first or it would end up on top.
            if (software) software->raster->Run();
            queued = true;
            if (cmd.clip != applied) {
                if (cmd.clip) {
                    const SDL_Rect r{cmd.clip->x, cmd.clip->y, cmd.clip->w, cmd.clip->h};
                    SDL_RenderSetClipRect(renderer, &r);
                } else {
                    SDL_RenderSetClipRect(renderer, nullptr);
                }
                applied = cmd.clip;
            }
            if (cmd.blit) {
                // SDL keeps these settings on the texture, and the same texture may appear in
                // several commands with other tints, so they are set for each copy.
                SDL_SetTextureBlendMode(cmd.texture, cmd.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(cmd.texture, cmd.tint.r, cmd.tint.g, cmd.tint.b);
                SDL_SetTextureAlphaMod(cmd.texture, cmd.tint.a);
                SDL_RenderCopyF(renderer, cmd.texture, nullptr, &*cmd.blit);
                ++stats_.drawCalls;
                continue;
            }
            if (cmd.texture) {
                // The tint is already in the vertex colours. A tint left on the texture by an
                // earlier blit would be multiplied in again.
                SDL_SetTextureBlendMode(cmd.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(cmd.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(cmd.texture, 255);
            }
            // Convex shapes keep commands of their own for a software target; here neighbours
            // in the same state go as one call again.
            std::size_t count = cmd.indexCount;
            // Joins commands whose state matches and whose indices follow on directly: after a
            // first index of 0 and a count of 6, the next must start at 6. Moving i along keeps
            // the outer loop from drawing them again. Solid and blended commands differ in opaque
            // and stay apart.
            while (i + 1 < commands_.size() && !commands_[i + 1].blit && commands_[i + 1].texture == cmd.texture &&
                   commands_[i + 1].clip == cmd.clip && commands_[i + 1].opaque == cmd.opaque &&
                   commands_[i + 1].firstIndex == cmd.firstIndex + count && !(software && commands_[i + 1].convex >= 0)) {
                count += commands_[++i].indexCount;
            }
            // SDL uses this mode for geometry without a texture; textured geometry takes the
            // texture's own mode, set above. Opaque triangles skip the blending.
            SDL_SetRenderDrawBlendMode(renderer, cmd.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer, cmd.texture, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data() + cmd.firstIndex, static_cast<int>(count));
            ++stats_.drawCalls;
        }
        // Start lets the last queued shapes be drawn after this returns, while Run is used when
        // they must be finished here.
        if (software && software->leaveRunning) {
            software->raster->Start();
        } else if (software) {
            software->raster->Run();
        }
        // Leaves the renderer without a clip and with blending on, so the next user does not
        // inherit the last command's state.
        if (applied) SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    // Everything but the commands is kept, so Clear has to follow once the raster is done; until
    // then new shapes are added behind the old vertices.
    if (software && software->leaveRunning) {
        commands_.clear();  // the vertices and indices stay for the raster
        return;
    }
    Clear();
}

// Forgets the shapes but leaves the transform and alpha stacks, the clip and the statistics as
// they are. The vectors keep their memory, so the next batch can refill them without allocating
// afresh. The raster must no longer be reading them.
void ShapeBatch::Clear() {
    vertices_.clear();
    shifted_.clear();
    indices_.clear();
    commands_.clear();
    stagedSolid_.clear();
    stagedBlended_.clear();
    stagedConvex_ = -1;
    stagedMinY_ = 1e30f;
    stagedMaxY_ = -1e30f;
    convex_.clear();
    shapeTexture_ = nullptr;
}

}  // namespace Platform::Render
