#include "Platform/Render/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Platform::Render {

namespace {

constexpr int SUB = 256;  // sub-pixel steps: positions are snapped to 1/256 pixel, as GPUs do
constexpr std::uint32_t LANES = 0x00FF00FFu;
// A batch smaller than this (summed bounding boxes, pixels) is not worth waking the workers.
constexpr std::int64_t PARALLEL_PIXELS = 60000;
// Pauses a thread spins through before it sleeps (about 300 us on this machine's processors):
// longer than the gap between two stages of one frame, far shorter than a frame. Waking a
// sleeping thread costs tens of microseconds under a hypervisor.
constexpr int SPIN_LIMIT = 12000;

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Round half away from zero without the library call (values are far inside int64).
inline std::int64_t RoundToInt(double v) { return static_cast<std::int64_t>(v + (v >= 0 ? 0.5 : -0.5)); }


// Where the target keeps each channel (bit shifts), the unused byte taking the alpha's place.
struct Layout {
    int r = 0, g = 8, b = 16, a = 24;
    explicit Layout(const SDL_PixelFormat* f) : r(f->Rshift), g(f->Gshift), b(f->Bshift) {
        if (f->Amask) {
            a = f->Ashift;
        } else {
            a = 48 - r - g - b;  // the byte the colour leaves free: 0 + 8 + 16 + 24 = 48
        }
    }
    std::uint32_t Pack(std::uint32_t cr, std::uint32_t cg, std::uint32_t cb, std::uint32_t ca) const {
        return (cr << r) | (cg << g) | (cb << b) | (ca << a);
    }
};

// Source over: `src` carries 255 in its alpha byte, so the destination's alpha comes out as
// a_src + a_dst (1 - a_src), like its colour channels. Two channels per multiply.
inline std::uint32_t Blend(std::uint32_t src, std::uint32_t dst, std::uint32_t alpha) {
    const std::uint32_t w = alpha + (alpha >> 7);  // 0..256
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((src & LANES) * w + (dst & LANES) * iw) >> 8) & LANES;
    const std::uint32_t ga = (((src >> 8) & LANES) * w + ((dst >> 8) & LANES) * iw) & ~LANES;
    return rb | ga;
}

struct Edge {
    std::int64_t a, b, c;  // E(X, Y) = a X + b Y + c, in sub-pixel units; inside is E > 0 after the bias
    std::int64_t bias;     // 1 on top and left edges (E >= 0 counts), 0 elsewhere
};

Edge MakeEdge(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb) {
    Edge e;
    e.a = ya - yb;
    e.b = xb - xa;
    e.c = -(e.a * xa + e.b * ya);
    e.bias = (e.a > 0 || (e.a == 0 && e.b > 0)) ? 1 : 0;
    return e;
}

}  // namespace

bool SoftwareRaster::Supports(const SDL_Surface* surface) {
    if (!surface || !surface->format || !surface->pixels) return false;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel != 4) return false;
    const int r = f->Rshift, g = f->Gshift, b = f->Bshift;
    auto byteAligned = [](Uint32 mask, int shift) { return mask == (0xFFu << shift) && shift % 8 == 0; };
    if (!byteAligned(f->Rmask, r) || !byteAligned(f->Gmask, g) || !byteAligned(f->Bmask, b)) return false;
    if (f->Amask && !byteAligned(f->Amask, f->Ashift)) return false;
    // The two-lane blend needs red and blue in one pair of bytes (0 and 2, or 1 and 3).
    return (r % 16) == (b % 16) && (r % 16) != (g % 16);
}

