// Anti-aliased vector shapes for SDL_RenderGeometry: triangles with per-vertex colour, where
// every outline gets a one-pixel alpha ramp (half a pixel inside the true edge to half a pixel
// outside), so edges come out smooth on the GPU and the software renderer alike.
//
// Shapes are given in local units under the current transform (PushTransform) and faded by the
// current alpha (PushAlpha). The ramp is built after the transform, in screen pixels, so it stays
// one pixel wide at any zoom. Commands keep their order: textured quads (text, icons) and clip
// changes split the batch into draw calls at Flush.
//
// Sections: state | filled shapes | outlines and strokes | textures | output.
#pragma once

#include <SDL.h>

#include <optional>
#include <span>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Render/Affine2.h"

namespace Platform::Render {

class SoftwareRaster;

class ShapeBatch {
public:
    // Where a software renderer's picture lives, for drawing coloured triangles into it directly
    // (SoftwareRaster); textures without kept pixels still go through the renderer, in order.
    struct SoftwareTarget {
        SoftwareRaster* raster = nullptr;
        SDL_Surface* surface = nullptr;  // the renderer's own target
        SDL_Rect viewport{0, 0, 0, 0};   // the renderer's viewport on it
        // Flush returns with the batch's last shapes still being drawn (the raster's Start):
        // the batch keeps them until Clear, which must wait for the raster.
        bool leaveRunning = false;
    };
    struct ClipRect {
        int x = 0, y = 0, w = 0, h = 0;  // target pixels
        bool operator==(const ClipRect&) const = default;
    };
    struct Stats {
        int triangles = 0;       // built (the software target fills one-colour convex shapes without them)
        int drawCalls = 0;
        int convexFills = 0;     // one-colour convex shapes filled per pixel into a software target
    };

    ShapeBatch();

    // --- State ---------------------------------------------------------------------------
    void PushTransform(const Affine2& local);  // applied inside the current one
    void PopTransform();
    const Affine2& Transform() const { return transforms_.back(); }
    void PushAlpha(float alpha);               // multiplies the current alpha
    void PopAlpha();
    float Alpha() const { return alphas_.back(); }
    // Clip later shapes to a rect of target pixels; none draws everywhere.
    void SetClip(std::optional<ClipRect> clip);

    // --- Filled shapes (convex outlines in any winding) ------------------------------------
    void Polygon(std::span<const Engine::Vector2> points, Engine::Color colour);
    // Shaded from `centreColour` at `centre` to `rimColour` on the outline.
    void PolygonGradient(std::span<const Engine::Vector2> points, Engine::Vector2 centre, Engine::Color centreColour,
                         Engine::Color rimColour);
    // One colour per outline point (for linear gradients across a shape).
    void PolygonColours(std::span<const Engine::Vector2> points, std::span<const Engine::Color> colours);
    // A quad with no edge ramp, for tiles that meet without seams (corners in order).
    void Quad(const Engine::Vector2 (&corners)[4], const Engine::Color (&colours)[4]);
    void Circle(Engine::Vector2 centre, float radius, Engine::Color colour);
    void CircleGradient(Engine::Vector2 centre, float radius, Engine::Color inner, Engine::Color outer);
    void Ellipse(Engine::Vector2 centre, float rx, float ry, Engine::Color colour);
    void EllipseGradient(Engine::Vector2 centre, float rx, float ry, Engine::Color inner, Engine::Color outer);
    // A soft disc that fades to nothing at `radius` (glows, shadows); no hard edge at all.
    void Glow(Engine::Vector2 centre, float radius, Engine::Color colour);
    void RoundedRect(float x, float y, float w, float h, float radius, Engine::Color colour);
    // Vertical gradient: `top` at y, `bottom` at y + h (local y grows down on screen).
    void RoundedRectGradient(float x, float y, float w, float h, float radius, Engine::Color top, Engine::Color bottom);
    void Capsule(Engine::Vector2 a, Engine::Vector2 b, float radius, Engine::Color colour);
    // A slice of a disc from `startRadians` sweeping `sweepRadians` (either sign).
    void Pie(Engine::Vector2 centre, float radius, float startRadians, float sweepRadians, Engine::Color colour);

    // --- Outlines and strokes --------------------------------------------------------------
    void Ring(Engine::Vector2 centre, float radius, float thickness, Engine::Color colour);
    void Arc(Engine::Vector2 centre, float radius, float thickness, float startRadians, float sweepRadians,
             Engine::Color colour);
    // A ribbon through `points` with a width and a colour per point (local units); round caps
    // close the ends when asked.
    // `ramped` false leaves the edges hard: only for faint, soft strokes (caustics) where no
    // one can see the steps, and which then cost a third of the triangles.
    void Stroke(std::span<const Engine::Vector2> points, std::span<const float> widths,
                std::span<const Engine::Color> colours, bool roundCaps, bool ramped = true);
    void Line(Engine::Vector2 a, Engine::Vector2 b, float width, Engine::Color colour, bool roundCaps = true);

