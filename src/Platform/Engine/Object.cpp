/*
 * Gives each object a shared control record that outlives it, so handles can detect its end.
 */
#include "Platform/Engine/Object.h"

#include <atomic>

namespace Platform::Engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : control_(std::make_shared<ObjectControl>()) { control_->id = g_nextId++; }

Object::~Object() { control_->alive = false; }

}  // namespace Platform::Engine
