/*
 * Reads a document from disk, checking its size before and after the read. A response starts out
 * as Failed and becomes Ok only at the end of Read, so an early return needs to set just the
 * error. Fetch runs Read on a detached thread, and `done` is called on that thread.
 */
#include "Platform/Packages/RemoteConfigFileTransport.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace Platform::Packages {

RemoteConfigResponse RemoteConfigFileTransport::Read(const std::string& address, std::size_t maxBytes) {
    namespace fs = std::filesystem;
    RemoteConfigResponse r;
    const std::string path = address.rfind("file://", 0) == 0 ? address.substr(7) : address;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        r.error = "there is no file " + path;
        return r;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        r.error = "cannot read " + path + ": " + ec.message();
        return r;
    }
    if (size > maxBytes) {
        r.error = path + " holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " a document may have";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file sets the fail bit on `s`, not on `in`, so it ends as Ok with an empty body.
    if (!in.good() && !in.eof()) {
        r.error = "cannot read " + path;
        return r;
    }
    r.body = s.str();
    if (r.body.size() > maxBytes) {
        r.error = path + " grew beyond " + std::to_string(maxBytes) + " bytes while it was read";
        r.body.clear();
        return r;
    }
    r.outcome = RemoteConfigResponse::Outcome::Ok;
    return r;
}

void RemoteConfigFileTransport::Fetch(const std::string& address, std::size_t maxBytes, Done done) {
    std::thread([address, maxBytes, done = std::move(done)] { done(Read(address, maxBytes)); }).detach();
}

}  // namespace Platform::Packages