    // --- Textures --------------------------------------------------------------------------
    // A textured quad with corners in local units (top-left, top-right, bottom-right,
    // bottom-left), the texture's colour multiplied by `tint`.
    void Texture(SDL_Texture* texture, const Engine::Vector2 (&corners)[4], Engine::Color tint);
    // The whole texture copied into an upright rect of target pixels (no transform): the
    // cheapest way to put down a picture. `opaque` pictures replace what is under them.
    void Blit(SDL_Texture* texture, float x, float y, float w, float h, bool opaque = true,
              Engine::Color tint = Engine::Color::White());

    // --- Output ----------------------------------------------------------------------------
    // Draws everything queued, in order, and empties the batch (state stacks are kept).
    // With `software`, untextured triangles are filled straight into its surface.
    void Flush(SDL_Renderer* renderer, const SoftwareTarget* software = nullptr);
    void Clear();
    // Off leaves one-colour convex shapes to their triangles on a software target as well (to
    // compare the two).
    void SetConvexFills(bool on) { convexFills_ = on; }
    bool ConvexFills() const { return convexFills_; }
    // Totals since the last ResetStats.
    const Stats& GetStats() const { return stats_; }
    void ResetStats() { stats_ = {}; }
    int PendingVertices() const { return static_cast<int>(vertices_.size()); }

    // Segments for a circle of `pixelRadius` on screen: enough that no facet shows.
    static int SegmentsFor(float pixelRadius);

private:
    struct Command {
        SDL_Texture* texture = nullptr;
        std::optional<ClipRect> clip;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
        std::optional<SDL_FRect> blit;  // a plain copy instead of geometry
        bool opaque = false;            // drawn without blending (much cheaper in software)
        SDL_Color tint{255, 255, 255, 255};  // of a blit
        int convex = -1;                     // the ConvexShape these triangles draw, if any
        float minY = 1e30f, maxY = -1e30f;   // the rows its triangles reach (viewport pixels)
    };
    // A one-colour convex shape: its outline moved half a pixel in and out, as vertices
    // first + 2 i (in) and first + 2 i + 1 (out).
    struct ConvexShape {
        int firstVertex = 0;
        int count = 0;
        SDL_Color colour{};
    };

    SDL_Color ToSdl(Engine::Color c) const;  // with the current alpha
    int AddVertex(Engine::Vector2 screen, SDL_Color colour, Engine::Vector2 uv = {0, 0});
    // Triangles of the shape being built wait here, so that its solid parts can be drawn
    // without blending and its edge ramps with it, in two draw calls rather than many.
    void AddTriangle(int i0, int i1, int i2);
    // Starts a shape (committing the one before) that draws with `texture` (null: colours).
    void CurrentCommand(SDL_Texture* texture);
    void CommitShape();
    void Append(const std::vector<int>& triangles, bool opaque, int convex);
    // The core of every filled shape: an outline already in screen pixels, one colour per
    // point, and an optional centre for the fan.
    void EmitConvex(std::span<const Engine::Vector2> screen, std::span<const SDL_Color> rim,
                    std::optional<std::pair<Engine::Vector2, SDL_Color>> centre);
    // A band between two concentric outlines (both in screen pixels), each edge ramped.
    void EmitBand(std::span<const Engine::Vector2> inner, std::span<const Engine::Vector2> outer, SDL_Color colour,
                  bool closed);
    // Points on an ellipse under the current transform; `segments` 0 picks enough for its size.
    std::vector<Engine::Vector2> EllipsePoints(Engine::Vector2 centre, float rx, float ry, float start, float sweep,
                                               bool closedLoop, int segments = 0) const;
    int ArcSegments(float radius, float sweep) const;
    std::vector<Engine::Vector2> RoundedRectPoints(float x, float y, float w, float h, float radius) const;

    std::vector<Affine2> transforms_;
    std::vector<float> alphas_;
    std::optional<ClipRect> clip_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<SDL_Vertex> shifted_;  // vertices moved into a software target's viewport
    std::vector<int> indices_;
    std::vector<Command> commands_;
    SDL_Texture* shapeTexture_ = nullptr;
    std::vector<int> stagedSolid_, stagedBlended_;
    bool convexFills_ = true;
    int stagedConvex_ = -1;  // the staged triangles are this ConvexShape
    float stagedMinY_ = 1e30f, stagedMaxY_ = -1e30f;
    std::vector<ConvexShape> convex_;
    std::vector<SDL_FPoint> convexInner_, convexOuter_;  // one shape's outlines for the raster
    Stats stats_;
};

}  // namespace Platform::Render
