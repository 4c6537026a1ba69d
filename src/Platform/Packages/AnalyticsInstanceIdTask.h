// The answer to an app-instance id query, which the service gives asynchronously: the
// continuation runs on the main thread at the start of a later frame, never inside the call
// that asked. Three outcomes: completed with an id, completed without one (collection is
// switched off), or failed with an error text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform::Packages {

struct AnalyticsInstanceIdResult {
    bool faulted = false;
    std::optional<std::string> id;  // 32 lower-case hex digits, when completed with a value
    std::string error;              // when faulted
};

class AnalyticsInstanceIdTask {
public:
    struct State {
        bool done = false;
        AnalyticsInstanceIdResult result;
        std::function<void(const AnalyticsInstanceIdResult&)> continuation;
    };

    explicit AnalyticsInstanceIdTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Runs `continuation` once with the result, on the main thread, in a later frame.
    void ContinueWithOnMainThread(std::function<void(const AnalyticsInstanceIdResult&)> continuation) const {
        state_->continuation = std::move(continuation);
    }
    bool IsCompleted() const { return state_->done; }
    bool IsFaulted() const { return state_->done && state_->result.faulted; }
    const AnalyticsInstanceIdResult& Result() const { return state_->result; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace Platform::Packages
