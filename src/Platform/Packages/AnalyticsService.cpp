/*
 * Ties event storage, the installation id and uploading to the frame loop. LogEvent appends to the
 * log at once with a wall-clock time, while an id query just queues a shared state that
 * OnFrameStart fills and hands to its continuation. The same frame step then drives the uploader,
 * provided a collector is set, collection is on, events are unsent and an id is available. The log
 * is opened and the id loaded or made on first need.
 */
#include "Platform/Packages/AnalyticsService.h"

#include <cctype>
#include <random>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/Web/WebClient.h"

namespace Platform::Packages {

using Engine::Log;

namespace {

bool IsInstanceId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Each 32-bit draw gives eight digits, lowest four bits first, so 0x1234abcd becomes "dcba4321";
// four draws make the 32 digits IsInstanceId demands.
std::string NewInstanceId() {
    std::random_device device;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = device();
        for (int k = 0; k < 8; ++k, v >>= 4) out += HEX[v & 15];
    }
    return out;
}

double UnixNow() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

}  // namespace

// The uploader is built from *log_, so log_ must stay declared before uploader_. The log gets the
// path spelled out because directory_ is still empty while the initialisers run.
AnalyticsService::AnalyticsService(Engine::World& world)
    : world_(world),
      log_(std::make_unique<AnalyticsEventLog>(Application::Paths::DataDir() / "analytics")),
      uploader_(*log_, world.Service<Web::WebClient>()) {
    directory_ = Application::Paths::DataDir() / "analytics";
    world.AddSystem(this);
}

AnalyticsService::~AnalyticsService() { world_.RemoveSystem(this); }

AnalyticsService& AnalyticsService::Current() { return Engine::World::Current().Service<AnalyticsService>(); }

std::filesystem::path AnalyticsService::Directory() { return directory_; }

AnalyticsEventLog& AnalyticsService::EventLog() {
    EnsureOpen();
    return *log_;
}

bool AnalyticsService::EnsureOpen() {
    if (!opened_) {
        // Set before opening, so a failed open is not tried again by this service and LogEvent
        // drops its events from then on.
        opened_ = true;
        log_->Open();
    }
    return log_->IsOpen();
}

void AnalyticsService::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    if (!collectionEnabled_) return;
    if (name.empty()) {
        Log::Warning("[Analytics] An event without a name was dropped");
        return;
    }
    if (!EnsureOpen()) return;
    log_->Append(name, parameters, UnixNow());
}

// Collection may be switched on or off until the answer: OnFrameStart looks at the setting, not
// this call.
AnalyticsInstanceIdTask AnalyticsService::GetAnalyticsInstanceIdAsync() {
    auto state = std::make_shared<AnalyticsInstanceIdTask::State>();
    queries_.push_back(state);
    return AnalyticsInstanceIdTask(state);
}

std::optional<std::string> AnalyticsService::InstanceId(std::string& error) {
    if (instanceId_) return instanceId_;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    const auto file = directory_ / "app_instance_id";
    const auto read = Prefs::AtomicFile::Read(file, Prefs::AtomicFile::STORE_MAX_BYTES);
    if (read.ok) {
        // The file is written with a trailing newline, which must go before the check for exactly
        // 32 characters.
        std::string text = read.content;
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        if (IsInstanceId(text)) {
            instanceId_ = text;
            return instanceId_;
        }
        Log::Warning("[Analytics] The stored app instance id is unreadable; a new one replaces it");
        Prefs::AtomicFile::SetAside(file);
    } else if (!read.missing) {
        // A file that exists but cannot be read is an error, not a reason for a new id; otherwise
        // a passing read failure would change the installation's identity.
        error = "Cannot read the app instance id: " + read.error;
        return std::nullopt;
    }
    const std::string id = NewInstanceId();
    if (auto w = Prefs::AtomicFile::Write(file, id + "\n"); !w) {
        error = "Cannot store a new app instance id: " + w.error;
        return std::nullopt;
    }
    // Remembered after the write succeeded, so an id that was never stored is not handed out.
    instanceId_ = id;
    return instanceId_;
}

void AnalyticsService::OnFrameStart() {
    if (!queries_.empty()) {
        // Answer every query asked before this frame; continuations may ask again (next frame).
        auto asked = std::move(queries_);
        // A moved-from vector has no guaranteed content, and continuations may push new queries
        // into it during the loop.
        queries_.clear();
        for (auto& q : asked) {
            // A state queued again for a late continuation keeps its first answer, even if
            // collection was switched since.
            if (!q->done) {
                q->done = true;
                if (!collectionEnabled_) {
                    q->result = {};
                } else {
                    std::string error;
                    q->result.id = InstanceId(error);
                    q->result.faulted = !q->result.id;
                    q->result.error = error;
                }
            }
            if (q->continuation) {
                auto continuation = std::move(q->continuation);
                q->continuation = nullptr;
                // Catching here lets the remaining queries and the upload step go on after one
                // continuation throws.
                try {
                    continuation(q->result);
                } catch (const std::exception& e) {
                    Log::Error(std::string("[Analytics] An app instance id continuation failed: ") + e.what());
                }
            } else if (q.use_count() > 1) {
                // Someone still holds the task and may attach a continuation later.
                queries_.push_back(q);
            }
        }
    }

    const std::string collector = Application::BuildSettings::Get("analytics_collector_url");
    if (collector.empty() || !collectionEnabled_) return;
    if (!EnsureOpen() || log_->Unsent().empty()) return;
    std::string error;
    const auto id = InstanceId(error);
    if (!id) return;
    uploader_.Tick(AnalyticsUploader::Clock::now(), collector, *id, Application::BuildSettings::Get("package_identifier"));
}

}  // namespace Platform::Packages
