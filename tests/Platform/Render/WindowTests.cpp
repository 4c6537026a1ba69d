// The window's pointer: mouse and touch reach the game in viewport pixels through the
// letterbox, one pointer at a time. Needs a display (run under xvfb-run in CI); without one the
// tests are skipped, and DisplayTests checks the no-display path.
#include "Platform/Application/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Application/WindowNative.h"

namespace Platform::Application {
namespace {

using Kind = Window::Event::Kind;

// The tests put raw SDL events into SDL's queue and then read what PollEvents makes of them, so
// the translation runs on a real window. A whole gesture is usually queued first and drained in
// one call, which lets a test check the number and order of the results as well as their contents.
// Pointer state lives in the window between events, so each test opens its own.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window::Options o;
        o.width = 700;  // the 9:16 picture is 506 wide, with bars of 97 at each side
        o.height = 900;
        o.vsync = false;
        std::string error;
        window = Window::Open(o, error);
        // The skip leaves SetUp at once, so the poll below never meets a null window, and the test
        // body does not run.
        if (!window) GTEST_SKIP() << "no display: " << error;
        window->PollEvents();  // the window's own start-up events
    }
    void TearDown() override { window.reset(); }

    // Coordinates are window points, as SDL reports them for a mouse, not output pixels. A type
    // other than motion is filled in as a left button event. The zeroed event leaves the mouse id
    // at 0, so it is not taken for a copy of a touch.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // SDL gives touch positions as shares of the window from 0 to 1, so 0.5 is the middle whatever
    // the size.
    void Finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        SDL_PushEvent(&e);
    }
    // Drains the queue completely and keeps just the pointer events; the other kinds are lost to
    // later calls. A second call therefore sees only what was queued after the first.
    std::vector<Window::Event> Pointer() {
        std::vector<Window::Event> out;
        for (const auto& e : window->PollEvents()) {
            if (e.kind == Kind::PointerDown || e.kind == Kind::PointerMove || e.kind == Kind::PointerUp) out.push_back(e);
        }
        return out;
    }

    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, TheGameIsLetterboxedInTheWindow) {
    const Display::Area v = window->Viewport();
    EXPECT_EQ(v.height, window->OutputHeight());
    // Whole pixels cannot hit 9:16 exactly: 506 / 900 is 0.5622 against 0.5625, well within the
    // tolerance.
    EXPECT_NEAR(static_cast<double>(v.width) / v.height, 9.0 / 16.0, 0.01);
    EXPECT_EQ(v.x, (window->OutputWidth() - v.width) / 2);
}

TEST_F(WindowTest, MousePressesArriveInViewportPixels) {
    const Display::Area v = window->Viewport();
    // On a high-density display the output has more pixels than the window has points. At scale 2
    // the left bar is about 194 pixels but 97 points, so the viewport's edge is divided by the
    // scale before it is used as a mouse position, and expected offsets are multiplied by it.
    const float scale = static_cast<float>(window->OutputWidth()) / 700.0f;  // output pixels per window point
    const int left = static_cast<int>(static_cast<float>(v.x) / scale);
    Mouse(SDL_MOUSEBUTTONDOWN, left + 100, 450);
    Mouse(SDL_MOUSEMOTION, left + 150, 460);
    Mouse(SDL_MOUSEMOTION, 5, 460);  // dragged out over the bar: held at the viewport's edge
    Mouse(SDL_MOUSEBUTTONUP, 5, 470);
    const auto events = Pointer();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, Kind::PointerDown);
    // At scale 1 the press is at 97 + 100 = 197 points, and taking off the 97 pixel bar leaves
    // 100. The tolerance of one pixel absorbs the fraction dropped when the edge was cast to a
    // whole number.
    EXPECT_NEAR(events[0].position.x, 100 * scale, 1.0f);
    EXPECT_NEAR(events[0].position.y, 450 * scale, 1.0f);
    EXPECT_NEAR(events[1].position.x, 150 * scale, 1.0f);
    // Without the clamp, point 5 would come out as 5 - 97 = -92.
    EXPECT_FLOAT_EQ(events[2].position.x, 0.0f);
    EXPECT_EQ(events[3].kind, Kind::PointerUp);
}

