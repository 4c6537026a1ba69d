// Turns downloaded picture bytes into textures on a worker thread, so a frame never stalls on
// decoding a large icon. Jobs go in and results come out on the thread that owns the decoder
// (the web client's, i.e. the main thread); only the decoding itself runs on the worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Web/Texture2D.h"

namespace Platform::Web {

class TextureDecoder {
public:
    struct Result {
        std::uint64_t id = 0;
        std::shared_ptr<const Texture2D> texture;  // null when the bytes were refused
        std::string error;                         // why, when refused
        std::string bytes;                         // the input, handed back
    };

    TextureDecoder();
    ~TextureDecoder();
    TextureDecoder(const TextureDecoder&) = delete;
    TextureDecoder& operator=(const TextureDecoder&) = delete;

    // Queues `bytes` for decoding; pictures larger than `maxSide` on a side are refused, and
    // accepted ones are halved until they fit within `fitSide` (0: kept as they are).
    // Returns the job's id.
    std::uint64_t Submit(std::string bytes, int maxSide, int fitSide = 0);
    // Forgets a job: its result is dropped when it comes.
    void Cancel(std::uint64_t id);
    // The results that finished since the last call, in the order they finished.
    std::vector<Result> TakeFinished();
    // Jobs queued or being decoded.
    std::size_t Pending() const;

private:
    struct Job {
        std::uint64_t id;
        std::string bytes;
        int maxSide;
        int fitSide;
    };
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Result> finished_;
    std::vector<std::uint64_t> cancelled_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::uint64_t nextId_ = 1;
    std::thread worker_;
};

}  // namespace Platform::Web
