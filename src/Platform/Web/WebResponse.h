// What a finished web request came to. Filled once, on the main thread, when the transfer ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Web/Texture2D.h"

namespace Platform::Web {

enum class WebResult {
    InProgress,           // not finished yet (or never sent)
    Success,              // the transfer completed with a status below 400
    ConnectionError,      // no answer: refused address, connect or TLS failure, time-out, dropped
    ProtocolError,        // the server answered with an HTTP error status (400 and above)
    DataProcessingError,  // the answer could not be used: too large, or not a picture
};

const char* ToString(WebResult result);

struct WebResponse {
    WebResult result = WebResult::InProgress;
    long status = 0;           // HTTP status; 0 when no status line arrived
    std::string text;          // the response body as received (also on errors)
    std::string error;         // what went wrong, without secrets; empty on success
    std::shared_ptr<const Texture2D> texture;  // texture requests only, on success
    double milliseconds = 0;   // from sending to the end of the transfer
    // The last answer's header fields in the order received (a followed redirect's are gone).
    std::vector<std::pair<std::string, std::string>> headers;

    bool Succeeded() const { return result == WebResult::Success; }
    // The value of the first header field called `name` (any case), or "" when there is none.
    std::string Header(std::string_view name) const;
};

}  // namespace Platform::Web
