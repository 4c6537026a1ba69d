// A devserver for one test, in this process, on a free loopback port, with its own state
// directory (removed at the end). Key pairs are 2048 bits and made once per test run, then
// copied into each server's state, so a test pays for neither key generation nor old records.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Application/BuildSettings.h"
#include "devserver/DevServer.h"

namespace DevserverTest {

namespace fs = std::filesystem;

inline fs::path UniqueTempDir(const std::string& prefix) {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(p);
    return p;
}

inline Devserver::Fault MakeFault(const std::string& text) {
    std::string error;
    auto f = Devserver::Fault::Parse(text, error);
    if (!f) throw std::invalid_argument(error);
    return *f;
}

// The state with keys and secrets, made once.
inline const fs::path& KeyTemplate() {
    static fs::path dir;
    static std::once_flag once;
    std::call_once(once, [] {
        dir = UniqueTempDir("coverun-devserver-keys");
        Devserver::KeyStore keys;
        if (std::string e = keys.Open(dir, 2048, [](const std::string&) {}); !e.empty()) throw std::runtime_error(e);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
    });
    return dir;
}

inline void CopyKeysInto(const fs::path& state) {
    fs::create_directories(state);
    fs::permissions(state, fs::perms::owner_all);
    fs::copy(KeyTemplate() / "keys", state / "keys", fs::copy_options::recursive);
    fs::copy_file(KeyTemplate() / "secrets.json", state / "secrets.json");
}

class TestDevServer {
public:
    explicit TestDevServer(std::vector<Devserver::Fault> faults = {}, bool tls = false) : state_(UniqueTempDir("coverun-devserver")) {
        CopyKeysInto(state_);
        Devserver::DevServerOptions o;
        o.port = 0;
        o.stateDir = state_;
        o.tls = tls;
        o.keyBits = 2048;
        o.faults = std::move(faults);
        o.quiet = true;
        server_ = std::make_unique<Devserver::DevServer>(std::move(o));
        if (std::string e = server_->Start(); !e.empty()) throw std::runtime_error("devserver: " + e);
    }
    ~TestDevServer() {
        server_->Stop();
        std::error_code ec;
        fs::remove_all(state_, ec);
    }
    TestDevServer(const TestDevServer&) = delete;
    TestDevServer& operator=(const TestDevServer&) = delete;

    Devserver::DevServer& Server() const { return *server_; }
    std::string Base() const { return server_->BaseUrl(); }
    const fs::path& State() const { return state_; }
    const Devserver::KeyStore::Secrets& Secrets() const { return server_->Keys().GetSecrets(); }

    // Puts the server's game settings into the build settings (what --settings would do).
    void ApplySettings() const {
        const nlohmann::ordered_json settings = server_->GameSettings();
        for (const auto& [key, value] : settings.items()) Platform::Application::BuildSettings::Set(key, value.get<std::string>());
    }

    // GET of a record view, straight over a socket (not through the game's web layer).
    nlohmann::json Get(const std::string& pathAndQuery) const {
        std::unique_ptr<httplib::Client> c;
        if (server_->BaseUrl().starts_with("https")) {
            auto ssl = std::make_unique<httplib::Client>(server_->BaseUrl());
            ssl->set_ca_cert_path(server_->CaFile().c_str());
            c = std::move(ssl);
        } else {
            c = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
        }
        auto r = c->Get(pathAndQuery);
        if (!r || r->status != 200) throw std::runtime_error("GET " + pathAndQuery + " failed");
        return nlohmann::json::parse(r->body);
    }
    nlohmann::json Records(const std::string& path = "") const {
        return Get(path.empty() ? "/records" : "/records?path=" + httplib::detail::encode_query_param(path))["records"];
    }

private:
    fs::path state_;
    std::unique_ptr<Devserver::DevServer> server_;
};

}  // namespace DevserverTest
