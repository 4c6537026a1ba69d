// A multicast callback list (the engine's events and the game's "on ..." callbacks).
// Listeners added or removed while the event is raised take effect from the next raise.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Platform::Engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    int Add(Listener listener) {
        const int id = nextId_++;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    void Remove(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->first == id) {
                listeners_.erase(it);
                return;
            }
        }
    }
    void Clear() { listeners_.clear(); }
    bool Empty() const { return listeners_.empty(); }
    std::size_t Count() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const auto& [id, l] : snapshot) {
            if (l) l(args...);
        }
    }
    int operator+=(Listener listener) { return Add(std::move(listener)); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace Platform::Engine
