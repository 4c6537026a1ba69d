// Fills the batch's coloured triangles straight into a 32-bit surface, for the software
// renderer. SDL's own path gives every blended triangle a scratch surface of its bounding box and
// a blit, which made a busy frame cost 10-20 ms; here a triangle is a run of spans with the
// colour stepped along each span, blended in place.
//
// Rules kept from the GPU path, so both look the same: pixel centres are sampled, the top-left
// fill rule lets triangles that share an edge cover each pixel once (the one-pixel edge ramps
// of ShapeBatch rely on it: a pixel blended twice would show as a seam), colours are
// interpolated per vertex, blending is "source over" with the destination's alpha kept as
// SDL keeps it (a' = a_src + a_dst (1 - a_src)).
//
// A frame's shapes are queued and drawn together, split into bands of rows that the worker
// threads and the caller take in turn: every band draws the queued shapes in their order,
// clipped to its rows, and every pixel is worked out from the shape alone (never stepped from
// where the band starts), so the picture does not depend on the split. Textures still go
// through the renderer: the caller runs the queue before each one.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace Platform::Render {

class SoftwareRaster {
public:
    // `threads` 0 picks from the machine (at most 8: the frame is small), 1 draws on the
    // caller's thread alone.
    explicit SoftwareRaster(int threads = 1);
    ~SoftwareRaster();
    SoftwareRaster(const SoftwareRaster&) = delete;
    SoftwareRaster& operator=(const SoftwareRaster&) = delete;

    // Whether `surface` is a format this can draw into (4 bytes a pixel, 8 bits a channel).
    static bool Supports(const SDL_Surface* surface);

    // Draws `indexCount` / 3 triangles of `vertices` (positions in target pixels) into
    // `target`, inside `clip` (target pixels; it is cut to the surface). `blend` false replaces
    // the pixels (solid parts, all vertices opaque). Runs what was queued first.
    void Triangles(SDL_Surface* target, const SDL_Vertex* vertices, const int* indices, std::size_t indexCount, bool blend,
                   SDL_Rect clip);

    // A convex shape of one colour with its one-pixel edge fade worked out per pixel, the picture
    // the batch's outline and ramp triangles give (solid inside `inner`, nothing outside `outer`,
    // the two being the outline moved half a pixel in and out, and in between the colour faded
    // by the distance to the nearest true edge) for a fraction of the cost: a small circle is
    // some forty thin triangles. Points in target pixels, either winding, the same count.
    void Convex(SDL_Surface* target, const SDL_FPoint* inner, const SDL_FPoint* outer, std::size_t count, SDL_Color colour,
                SDL_Rect clip);

    // The same two, queued for `target` and drawn by Run, in order. Triangles' vertices and
    // indices must stay as they are until then; convex outlines are copied. `minY` and `maxY`,
    // when known, bound the triangles' rows (target pixels) so bands that cannot meet them skip
    // them whole.
    void QueueTriangles(SDL_Surface* target, const SDL_Vertex* vertices, const int* indices, std::size_t indexCount, bool blend,
                        SDL_Rect clip, float minY = -1e30f, float maxY = 1e30f);
    void QueueConvex(SDL_Surface* target, const SDL_FPoint* inner, const SDL_FPoint* outer, std::size_t count, SDL_Color colour,
                     SDL_Rect clip);
    // A picture copied one to one with its top-left pixel at (x, y) of the target: replacing
    // what is there when `blend` is false (the tint must then be white), else "source over"
    // with its colour multiplied by the tint and its alpha by tint.a, as the renderer draws a
    // tinted texture. `source` (a format Supports takes) must stay as it is until Run.
    void QueueImage(SDL_Surface* target, const SDL_Surface* source, int x, int y, bool blend, SDL_Color tint, SDL_Rect clip);

    // Draws everything queued and empties the queue; returns once every pixel is in place.
    void Run();
    // The same in two halves: Start hands what is queued to the workers and returns at once,
    // so the caller can put the next shapes together (queued for the next run, which starts
    // only once this one has finished); Wait helps finish it and returns when it has. What the
    // run draws (triangles' vertices, images) must stay as it is until then.
    void Start();
    void Wait();

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }
    // Runs since construction, and how many of them were split across the threads.
    struct Counts {
        std::uint64_t runs = 0, parallelRuns = 0;
    };
    Counts RunCounts() const { return counts_; }

private:
    struct Op {
        bool convex = false;
        const SDL_Surface* image = nullptr;  // an image, at (imageX, imageY), tinted
        int imageX = 0, imageY = 0;
        SDL_Color tint{255, 255, 255, 255};
        bool blend = false;
        SDL_Rect clip{};  // cut to the target
        // Triangles
        const SDL_Vertex* vertices = nullptr;
        const int* indices = nullptr;
        std::size_t indexCount = 0;
        // Convex: points [firstPoint, firstPoint + count) of inner_ and outer_
        std::size_t firstPoint = 0, count = 0;
        SDL_Color colour{};
        float minY = 0, maxY = 0;  // the rows it can reach
    };
    // Shapes queued for one run, and the run's bands once it has started.
    struct Work {
        SDL_Surface* target = nullptr;
        std::vector<Op> ops;
        std::vector<SDL_FPoint> inner, outer;  // convex outlines
        std::int64_t pixels = 0;               // an estimate, to tell whether waking the workers pays
        int top = 0, bottom = 0, rowsPerBand = 0;
        void Clear();
    };
    Work& Queueing() { return work_[queueing_]; }
    void Queue(SDL_Surface* target, const Op& op);
    void DrawBand(const Work& work, int band) const;
    void TakeBands();
    void WorkerLoop();

    static void DrawTriangles(SDL_Surface* target, const Op& job, int rowBegin, int rowEnd);
    static void DrawConvex(SDL_Surface* target, const Work& work, const Op& op, int rowBegin, int rowEnd);
    static void DrawImage(SDL_Surface* target, const Op& op, int rowBegin, int rowEnd);

    Work work_[2];
    int queueing_ = 0;         // work_[queueing_] takes new shapes
    Work* running_ = nullptr;  // the run in the workers' hands, if any
    int runBands_ = 0;
    Counts counts_;

    std::vector<std::thread> workers_;
    // The ticket holds the run's
    // number (bits 32-63), its band count (16-31) and the next band to take (0-15), so a worker
    // that comes late reads nothing of a run but the ticket. Bands drawn are counted into
    // doneBands_; generation_ wakes the workers, stop_ ends them.
    std::uint32_t runNumber_ = 0;
    std::atomic<std::uint64_t> ticket_{0};
    std::atomic<int> doneBands_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace Platform::Render