// Point 10 lies within the 97 wide bar. The release has to be dropped too, or the game would see a
// pointer go up that never went down.
TEST_F(WindowTest, APressOnTheBarsIsNotAPressOnTheGame) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 450);
    Mouse(SDL_MOUSEBUTTONUP, 10, 450);
    EXPECT_TRUE(Pointer().empty());
}

TEST_F(WindowTest, OnlyTheFirstFingerDrawsAndItsCopiedMouseEventsAreIgnored) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 8, 0.6f, 0.6f);  // a second finger while the first is down
    Finger(SDL_FINGERMOTION, 8, 0.6f, 0.7f);
    Finger(SDL_FINGERMOTION, 7, 0.5f, 0.6f);
    // SDL can repeat a touch as a mouse event marked with SDL_TOUCH_MOUSEID. Taking both would
    // report the same press twice, so the marked copy must vanish.
    SDL_Event copied{};
    copied.type = SDL_MOUSEBUTTONDOWN;
    copied.button.which = SDL_TOUCH_MOUSEID;
    copied.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&copied);
    Finger(SDL_FINGERUP, 7, 0.5f, 0.6f);
    const auto events = Pointer();
    // Finger 8's press and move and the copied mouse press are gone, which leaves the down, move
    // and up of finger 7.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::PointerDown);
    // The bars are equally wide, so the middle of the window is also the middle of the viewport:
    // 350 - 97 = 253, half of 506.
    EXPECT_NEAR(events[0].position.x, window->Viewport().width * 0.5f, 1.0f);
    // There are no bars above or below, so the height needs no offset: 0.6 of 900 is 540.
    EXPECT_NEAR(events[1].position.y, window->OutputHeight() * 0.6f, 1.0f);
    EXPECT_EQ(events[2].kind, Kind::PointerUp);
}

// No button release is queued here. The window must make the PointerUp itself, after reporting
// FocusLost, or the game would go on holding a pointer whose real release may go to another
// window.
TEST_F(WindowTest, LosingFocusLetsGoOfAHeldPointer) {
    const Display::Area v = window->Viewport();
    const float scale = static_cast<float>(window->OutputWidth()) / 700.0f;
    Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(static_cast<float>(v.x) / scale) + 50, 300);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL window events name their window by id, so the made-up one carries the id of the window
    // under test.
    focus.window.windowID = SDL_GetWindowID(WindowNative::Handle(*window));
    SDL_PushEvent(&focus);
    const auto all = window->PollEvents();
    std::vector<Kind> kinds;
    for (const auto& e : all) kinds.push_back(e.kind);
    ASSERT_EQ(kinds, (std::vector<Kind>{Kind::PointerDown, Kind::FocusLost, Kind::PointerUp}));
    EXPECT_NEAR(all[2].position.x, 50 * scale, 1.0f) << "released where it was";
}