SoftwareRaster::SoftwareRaster(int threads) {
    if (threads <= 0) {
        const unsigned hw = std::thread::hardware_concurrency();
        threads = static_cast<int>(std::clamp(hw, 1u, 8u));
    }
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

SoftwareRaster::~SoftwareRaster() {
    Wait();
    stop_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void SoftwareRaster::WorkerLoop() {
    std::uint64_t seen = 0;
    for (;;) {
        // Awake a little while after a run (another may follow at once), then asleep.
        std::uint64_t now = generation_.load(std::memory_order_acquire);
        for (int spin = 0; now == seen && spin < SPIN_LIMIT; ++spin) {
            SpinPause();
            now = generation_.load(std::memory_order_acquire);
        }
        if (now == seen) {
            generation_.wait(seen, std::memory_order_acquire);
            continue;
        }
        seen = now;
        if (stop_.load(std::memory_order_acquire)) return;
        TakeBands();
    }
}

void SoftwareRaster::TakeBands() {
    for (;;) {
        const std::uint64_t ticket = ticket_.fetch_add(1, std::memory_order_acq_rel);
        const int band = static_cast<int>(ticket & 0xFFFF), bands = static_cast<int>((ticket >> 16) & 0xFFFF);
        if (band >= bands) return;
        DrawBand(*running_, band);
        if (doneBands_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) doneBands_.notify_one();
    }
}

void SoftwareRaster::Work::Clear() {
    target = nullptr;
    ops.clear();
    inner.clear();
    outer.clear();
    pixels = 0;
}

void SoftwareRaster::DrawBand(const Work& work, int band) const {
    const int rowBegin = work.top + band * work.rowsPerBand;
    const int rowEnd = std::min(rowBegin + work.rowsPerBand, work.bottom);
    for (const Op& op : work.ops) {
        const int from = std::max(rowBegin, op.clip.y), to = std::min(rowEnd, op.clip.y + op.clip.h);
        if (from >= to) continue;
        if (op.maxY < static_cast<float>(from) - 1 || op.minY > static_cast<float>(to) + 1) continue;
        if (op.image) {
            DrawImage(work.target, op, from, to);
        } else if (op.convex) {
            DrawConvex(work.target, work, op, from, to);
        } else {
            DrawTriangles(work.target, op, from, to);
        }
    }
}

void SoftwareRaster::Queue(SDL_Surface* target, const Op& op) {
    if (target != Queueing().target && !Queueing().ops.empty()) Run();
    Queueing().target = target;
    Queueing().ops.push_back(op);
}

void SoftwareRaster::QueueTriangles(SDL_Surface* target, const SDL_Vertex* vertices, const int* indices, std::size_t indexCount,
                                    bool blend, SDL_Rect clip, float minY, float maxY) {
    if (!Supports(target) || !vertices || !indices || indexCount < 3) return;
    const int x0 = std::max(clip.x, 0), y0 = std::max(clip.y, 0);
    const int x1 = std::min(clip.x + clip.w, target->w), y1 = std::min(clip.y + clip.h, target->h);
    if (x1 <= x0 || y1 <= y0) return;
    Op op;
    op.blend = blend;
    op.clip = {x0, y0, x1 - x0, y1 - y0};
    op.vertices = vertices;
    op.indices = indices;
    op.indexCount = indexCount;
    op.minY = minY;
    op.maxY = maxY;
    // Enough of an estimate to know whether the run is worth handing out.
    for (std::size_t i = 0; i + 2 < indexCount && Queueing().pixels < PARALLEL_PIXELS; i += 3) {
        const SDL_FPoint& p0 = vertices[indices[i]].position;
        const SDL_FPoint& p1 = vertices[indices[i + 1]].position;
        const SDL_FPoint& p2 = vertices[indices[i + 2]].position;
        const float w = std::max({p0.x, p1.x, p2.x}) - std::min({p0.x, p1.x, p2.x});
        const float h = std::max({p0.y, p1.y, p2.y}) - std::min({p0.y, p1.y, p2.y});
        if (w > 0 && h > 0 && w < 1e6f && h < 1e6f) Queueing().pixels += static_cast<std::int64_t>(w * h * 0.5f) + 1;
    }
    Queue(target, op);
}

void SoftwareRaster::QueueConvex(SDL_Surface* target, const SDL_FPoint* inner, const SDL_FPoint* outer, std::size_t count,
                                 SDL_Color colour, SDL_Rect clip) {
    if (!Supports(target) || !inner || !outer || count < 3 || colour.a == 0) return;
    constexpr float LIMIT = 1 << 22;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (std::size_t i = 0; i < count; ++i) {
        for (const SDL_FPoint& p : {inner[i], outer[i]}) {
            if (!(std::fabs(p.x) < LIMIT) || !(std::fabs(p.y) < LIMIT)) return;
        }
        minX = std::min(minX, outer[i].x);
        maxX = std::max(maxX, outer[i].x);
        minY = std::min(minY, outer[i].y);
        maxY = std::max(maxY, outer[i].y);
    }
    const int x0 = std::max(clip.x, 0), y0 = std::max(clip.y, 0);
    const int x1 = std::min(clip.x + clip.w, target->w), y1 = std::min(clip.y + clip.h, target->h);
    if (x1 <= x0 || y1 <= y0 || maxY < static_cast<float>(y0) - 1 || minY > static_cast<float>(y1) + 1) return;
    Op op;
    op.convex = true;
    op.clip = {x0, y0, x1 - x0, y1 - y0};
    Work& work = Queueing();
    op.firstPoint = work.outer.size();
    op.count = count;
    op.colour = colour;
    op.minY = minY;
    op.maxY = maxY;
    work.inner.insert(work.inner.end(), inner, inner + count);
    work.outer.insert(work.outer.end(), outer, outer + count);
    work.pixels += static_cast<std::int64_t>((maxX - minX) * (maxY - minY)) + 1;
    Queue(target, op);
}

void SoftwareRaster::QueueImage(SDL_Surface* target, const SDL_Surface* source, int x, int y, bool blend, SDL_Color tint,
                                SDL_Rect clip) {
    if (!Supports(target) || !Supports(source) || (blend && tint.a == 0)) return;
    const int x0 = std::max({clip.x, 0, x}), y0 = std::max({clip.y, 0, y});
    const int x1 = std::min({clip.x + clip.w, target->w, x + source->w}), y1 = std::min({clip.y + clip.h, target->h, y + source->h});
    if (x1 <= x0 || y1 <= y0) return;
    Op op;
    op.image = source;
    op.imageX = x;
    op.imageY = y;
    op.blend = blend;
    op.tint = tint;
    op.clip = {x0, y0, x1 - x0, y1 - y0};
    op.minY = static_cast<float>(y0);
    op.maxY = static_cast<float>(y1);
    Queueing().pixels += static_cast<std::int64_t>(x1 - x0) * (y1 - y0);
    Queue(target, op);
}

void SoftwareRaster::DrawImage(SDL_Surface* target, const Op& op, int rowBegin, int rowEnd) {
    const SDL_Surface* source = op.image;
    const Layout from(source->format), to(target->format);
    const bool sourceAlpha = source->format->Amask != 0;
    const bool sameFormat = source->format->format == target->format->format;
    const int x0 = op.clip.x, x1 = op.clip.x + op.clip.w;
    const SDL_Color tint = op.tint;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    // x * t / 255, rounded, as the renderer's colour and alpha modulation works it out.
    const auto scale = [](std::uint32_t v, std::uint32_t t) { return (v * t + 127) / 255; };
    for (int y = rowBegin; y < rowEnd; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(source->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y - op.imageY) * source->pitch) -
                         op.imageX;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch);
        if (!op.blend && sameFormat) {
            std::memcpy(out + x0, in + x0, static_cast<std::size_t>(x1 - x0) * 4);
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = in[x];
            std::uint32_t r = (p >> from.r) & 255, g = (p >> from.g) & 255, b = (p >> from.b) & 255;
            std::uint32_t a = sourceAlpha ? (p >> from.a) & 255 : 255;
            if (!op.blend) {
                out[x] = to.Pack(r, g, b, a);
                continue;
            }
            if (tint.a != 255) a = scale(a, tint.a);
            if (a == 0) continue;
            if (tinted) {
                r = scale(r, tint.r);
                g = scale(g, tint.g);
                b = scale(b, tint.b);
            }
            out[x] = a == 255 ? to.Pack(r, g, b, 255) : Blend(to.Pack(r, g, b, 255), out[x], a);
        }
    }
}

