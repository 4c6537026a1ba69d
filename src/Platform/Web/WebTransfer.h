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
    int maxTextureSide = 4096;  // Texture2D::MAX_SIDE
    int fitTextureSide = 0;     // halve larger pictures until they fit; 0: as they are
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    std::size_t maxResponseBytes = 8u << 20;

    // Where it is.
    bool sent = false;
    bool done = false;
    std::chrono::steady_clock::time_point sentAt{};  // for the journal of a request aborted early
    WebClient* client = nullptr;  // while in flight
    void* easy = nullptr;         // the client's transfer handle while in flight
    WebResponse response;
    std::function<void(const WebResponse&)> onDone;

    // A secret header or query value (the API token, the API secret): the request never leaves
    // its origin, so libcurl follows no redirect for it and the client follows same-origin ones.
    bool carriesSecret = false;
    int redirects = 0;           // same-origin redirects followed by the client
    double earlierMilliseconds = 0;  // the hops before the followed redirects

    // Filled by the transfer callbacks.
    std::string statusLine;
    bool overLimit = false;
    std::array<char, 256> errorBuffer{};  // libcurl's CURL_ERROR_SIZE
    std::uint64_t decodeJob = 0;          // texture requests: the decoder's job while decoding
    bool paused = false;                  // over this poll's reading budget: reads on at the next poll
};

}  // namespace Platform::Web
