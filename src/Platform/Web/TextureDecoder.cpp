#include "Platform/Web/TextureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace Platform::Web {

namespace {
std::once_flag g_codecs;
}  // namespace

TextureDecoder::TextureDecoder() {
    worker_ = std::thread([this] {
        Run();
        // SDL keeps per-thread state (its error text) for threads it did not start; this one
        // ends here, so its state goes with it.
        SDL_TLSCleanup();
    });
}

TextureDecoder::~TextureDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::uint64_t TextureDecoder::Submit(std::string bytes, int maxSide, int fitSide) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        jobs_.push_back(Job{id, std::move(bytes), maxSide, fitSide});
    }
    wake_.notify_one();
    return id;
}

void TextureDecoder::Cancel(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto queued = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.id == id; });
    if (queued != jobs_.end()) {
        jobs_.erase(queued);
        return;
    }
    std::erase_if(finished_, [&](const Result& r) { return r.id == id; });
    if (busy_ != 0) cancelled_.push_back(id);  // the worker drops it when it is done
}

std::vector<TextureDecoder::Result> TextureDecoder::TakeFinished() {
    std::lock_guard lock(mutex_);
    std::vector<Result> out = std::move(finished_);
    finished_.clear();
    return out;
}

std::size_t TextureDecoder::Pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + busy_ + finished_.size();
}

void TextureDecoder::Run() {
    // The image library loads its codecs on first use, which takes milliseconds and must not
    // race between decoders: once per process, on a worker.
    std::call_once(g_codecs, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();
        Result result;
        result.id = job.id;
        result.texture = Texture2D::Decode(job.bytes, result.error, job.maxSide);
        if (result.texture && job.fitSide > 0) result.texture = Texture2D::FitWithin(std::move(result.texture), job.fitSide);
        result.bytes = std::move(job.bytes);
        lock.lock();
        --busy_;
        const auto dropped = std::find(cancelled_.begin(), cancelled_.end(), job.id);
        if (dropped != cancelled_.end()) {
            cancelled_.erase(dropped);
        } else {
            finished_.push_back(std::move(result));
        }
    }
}

}  // namespace Platform::Web
