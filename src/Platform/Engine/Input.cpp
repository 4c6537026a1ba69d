#include "Platform/Engine/Input.h"

namespace Platform::Engine {

namespace {
struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    Vector2 position;
};
struct InputState {
    std::deque<PointerEvent> queue;
    bool held = false, down = false, up = false;
    bool capturedByUI = false;
    bool touch = false;
    Vector2 position;
};
InputState& State() {
    static InputState s;
    return s;
}
}  // namespace

bool Input::GetPointerDown() { return State().down; }
bool Input::GetPointer() { return State().held; }
bool Input::GetPointerUp() { return State().up; }
Vector2 Input::PointerPosition() { return State().position; }
bool Input::TouchSupported() { return State().touch; }
void Input::SetTouchSupported(bool supported) { State().touch = supported; }

void Input::QueueDown(Vector2 screen) { State().queue.push_back({PointerEvent::Kind::Down, screen}); }
void Input::QueueMove(Vector2 screen) { State().queue.push_back({PointerEvent::Kind::Move, screen}); }
void Input::QueueUp(Vector2 screen) { State().queue.push_back({PointerEvent::Kind::Up, screen}); }

void Input::BeginFrame() {
    InputState& s = State();
    if (s.up) s.capturedByUI = false;
    s.down = false;
    s.up = false;
    // Apply events until one would change the button twice in this frame.
    while (!s.queue.empty()) {
        const PointerEvent e = s.queue.front();
        if (e.kind == PointerEvent::Kind::Down) {
            if (s.down || s.up || s.held) {
                if (s.held && !s.down && !s.up) {
                    // A second down without an up (lost release): treat as a fresh press.
                    s.queue.pop_front();
                    s.position = e.position;
                    s.down = true;
                    continue;
                }
                break;
            }
            s.queue.pop_front();
            s.position = e.position;
            s.down = true;
            s.held = true;
        } else if (e.kind == PointerEvent::Kind::Up) {
            if (s.down || s.up) break;  // release lands in the next frame
            s.queue.pop_front();
            s.position = e.position;
            if (s.held) {
                s.up = true;
                s.held = false;
            }
        } else {
            // A press is seen where it happened: moves after it wait for the next frame.
            if (s.up || s.down) break;
            s.queue.pop_front();
            s.position = e.position;
        }
    }
}

void Input::Reset() { State() = InputState{}; }

bool Input::PointerCapturedByUI() { return State().capturedByUI; }
void Input::SetPointerCapturedByUI(bool captured) { State().capturedByUI = captured; }

}  // namespace Platform::Engine
