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
// Large batches can be split across worker threads by bands of rows: every band draws the same
// triangles in the same order, clipped to its rows, so the picture does not depend on the split.
// Every band sets up every triangle, so bands cost processor time; the game draws with one.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Render {

class SoftwareRaster {
public:
    // `threads` 0 picks from the machine (at most 4 bands: the frame is small).
    explicit SoftwareRaster(int threads = 1);
    ~SoftwareRaster();
    SoftwareRaster(const SoftwareRaster&) = delete;
    SoftwareRaster& operator=(const SoftwareRaster&) = delete;

    // Whether `surface` is a format this can draw into (4 bytes a pixel, 8 bits a channel).
    static bool Supports(const SDL_Surface* surface);

    // Draws `indexCount` / 3 triangles of `vertices` (positions in target pixels) into
    // `target`, inside `clip` (target pixels; it is cut to the surface). `blend` false replaces
    // the pixels (solid parts, all vertices opaque).
    void Triangles(SDL_Surface* target, const SDL_Vertex* vertices, const int* indices, std::size_t indexCount, bool blend,
                   SDL_Rect clip);

    // A convex shape of one colour with its one-pixel edge fade worked out per pixel, the picture
    // the batch's outline and ramp triangles give (solid inside `inner`, nothing outside `outer`,
    // the two being the outline moved half a pixel in and out, and in between the colour faded
    // by the distance to the nearest true edge) for a fraction of the cost: a small circle is
    // some forty thin triangles. Points in target pixels, either winding, the same count.
    void Convex(SDL_Surface* target, const SDL_FPoint* inner, const SDL_FPoint* outer, std::size_t count, SDL_Color colour,
                SDL_Rect clip);

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

private:
    struct Job {
        SDL_Surface* target = nullptr;
        const SDL_Vertex* vertices = nullptr;
        const int* indices = nullptr;
        std::size_t indexCount = 0;
        bool blend = false;
        SDL_Rect clip{};
    };
    static void Draw(const Job& job, int rowBegin, int rowEnd);
    void WorkerLoop(int band);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    Job job_;
    int rowsPerBand_ = 0;
    std::uint64_t generation_ = 0;
    int pending_ = 0;
    bool stop_ = false;
};

}  // namespace Platform::Render
