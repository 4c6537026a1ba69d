// Internal: the state one request shares between its WebRequest handle and the WebClient that
// runs it. Not for game code.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Web/WebResponse.h"

namespace Platform::Web {

class WebClient;

struct WebTransfer {
    // What to send.
    std::string method;
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool wantTexture = false;
    int maxTextureSide = 4096;  // Texture2D::kMaxSide
    int fitTextureSide = 0;     // halve larger pictures until they fit; 0: as they are
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    std::size_t maxResponseBytes = 8u << 20;

    // Where it is.
    bool sent = false;
    bool done = false;
    WebClient* client = nullptr;  // while in flight
    void* easy = nullptr;         // the client's transfer handle while in flight
    WebResponse response;
    std::function<void(const WebResponse&)> onDone;

    // Filled by the transfer callbacks.
    std::string statusLine;
    bool overLimit = false;
    std::array<char, 256> errorBuffer{};  // libcurl's CURL_ERROR_SIZE
    std::uint64_t decodeJob = 0;          // texture requests: the decoder's job while decoding
    bool paused = false;                  // texture requests: waiting for the next poll to read on
};

}  // namespace Platform::Web