void SoftwareRaster::Run() {
    Start();
    Wait();
}

void SoftwareRaster::Start() {
    Wait();
    Work& work = Queueing();
    if (work.ops.empty()) return;
    work.top = work.target->h;
    work.bottom = 0;
    for (const Op& op : work.ops) {
        work.top = std::min(work.top, op.clip.y);
        work.bottom = std::max(work.bottom, op.clip.y + op.clip.h);
    }
    const int rows = work.bottom - work.top;
    ++counts_.runs;
    if (workers_.empty() || work.pixels < PARALLEL_PIXELS || rows < 16) {
        work.rowsPerBand = rows;
        DrawBand(work, 0);
        work.Clear();
        return;
    }
    // Many more bands than threads, taken as they come, so that a band heavy with models or
    // interface does not hold the others up.
    ++counts_.parallelRuns;
    const int bands = std::min(Threads() * 4, std::max(1, rows / 8));
    work.rowsPerBand = (rows + bands - 1) / bands;
    running_ = &work;
    runBands_ = bands;
    queueing_ ^= 1;
    doneBands_.store(0, std::memory_order_relaxed);
    ticket_.store((static_cast<std::uint64_t>(++runNumber_) << 32) | (static_cast<std::uint64_t>(bands) << 16),
                  std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
}

void SoftwareRaster::Wait() {
    if (!running_) return;
    TakeBands();
    for (int spin = 0;; ++spin) {
        const int done = doneBands_.load(std::memory_order_acquire);
        if (done >= runBands_) break;
        if (spin < SPIN_LIMIT) {
            SpinPause();
        } else {
            doneBands_.wait(done, std::memory_order_acquire);
        }
    }
    running_->Clear();
    running_ = nullptr;
}

void SoftwareRaster::Triangles(SDL_Surface* target, const SDL_Vertex* vertices, const int* indices, std::size_t indexCount,
                               bool blend, SDL_Rect clip) {
    QueueTriangles(target, vertices, indices, indexCount, blend, clip);
    Run();
}

void SoftwareRaster::Convex(SDL_Surface* target, const SDL_FPoint* inner, const SDL_FPoint* outer, std::size_t count,
                            SDL_Color colour, SDL_Rect clip) {
    QueueConvex(target, inner, outer, count, colour, clip);
    Run();
}

namespace {

// The columns of a convex outline's row: where the pixel centre x satisfies every edge's
// inside test. Empty when lo > hi.
struct RowSpan {
    float lo, hi;
};

struct HalfPlane {
    float k, ky, c;  // inside where k x + ky y + c >= 0
    float y0, y1;    // the edge's rows
};

// Edges of a convex outline as half-planes (inside positive), `count` of them; the outline's
// winding (1 or -1), 0 for none. `winding` non-zero takes that one instead of the outline's own.
int MakeHalfPlanes(const SDL_FPoint* pts, std::size_t count, std::vector<HalfPlane>& out, int winding = 0) {
    double area = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const SDL_FPoint& a = pts[i];
        const SDL_FPoint& b = pts[(i + 1) % count];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (winding == 0 && !(std::fabs(area) > 1e-6)) return 0;
    const float s = winding != 0 ? static_cast<float>(winding) : (area > 0 ? 1.0f : -1.0f);
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const SDL_FPoint& a = pts[i];
        const SDL_FPoint& b = pts[(i + 1) % count];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = std::sqrt(ex * ex + ey * ey);
        if (!(len > 1e-6f)) continue;
        // s * cross(e, p - a) / |e|: the signed distance from the edge's line, inside positive.
        const float k = -ey * s / len, ky = ex * s / len;
        out.push_back({k, ky, -(k * a.x + ky * a.y), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    return out.size() >= 3 ? static_cast<int>(s) : 0;
}

// `crossing` looks only at edges whose rows take in y: enough for a true convex outline (the
// others hold by themselves), not for an inner outline that may have turned inside out.
RowSpan SpanAt(const std::vector<HalfPlane>& planes, float y, bool crossing = false) {
    RowSpan span{-1e30f, 1e30f};
    for (const HalfPlane& h : planes) {
        if (crossing && (y < h.y0 || y > h.y1)) continue;
        const float m = h.ky * y + h.c;
        if (h.k > 1e-7f) {
            span.lo = std::max(span.lo, -m / h.k);
        } else if (h.k < -1e-7f) {
            span.hi = std::min(span.hi, -m / h.k);
        } else if (m < 0) {
            return {1, 0};
        }
    }
    return span;
}

}  // namespace

void SoftwareRaster::DrawConvex(SDL_Surface* target, const Work& work, const Op& op, int rowBegin, int rowEnd) {
    const SDL_FPoint* inner = work.inner.data() + op.firstPoint;
    const SDL_FPoint* outer = work.outer.data() + op.firstPoint;
    const std::size_t count = op.count;
    const SDL_Color colour = op.colour;
    const float minY = op.minY, maxY = op.maxY;
    const int x0 = op.clip.x, y0 = rowBegin;
    const int x1 = op.clip.x + op.clip.w, y1 = rowEnd;

    // The true outline lies half way between the two: its edges give the fade.
    // Scratch kept between calls (a frame has thousands of shapes).
    thread_local std::vector<SDL_FPoint> mid;
    thread_local std::vector<HalfPlane> edges, outside, solid, near;
    mid.resize(count);
    for (std::size_t i = 0; i < count; ++i) mid[i] = {(inner[i].x + outer[i].x) * 0.5f, (inner[i].y + outer[i].y) * 0.5f};
    const int winding = MakeHalfPlanes(mid.data(), count, edges);
    if (winding == 0 || MakeHalfPlanes(outer, count, outside) == 0) return;
    // Taken with the outline's winding, an inner outline that a thin or tiny shape turns
    // inside out has no inside: such a shape is all fade.
    const bool hasSolid = MakeHalfPlanes(inner, count, solid, winding) != 0;

    const Layout layout(target->format);
    auto* base = static_cast<Uint8*>(target->pixels);
    const std::uint32_t pixel = layout.Pack(colour.r, colour.g, colour.b, 255);
    const float alpha = colour.a;
    const int pyBegin = std::max(y0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int pyEnd = std::min(y1, static_cast<int>(std::floor(maxY - 0.5f)) + 1);
    const auto column = [&](float x, bool up) {
        // The first column whose centre is at or past x (up), or the last before it.
        const float c = up ? std::ceil(x - 0.5f) : std::floor(x - 0.5f);
        return static_cast<int>(std::clamp(c, static_cast<float>(x0) - 1, static_cast<float>(x1)));
    };
    for (int py = pyBegin; py < pyEnd; ++py) {
        const float yc = static_cast<float>(py) + 0.5f;
        const RowSpan out = SpanAt(outside, yc, true);
        if (out.lo > out.hi || out.lo < -1e29f || out.hi > 1e29f) continue;  // empty, or no edge met (rounding)
        const int from = std::max(x0, column(out.lo, true)), to = std::min(x1 - 1, column(out.hi, false));
        if (from > to) continue;
        int solidFrom = to + 1, solidTo = to;  // empty
        if (hasSolid) {
            const RowSpan in = SpanAt(solid, yc);
            if (in.lo <= in.hi) {
                solidFrom = std::max(from, column(in.lo, true));
                solidTo = std::min(to, column(in.hi, false));
                if (solidFrom > solidTo) solidFrom = to + 1, solidTo = to;
            }
        }
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(py) * target->pitch);
        // A pixel of the fade is within a pixel or so of its nearest edge, so only edges near
        // the row can be nearest (the ramps' capped miters reach under 1.5 pixels past a corner).
        near.clear();
        for (const HalfPlane& h : edges) {
            if (yc >= h.y0 - 2.0f && yc <= h.y1 + 2.0f) near.push_back(h);
        }
        const auto fringe = [&](int a, int b) {
            for (int x = a; x <= b; ++x) {
                const float xc = static_cast<float>(x) + 0.5f;
                float d = 1.0f;
                for (const HalfPlane& h : near) d = std::min(d, h.k * xc + h.ky * yc + h.c);
                const float cover = std::clamp(0.5f + d, 0.0f, 1.0f);
                // Both factors are non-negative, so adding a half and truncating rounds exactly,
                // and this is the innermost loop of the software frame.
                const auto a8 = static_cast<std::uint32_t>(alpha * cover + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
                if (a8 > 0) row[x] = Blend(pixel, row[x], a8);
            }
        };
        if (solidFrom > solidTo) {
            fringe(from, to);
            continue;
        }
        fringe(from, solidFrom - 1);
        if (colour.a == 255) {
            std::fill(row + solidFrom, row + solidTo + 1, pixel);
        } else {
            for (int x = solidFrom; x <= solidTo; ++x) row[x] = Blend(pixel, row[x], colour.a);
        }
        fringe(solidTo + 1, to);
    }
}

namespace {

constexpr std::int32_t TOP = 255 << 16;  // a channel's full value in 16.16 fixed point

// One edge of a triangle along the rows: inside where k px + m > 0 (px the pixel column); m
// grows by dm a row. The crossing is estimated in floating point and settled by the exact
// integer test, so the fill rule holds to the sub-pixel.
struct EdgeWalk {
    std::int64_t k, m, dm;
    double at, inv;  // the crossing column, worked out afresh each row from m
};

// A triangle made ready for its rows: where it can cover pixels, its edges, and its colour.
struct TriangleSetup {
    int pyBegin = 0, pyEnd = 0, pxBegin = 0, pxEnd = 0;
    // Edges that rise bound a span on the left, edges that fall on the right; flat ones keep
    // or drop whole rows.
    EdgeWalk left[3], right[3], flat[3];
    int nLeft = 0, nRight = 0, nFlat = 0;
    // Colour planes over the pixel grid, in 16.16 fixed point, at column pxBegin of the
    // triangle's own first row (pyTop, not the band's), so bands get the very same values.
    std::int64_t pyTop = 0;
    double rowValue[4] = {0, 0, 0, 0}, dxValue[4] = {0, 0, 0, 0}, dyValue[4] = {0, 0, 0, 0};
    std::int32_t step[4] = {0, 0, 0, 0};
    int firstPlane = 0;
    bool uniform = false;     // one colour at every vertex
    bool sameColour = false;  // one colour, the alpha fading (the edge ramps): one plane to step
    bool fill = false;        // one pixel value for the whole span
    bool blend = false;
    SDL_Color c0{};
    std::uint32_t solid = 0, solidAlpha = 0, fillPixel = 0;
};

// Triangle `t` of `vertices`/`indices`, for rows [rowBegin, rowEnd) and columns
// [clipX0, clipX1). False when it covers none of them (or is degenerate, or lies too far out).
bool SetUpTriangle(const SDL_Vertex* vertices, const int* indices, std::size_t t, bool blend, const Layout& layout,
                   int clipX0, int clipX1, int rowBegin, int rowEnd, TriangleSetup& s) {
    constexpr float LIMIT = 1 << 22;  // pixels; anything further out is not drawn
    constexpr double FIXED = 65536.0;
    const float bandTop = static_cast<float>(rowBegin) - 1.0f, bandBottom = static_cast<float>(rowEnd) + 1.0f;
    const SDL_Vertex* v[3] = {&vertices[indices[t]], &vertices[indices[t + 1]], &vertices[indices[t + 2]]};
    // Most triangles of a frame lie outside any one band: skip them before any set-up.
    if ((v[0]->position.y < bandTop && v[1]->position.y < bandTop && v[2]->position.y < bandTop) ||
        (v[0]->position.y > bandBottom && v[1]->position.y > bandBottom && v[2]->position.y > bandBottom)) {
        return false;
    }
    if (blend && v[0]->color.a == 0 && v[1]->color.a == 0 && v[2]->color.a == 0) return false;
    for (const SDL_Vertex* p : v) {
        if (!(std::fabs(p->position.x) < LIMIT) || !(std::fabs(p->position.y) < LIMIT)) return false;
    }
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = RoundToInt(static_cast<double>(v[i]->position.x) * SUB);
        Y[i] = RoundToInt(static_cast<double>(v[i]->position.y) * SUB);
    }
    const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(v[1], v[2]);
    }
    // Rows and columns whose pixel centres can be inside (shifts floor; SUB is 256).
    const std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    s.pyBegin = static_cast<int>(std::max<std::int64_t>(-((SUB / 2 - minY) >> 8), rowBegin));
    s.pyEnd = static_cast<int>(std::min<std::int64_t>(((maxY - SUB / 2) >> 8) + 1, rowEnd));
    s.pxBegin = static_cast<int>(std::max<std::int64_t>(-((SUB / 2 - minX) >> 8), clipX0));
    s.pxEnd = static_cast<int>(std::min<std::int64_t>(((maxX - SUB / 2) >> 8) + 1, clipX1));
    if (s.pyBegin >= s.pyEnd || s.pxBegin >= s.pxEnd) return false;

    s.nLeft = s.nRight = s.nFlat = 0;
    const std::int64_t yc0 = static_cast<std::int64_t>(s.pyBegin) * SUB + SUB / 2;
    const int from3[3] = {1, 2, 0}, to3[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        const Edge e = MakeEdge(X[from3[i]], Y[from3[i]], X[to3[i]], Y[to3[i]]);
        EdgeWalk w{e.a * SUB, e.a * (SUB / 2) + e.b * yc0 + e.c + e.bias, e.b * SUB, 0, 0};
        if (w.k == 0) {
            s.flat[s.nFlat++] = w;
            continue;
        }
        const double inv = -1.0 / static_cast<double>(w.k);
        w.at = static_cast<double>(w.m) * inv;
        w.inv = inv;
        (w.k > 0 ? s.left[s.nLeft++] : s.right[s.nRight++]) = w;
    }

    s.pyTop = -((SUB / 2 - minY) >> 8);
    const SDL_Color& c0 = v[0]->color;
    const SDL_Color& c1 = v[1]->color;
    const SDL_Color& c2 = v[2]->color;
    s.c0 = c0;
    s.blend = blend;
    s.uniform = std::memcmp(&c0, &c1, sizeof c0) == 0 && std::memcmp(&c0, &c2, sizeof c0) == 0;
    // Edge ramps keep one colour and fade only its alpha: one plane to step, not four (a
    // constant plane steps by zero, so the picture is the same).
    s.sameColour = !s.uniform && c0.r == c1.r && c0.r == c2.r && c0.g == c1.g && c0.g == c2.g && c0.b == c1.b && c0.b == c2.b;
    s.firstPlane = s.sameColour ? 3 : 0;
    for (int k = 0; k < 4; ++k) s.rowValue[k] = s.dxValue[k] = s.dyValue[k] = 0, s.step[k] = 0;
    if (!s.uniform) {
        const double ex1 = static_cast<double>(X[1] - X[0]) / SUB, ey1 = static_cast<double>(Y[1] - Y[0]) / SUB;
        const double ex2 = static_cast<double>(X[2] - X[0]) / SUB, ey2 = static_cast<double>(Y[2] - Y[0]) / SUB;
        const double inv = FIXED / (ex1 * ey2 - ex2 * ey1);
        const double cx = s.pxBegin + 0.5 - static_cast<double>(X[0]) / SUB;
        const double cy = static_cast<double>(s.pyTop) + 0.5 - static_cast<double>(Y[0]) / SUB;
        const Uint8 ch0[4] = {c0.r, c0.g, c0.b, c0.a}, ch1[4] = {c1.r, c1.g, c1.b, c1.a}, ch2[4] = {c2.r, c2.g, c2.b, c2.a};
        for (int k = s.firstPlane; k < 4; ++k) {
            const double d1 = ch1[k] - ch0[k], d2 = ch2[k] - ch0[k];
            s.dxValue[k] = (d1 * ey2 - d2 * ey1) * inv;
            s.dyValue[k] = (d2 * ex1 - d1 * ex2) * inv;
            s.rowValue[k] = ch0[k] * FIXED + s.dxValue[k] * cx + s.dyValue[k] * cy;
            s.step[k] = static_cast<std::int32_t>(RoundToInt(s.dxValue[k]));
        }
    }
    s.solid = layout.Pack(c0.r, c0.g, c0.b, 255);
    s.solidAlpha = c0.a;
    s.fill = s.uniform && (!blend || s.solidAlpha == 255);
    s.fillPixel = layout.Pack(c0.r, c0.g, c0.b, blend ? 255 : c0.a);
    return true;
}

// The columns [lo, hi) of the triangle's next row (empty when lo >= hi), and every edge moved
// on to the row after it.
inline void WalkEdges(TriangleSetup& s, std::int64_t& lo, std::int64_t& hi) {
    lo = s.pxBegin;
    hi = s.pxEnd;
    bool empty = false;
    const double colLo = s.pxBegin - 1.0, colHi = s.pxEnd + 1.0;
    for (int i = 0; i < s.nFlat; ++i) {
        empty |= s.flat[i].m <= 0;
        s.flat[i].m += s.flat[i].dm;
    }
    for (int i = 0; i < s.nLeft; ++i) {
        EdgeWalk& w = s.left[i];
        // The first column inside.
        const double at = std::clamp(w.at, colLo, colHi);
        std::int64_t c = static_cast<std::int64_t>(at);
        c -= static_cast<double>(c) > at;  // floor
        c += 1;
        c += (c < s.pxEnd) & (w.k * c + w.m <= 0);
        c -= (c > s.pxBegin) & (w.k * (c - 1) + w.m > 0);
        lo = std::max(lo, c);
        w.m += w.dm;
        w.at = static_cast<double>(w.m) * w.inv;
    }
    for (int i = 0; i < s.nRight; ++i) {
        EdgeWalk& w = s.right[i];
        // The first column outside.
        const double at = std::clamp(w.at, colLo, colHi);
        std::int64_t c = static_cast<std::int64_t>(at);
        c += static_cast<double>(c) < at;  // ceil
        c -= (c > s.pxBegin) & (w.k * (c - 1) + w.m <= 0);
        c += (c < s.pxEnd) & (w.k * c + w.m > 0);
        hi = std::min(hi, c);
        w.m += w.dm;
        w.at = static_cast<double>(w.m) * w.inv;
    }
    if (empty) hi = lo;
}

// Fills columns [from, to) of row `py` (pixels `row`) with the triangle's colour.
inline void FillSpan(const TriangleSetup& s, const Layout& layout, std::uint32_t* row, int py, int from, int to) {
    if (s.fill) {
        std::fill(row + from, row + to, s.fillPixel);
        return;
    }
    if (s.uniform) {
        for (int x = from; x < to; ++x) row[x] = Blend(s.solid, row[x], s.solidAlpha);
        return;
    }
    std::int32_t value[4] = {0, 0, 0, 0};
    for (int k = s.firstPlane; k < 4; ++k) {
        const double spanValue = s.rowValue[k] + s.dyValue[k] * static_cast<double>(py - s.pyTop);
        value[k] = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(RoundToInt(spanValue + s.dxValue[k] * (from - s.pxBegin)), -(TOP + 1), 2 * TOP));
    }
    const auto channel = [](std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, TOP)) >> 16; };
    if (s.sameColour) {
        std::int32_t a = value[3];
        const std::int32_t da = s.step[3];
        if (s.blend) {
            for (int x = from; x < to; ++x, a += da) row[x] = Blend(s.solid, row[x], channel(a));
        } else {
            for (int x = from; x < to; ++x, a += da) row[x] = layout.Pack(s.c0.r, s.c0.g, s.c0.b, channel(a));
        }
        return;
    }
    if (s.blend) {
        for (int x = from; x < to; ++x) {
            row[x] = Blend(layout.Pack(channel(value[0]), channel(value[1]), channel(value[2]), 255), row[x], channel(value[3]));
            for (int k = 0; k < 4; ++k) value[k] += s.step[k];
        }
    } else {
        for (int x = from; x < to; ++x) {
            row[x] = layout.Pack(channel(value[0]), channel(value[1]), channel(value[2]), channel(value[3]));
            for (int k = 0; k < 4; ++k) value[k] += s.step[k];
        }
    }
}

}  // namespace

void SoftwareRaster::DrawTriangles(SDL_Surface* target, const Op& job, int rowBegin, int rowEnd) {
    const Layout layout(target->format);
    auto* base = static_cast<Uint8*>(target->pixels);
    const int clipX0 = job.clip.x, clipX1 = job.clip.x + job.clip.w;
    TriangleSetup s;
    for (std::size_t t = 0; t + 2 < job.indexCount; t += 3) {
        if (!SetUpTriangle(job.vertices, job.indices, t, job.blend, layout, clipX0, clipX1, rowBegin, rowEnd, s)) continue;
        for (int py = s.pyBegin; py < s.pyEnd; ++py) {
            std::int64_t lo = 0, hi = 0;
            WalkEdges(s, lo, hi);
            if (lo >= hi) continue;
            auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(py) * target->pitch);
            FillSpan(s, layout, row, py, static_cast<int>(lo), static_cast<int>(hi));
        }
    }
}

}  // namespace Platform::Render