TEST_F(WindowTest, KeysTextTheWheelAndTheOtherButtonsArriveAsTheWindowsOwnEvents) {
    // Queues one key event by its key symbol, the layout-dependent code, along with the modifiers
    // held at that moment.
    const auto key = [](Uint32 type, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    };
    key(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL);
    key(SDL_KEYDOWN, SDLK_KP_7, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_F1, KMOD_RSHIFT);
    key(SDL_KEYDOWN, SDLK_KP_PLUS, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_CAPSLOCK, KMOD_NONE);
    key(SDL_KEYUP, SDLK_s, KMOD_NONE);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "?");
    SDL_PushEvent(&text);
    std::vector<Window::Event> events;
    for (auto& e : window->PollEvents()) {
        if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp || e.kind == Kind::Text) events.push_back(e);
    }
    // Six key events and one text. Caps Lock counts among them: a key without a name of its own
    // still arrives, as Unknown, instead of being dropped.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].key, Window::Key::S);
    // The left Ctrl here and the right Shift below both come out as plain flags, with no side
    // given.
    EXPECT_EQ(events[0].modifiers, (Window::Modifiers{.ctrl = true}));
    EXPECT_EQ(events[1].key, Window::Key::Digit7) << "the keypad's digits are digits";
    EXPECT_EQ(events[2].key, Window::Key::F1);
    EXPECT_TRUE(events[2].modifiers.shift);
    EXPECT_EQ(events[3].key, Window::Key::Plus);
    EXPECT_EQ(events[4].key, Window::Key::Unknown);
    EXPECT_EQ(events[5].kind, Kind::KeyUp);
    EXPECT_EQ(events[6].kind, Kind::Text);
    EXPECT_EQ(events[6].text, "?");

    const Display::Area v = window->Viewport();
    const float scale = static_cast<float>(window->OutputWidth()) / 700.0f;
    const int inside = static_cast<int>(static_cast<float>(v.x) / scale) + 60;
    SDL_Event middle{};
    middle.type = SDL_MOUSEBUTTONDOWN;
    middle.button.button = SDL_BUTTON_MIDDLE;
    middle.button.x = inside;
    middle.button.y = 300;
    SDL_PushEvent(&middle);
    Mouse(SDL_MOUSEMOTION, 3, 310);  // dragged over the bar: still the middle drag, at the edge
    // Only the type changes, so the release keeps the inside position of the press although the
    // drag ended over the bar.
    middle.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&middle);
    const auto pointer = Pointer();
    ASSERT_EQ(pointer.size(), 3u);
    EXPECT_EQ(pointer[0].kind, Kind::PointerDown);
    EXPECT_EQ(pointer[0].button, Window::Button::Middle);
    EXPECT_EQ(pointer[1].kind, Kind::PointerMove);
    EXPECT_FLOAT_EQ(pointer[1].position.x, 0.0f);
    EXPECT_EQ(pointer[2].kind, Kind::PointerUp);
    EXPECT_EQ(pointer[2].button, Window::Button::Middle);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // In SDL a negative y scrolls towards the user; the sign must pass through unchanged.
    wheel.wheel.y = -2;
    wheel.wheel.mouseX = inside;
    wheel.wheel.mouseY = 400;
    SDL_PushEvent(&wheel);
    // The checks sit inside a loop that would pass if no wheel event came at all, so the flag
    // proves that one did.
    bool sawWheel = false;
    for (const auto& e : window->PollEvents()) {
        if (e.kind != Kind::Wheel) continue;
        sawWheel = true;
        EXPECT_FLOAT_EQ(e.wheel, -2.0f);
        EXPECT_NEAR(e.position.x, 60 * scale, 1.0f);
    }
    EXPECT_TRUE(sawWheel);
}

TEST_F(WindowTest, TheScreenSaverIsHeldOffOnlyWhileAsked) {
    window->InhibitScreenSaver(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    window->InhibitScreenSaver(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(WindowTest, InjectedEventsComeAfterTheSystemsOwnInOrder) {
    Mouse(SDL_MOUSEMOTION, static_cast<int>(window->Viewport().x / (window->OutputWidth() / 700.0f)) + 20, 100);
    window->Inject(Window::Event(Kind::FocusLost));
    window->Inject(Window::Event(Kind::Quit));
    std::vector<Kind> kinds;
    for (const auto& e : window->PollEvents()) kinds.push_back(e.kind);
    // The move arrives although no button is held, and since nothing is pressed, FocusLost brings
    // no PointerUp with it.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::PointerMove, Kind::FocusLost, Kind::Quit}));
    EXPECT_TRUE(window->PollEvents().empty()) << "each is given once";
}

}  // namespace
}  // namespace Platform::Application
