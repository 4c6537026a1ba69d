/*
 * Opens an SDL window with a renderer and turns SDL's event queue into the game's own events, in
 * pixels of a letterboxed viewport. Opening runs in a fixed order: video, placement, window,
 * renderer, a refit to the real frame, then the sizes that the coordinate conversions rely on.
 * From then on each frame polls events, paints the bars, lets the game draw and presents. Mouse
 * and touch go through one small state in Native that records who holds the pointer, so a press
 * and its release come from the same device. Losing focus resets that state, and a change of size
 * or display recomputes the viewport.
 */
#include "Platform/Application/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "Platform/Application/WindowNative.h"
#include "Platform/Application/WindowPlacement.h"
#include "Platform/Engine/Log.h"

namespace Platform::Application {

using Engine::Log;
using Engine::Vector2;

namespace {

// The GL implementation behind an accelerated renderer, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)";
// empty when the renderer is not GL-based or cannot tell.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // The prefix test accepts each of SDL's GL renderers, such as "opengl" and "opengles2"; a
    // Direct3D, Metal or software renderer gives an empty name.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0) return "";
    // glGetString answers only for a context that is current on this thread.
    if (!SDL_GL_GetCurrentContext()) return "";
    using GetString = const unsigned char* (*)(unsigned int);
    // The function is looked up at run time, so the program need not link against a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const unsigned char* name = getString ? getString(GL_RENDERER_NAME) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// GL drivers that rasterise on the CPU: slower here than SDL's own software renderer, and they
// bring a compiler and a thread pool with them (about 90 MB).
bool IsSoftwareGl(const std::string& name) {
    // Matched as substrings, since drivers add their version: "llvmpipe (LLVM 15.0.6, 256 bits)"
    // contains "llvmpipe". An empty name matches none and counts as not software.
    for (const char* kind : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (name.find(kind) != std::string::npos) return true;
    }
    return false;
}

// The display areas the window may use: without panels and docks, in screen points.
std::vector<Window::Placement> UsableDisplays() {
    std::vector<Window::Placement> out;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        // Displays that report no usable area are skipped, so a position in this list is not
        // necessarily SDL's display index. The list may be empty.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

// Each KMOD mask covers the left and the right key, so either one sets the flag.
Window::Modifiers ModifiersFrom(Uint16 mod) {
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

}  // namespace

// Keeps the SDL types out of the header. It also holds the pointer's state between calls to
// PollEvents, because a press and its release often arrive in different polls.
struct Window::Native {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The one pointer: who holds it (mouse, or a finger id) while it is down.
    enum class Holder { None, Mouse, Finger };
    // While this is not None, presses from the other device and from further fingers are dropped.
    // Only the holder's own release or a loss of focus sets it back.
    Holder holder = Holder::None;
    // Meaningful only while holder is Finger; the old id stays here after the release.
    SDL_FingerID finger = 0;
    // The bit is 1 shifted by the Button value: Middle (1) gives 2, Secondary (2) gives 4, and
    // both held give 6. These buttons are tracked apart from holder, so they can be down together
    // with the pointer.
    unsigned otherButtons = 0;  // middle and secondary mouse buttons held, bits by Button
    // Viewport position of the latest pointer or wheel event that was passed on. Key and text
    // events carry it, and so do the releases made up when focus is lost.
    Vector2 lastPointer;

    static void PointerFrom(Window& w, const SDL_Event& e, std::vector<Event>& out);
    static void OtherButtonFrom(Window& w, const SDL_Event& e, std::vector<Event>& out);
    // Fits the window again once its real frame is known.
    void RefitToFrame(const WindowPlacement::Request& request, const std::vector<Placement>& displays);
};

// Both pointers stay owned by the window and are destroyed with it, so callers must neither free
// them nor keep them longer.
SDL_Window* WindowNative::Handle(const Window& window) { return window.native_->window; }
SDL_Renderer* WindowNative::Renderer(const Window& window) { return window.native_->renderer; }

Window::Key WindowNative::KeyFrom(SDL_Keycode code) {
    using K = Window::Key;
    // Counts on from the first key of a run, so the letters, digits and function keys must stay
    // consecutive in Window::Key. For example, SDLK_c is SDLK_a + 2, which gives A + 2 = C.
    const auto offset = [](K first, int by) { return static_cast<K>(static_cast<int>(first) + by); };
    if (code >= SDLK_a && code <= SDLK_z) return offset(K::A, code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return offset(K::Digit0, code - SDLK_0);
    // SDL places keypad 0 after keypad 9, so this run starts at 1 and keypad 0 is handled in the
    // switch. Keypad 3 gives Digit1 + 2 = Digit3.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return offset(K::Digit1, code - SDLK_KP_1);
    if (code >= SDLK_F1 && code <= SDLK_F12) return offset(K::F1, code - SDLK_F1);
    switch (code) {
        case SDLK_KP_0: return K::Digit0;
        case SDLK_ESCAPE: return K::Escape;
        case SDLK_RETURN: case SDLK_KP_ENTER: return K::Enter;
        case SDLK_TAB: return K::Tab;
        case SDLK_SPACE: return K::Space;
        case SDLK_BACKSPACE: return K::Backspace;
        case SDLK_DELETE: return K::Delete;
        case SDLK_INSERT: return K::Insert;
        case SDLK_HOME: return K::Home;
        case SDLK_END: return K::End;
        case SDLK_PAGEUP: return K::PageUp;
        case SDLK_PAGEDOWN: return K::PageDown;
        case SDLK_LEFT: return K::Left;
        case SDLK_RIGHT: return K::Right;
        case SDLK_UP: return K::Up;
        case SDLK_DOWN: return K::Down;
        case SDLK_PLUS: case SDLK_KP_PLUS: return K::Plus;
        case SDLK_MINUS: case SDLK_KP_MINUS: return K::Minus;
        case SDLK_EQUALS: return K::Equals;
        case SDLK_LEFTBRACKET: return K::BracketLeft;
        case SDLK_RIGHTBRACKET: return K::BracketRight;
        case SDLK_SLASH: case SDLK_KP_DIVIDE: return K::Slash;
        case SDLK_BACKSLASH: return K::Backslash;
        case SDLK_COMMA: return K::Comma;
        case SDLK_PERIOD: return K::Period;
        case SDLK_SEMICOLON: return K::Semicolon;
        case SDLK_QUOTE: return K::Apostrophe;
        case SDLK_BACKQUOTE: return K::Grave;
        default: return K::Unknown;
    }
}

// Defined here, like the destructor, because unique_ptr needs the complete Native type. native_ is
// therefore set from the start, though its window and renderer are still null.
Window::Window() : native_(std::make_unique<Native>()) {}

// On each failure `error` is set and null returned; the half-built window is then destroyed, which
// releases whatever had been created up to that point.
std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
    std::unique_ptr<Window> w(new Window());
    Native& n = *w->native_;
    w->aspectW_ = options.aspectWidth;
    w->aspectH_ = options.aspectHeight;
    // Touches are handled as touches; the mouse events SDL would copy from them are ignored.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The game decides when the screen may blank (its sleep timeout), not the window's opening.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Video may already be running for someone else. ownsVideo_ is set only when it was started
    // here, so that the destructor stops only what this window started.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display is available (") + SDL_GetError() + ")";
            return nullptr;
        }
        w->ownsVideo_ = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers initialise without trouble but show nothing on a screen, so they are treated
    // as having no display.
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
        error = std::string("no display is available (video driver \"") + driver + "\")";
        return nullptr;
    }
    WindowPlacement::Request request;
    request.remembered = options.remembered;
    request.fit = options.fitDisplay;
    // Width and height are raised to at least 1, so a zero or negative option never reaches the
    // placement.
    request.width = std::max(options.width, 1);
    request.height = std::max(options.height, 1);
    request.aspectWidth = options.aspectWidth;
    request.aspectHeight = options.aspectHeight;
    const std::vector<Placement> displays = UsableDisplays();
    // The real frame cannot be measured before the window exists, so the first choice uses assumed
    // borders. RefitToFrame corrects it later.
    const Placement placed = WindowPlacement::Choose(request, displays, WindowPlacement::ASSUMED_BORDERS);
    // True only if the remembered placement came back unchanged. It then also keeps the refit
    // below from moving or resizing a restored window.
    const bool restored = options.remembered && placed == *options.remembered;
    const auto windowPos = [](int at) { return at == WindowPlacement::CENTRED ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : at; };
    // Shared by both attempts, so a window opened again after the GL driver is dropped gets the
    // same title, place and size.
    const auto openWindow = [&] {
        n.window = SDL_CreateWindow(options.title.c_str(), windowPos(placed.x), windowPos(placed.y), placed.width, placed.height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!n.window) error = std::string("the window cannot be opened (") + SDL_GetError() + ")";
        return n.window != nullptr;
    };
    if (!openWindow()) return nullptr;
    bool software = options.software;
    if (!software) {
        // Vsync is only a request here; what the renderer really has is read back from its flags
        // further down.
        n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!n.renderer) Log::Info(std::string("No GPU renderer (") + SDL_GetError() + "); drawing in software");
        // If no renderer was made, the name is empty and this branch is skipped: the window stays
        // and gets the software renderer below.
        if (const std::string gl = n.renderer ? GlRendererName(n.renderer) : ""; IsSoftwareGl(gl)) {
            // No GPU behind it: start again without GL, so its driver is unloaded with the window.
            Log::Info("The GL driver draws on the CPU (" + gl + "); using the software renderer instead");
            // The renderer goes before its window. Both pointers are set to null at once, because
            // the destructor would otherwise destroy them a second time if reopening fails.
            SDL_DestroyRenderer(n.renderer);
            n.renderer = nullptr;
            SDL_DestroyWindow(n.window);
            n.window = nullptr;
            software = true;
            if (!openWindow()) return nullptr;
        }
    }
    // Reached in three ways: software drawing was asked for, no accelerated renderer could be
    // made, or the GL driver turned out to draw on the CPU.
    if (!n.renderer) {
        // The window's own surface, without a GL texture behind it.
        if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!n.renderer) {
        error = std::string("no renderer is available (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(n.renderer, &info) == 0) {
        w->rendererName_ = info.name ? info.name : "";
        w->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(n.window);
    // SDL reports a rate of 0 when it does not know it; the default of 60 then stands.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        w->refreshRate_ = mode.refresh_rate;
    }
    Display::SetRefreshRate(w->refreshRate_);
    // Must come before RefreshSizes, so that the output size and viewport are taken from the
    // window after the refit.
    if (options.fitDisplay && !restored) n.RefitToFrame(request, displays);
    // SDL sends typed text only while text input is on; without this no Text events would arrive.
    SDL_StartTextInput();
    w->InhibitScreenSaver(false);
    w->RefreshSizes();
    const Placement now = w->CurrentPlacement();
    Log::Info("Window " + std::to_string(now.width) + "x" + std::to_string(now.height) + (restored ? " (as last time)" : "") +
              " with the " + w->rendererName_ + " renderer" + (w->vsync_ ? " (vsync)" : "") + ", display at " +
              std::to_string(w->refreshRate_) + " Hz");
    return w;
}

void Window::Native::RefitToFrame(const WindowPlacement::Request& request, const std::vector<Placement>& displays) {
    // The frame is known once the window manager has drawn it; without a window manager (or
    // one that does not say) there is none.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
    const WindowPlacement::Borders borders{top, left, bottom, right};
    // The first placement was already chosen with exactly these borders, so there is nothing to
    // correct.
    if (borders == WindowPlacement::ASSUMED_BORDERS) return;
    const Placement fitted = WindowPlacement::Choose(request, displays, borders);
    SDL_SetWindowSize(window, fitted.width, fitted.height);
    // x alone decides here: when it is CENTRED, both axes are centred.
    if (fitted.x == WindowPlacement::CENTRED) SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    else SDL_SetWindowPosition(window, fitted.x, fitted.y);
}

// The order matters: the renderer draws into the window, and both need the video subsystem. The
// null checks let a window that failed halfway through Open be destroyed too.
Window::~Window() {
    if (native_->renderer) SDL_DestroyRenderer(native_->renderer);
    if (native_->window) SDL_DestroyWindow(native_->window);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetTitle(const std::string& title) {
    if (native_->window) SDL_SetWindowTitle(native_->window, title.c_str());
}

bool Window::IsHidden() const {
    return (SDL_GetWindowFlags(native_->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

Window::Placement Window::CurrentPlacement() const {
    Placement p;
    SDL_GetWindowPosition(native_->window, &p.x, &p.y);
    SDL_GetWindowSize(native_->window, &p.width, &p.height);
    return p;
}

void Window::InhibitScreenSaver(bool on) {
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
    screenSaverInhibited_ = on;
}

void Window::BeginFrame(bool whole) {
    SDL_Renderer* r = native_->renderer;
    // Drawing may have left a smaller viewport set, which would shift and clip the bars.
    SDL_RenderSetViewport(r, nullptr);
    SDL_SetRenderDrawColor(r, 6, 32, 58, 255);
    if (whole) {
        SDL_RenderClear(r);
        return;
    }
    // Only the bars: the game's picture covers the rest (clearing the whole window cost a
    // software frame a millisecond).
    const Display::Area& v = viewport_;
    // The top and bottom bars span the full width and the side bars only the picture's height, so
    // none overlap. For a 1000x960 output with a 540x960 viewport at x 230, the first two have
    // height 0 and are skipped; the left bar is 230 wide and the right one starts at 770, also 230
    // wide.
    const SDL_Rect bars[4] = {{0, 0, outputW_, v.y},
                              {0, v.y + v.height, outputW_, outputH_ - (v.y + v.height)},
                              {0, v.y, v.x, v.height},
                              {v.x + v.width, v.y, outputW_ - (v.x + v.width), v.height}};
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(r, &bar);
    }
}

void Window::Present() { SDL_RenderPresent(native_->renderer); }

bool Window::SavePicture(const std::string& file) {
    const Display::Area& v = viewport_;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, v.width, v.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool saved = false;
    // With the whole output as viewport, `area` is measured in output pixels and is not cut by a
    // viewport that the drawing left set.
    SDL_RenderSetViewport(native_->renderer, nullptr);
    const SDL_Rect area{v.x, v.y, v.width, v.height};
    // Surface and read use the same pixel format, so no conversion is needed. The pitch is passed
    // because rows may be padded.
    if (SDL_RenderReadPixels(native_->renderer, &area, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0) {
        if (IMG_SavePNG(surface, file.c_str()) == 0) {
            saved = true;
            Log::Info("Screenshot written to " + file);
        } else {
            Log::Error("Cannot write the screenshot " + file + ": " + IMG_GetError());
        }
    }
    SDL_FreeSurface(surface);
    return saved;
}

// If the output size cannot be read, the previous one is kept. The viewport is recomputed in
// either case, so it always matches the stored sizes.
void Window::RefreshSizes() {
    int w = 0, h = 0;
    if (native_->renderer && SDL_GetRendererOutputSize(native_->renderer, &w, &h) == 0) {
        outputW_ = w;
        outputH_ = h;
    }
    viewport_ = Display::Letterbox(outputW_, outputH_, aspectW_, aspectH_);
}

// Mouse positions come in window points, which on a high-DPI display are larger than pixels. With
// a 600-point window, a 1200-pixel output and the viewport at x 60, x = 100 gives 100 * 2 - 60 =
// 140, while x = 20 gives -20, which lies on the left bar. A window size of 0 falls back to a
// scale of 1.
Vector2 Window::WindowToViewport(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(native_->window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(outputW_) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(outputH_) / static_cast<float>(wh) : 1.0f;
    return {x * sx - static_cast<float>(viewport_.x), y * sy - static_cast<float>(viewport_.y)};
}

// Touches run from 0 to 1 across the window, so they scale by the output size directly: 0.5 on a
// 1200-pixel output with the viewport at x 60 gives 540.
Vector2 Window::TouchToViewport(float nx, float ny) const {
    return {nx * static_cast<float>(outputW_) - static_cast<float>(viewport_.x),
            ny * static_cast<float>(outputH_) - static_cast<float>(viewport_.y)};
}

// The right and bottom edges are exclusive: in a viewport 540 wide, 539.9 is inside and 540 is
// not.
bool Window::InViewport(Vector2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(viewport_.width) && p.y < static_cast<float>(viewport_.height);
}

void Window::Native::OtherButtonFrom(Window& w, const SDL_Event& e, std::vector<Event>& out) {
    const Button button = e.button.button == SDL_BUTTON_MIDDLE ? Button::Middle : Button::Secondary;
    const unsigned bit = 1u << static_cast<unsigned>(button);
    Native& n = *w.native_;
    const Vector2 p = w.WindowToViewport(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    Event event{e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::PointerDown : Event::Kind::PointerUp, p};
    event.button = button;
    event.modifiers = ModifiersFrom(static_cast<Uint16>(SDL_GetModState()));
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        // A press counts only inside the viewport, and a second one while the button is already
        // held is dropped.
        if (!w.InViewport(p) || (n.otherButtons & bit) != 0) return;
        n.otherButtons |= bit;
    } else {
        // A release is passed on only if its press was, wherever the mouse is by then. A drag that
        // ends on the bars still ends, and a press that began there leaves no stray release.
        if ((n.otherButtons & bit) == 0) return;
        n.otherButtons &= ~bit;
    }
    out.push_back(std::move(event));
}

// Adds at most one event per call, and none when the input is ignored; PollEvents relies on this
// to keep lastPointer current.
void Window::Native::PointerFrom(Window& w, const SDL_Event& e, std::vector<Event>& out) {
    Native& n = *w.native_;
    // Holds a drag on the picture's last pixel: in a viewport 540 wide, x = 600 becomes 539. The
    // inner max keeps the upper bound from going below 0 for an empty viewport, where std::clamp
    // would be undefined.
    const auto clampToViewport = [&w](Vector2 p) {
        return Vector2{std::clamp(p.x, 0.0f, static_cast<float>(std::max(w.viewport_.width - 1, 0))),
                       std::clamp(p.y, 0.0f, static_cast<float>(std::max(w.viewport_.height - 1, 0)))};
    };
    const auto push = [&out](Event::Kind kind, Vector2 p) {
        Event event{kind, p};
        // SDL's mouse and finger events carry no modifiers, so the current keyboard state is asked
        // instead.
        event.modifiers = ModifiersFrom(static_cast<Uint16>(SDL_GetModState()));
        out.push_back(std::move(event));
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The finger events already report this touch; taking its mouse copy as well would
            // count it twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            if (e.button.button == SDL_BUTTON_MIDDLE || e.button.button == SDL_BUTTON_RIGHT) {
                OtherButtonFrom(w, e, out);
                return;
            }
            if (e.button.button != SDL_BUTTON_LEFT) return;
            const Vector2 p = w.WindowToViewport(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (n.holder != Holder::None || !w.InViewport(p)) return;  // a press on the bars is not a press on the game
                n.holder = Holder::Mouse;
                push(Event::Kind::PointerDown, p);
            } else {
                // Covers presses that were refused, such as one on the bars or one made while a
                // finger held the pointer: their release is dropped too.
                if (n.holder != Holder::Mouse) return;
                n.holder = Holder::None;
                push(Event::Kind::PointerUp, clampToViewport(p));
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID || n.holder == Holder::Finger) return;
            const Vector2 p = w.WindowToViewport(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // During a drag the moves go on beyond the picture, clamped to its edge. A mouse with
            // no button held is reported only while it is over the picture.
            if (n.holder == Holder::Mouse || n.otherButtons != 0) push(Event::Kind::PointerMove, clampToViewport(p));
            else if (w.InViewport(p)) push(Event::Kind::PointerMove, p);
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            const Vector2 p = w.WindowToViewport(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
            if (!w.InViewport(p)) return;
            float steps = static_cast<float>(e.wheel.y);
            // With reversed ("natural") scrolling SDL flips the sign; turning it back gives a
            // wheel turn the same meaning on either setting.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            // Purely sideways scrolling has no vertical steps and gives no event.
            if (steps == 0) return;
            Event event{Event::Kind::Wheel, p};
            event.wheel = steps;
            event.modifiers = ModifiersFrom(static_cast<Uint16>(SDL_GetModState()));
            out.push_back(std::move(event));
            return;
        }
        case SDL_FINGERDOWN: {
            if (n.holder != Holder::None) return;  // only the first finger draws
            const Vector2 p = w.TouchToViewport(e.tfinger.x, e.tfinger.y);
            if (!w.InViewport(p)) return;
            n.holder = Holder::Finger;
            // The id ties later motion and release to this finger, so other fingers on the screen
            // cannot move or end the stroke.
            n.finger = e.tfinger.fingerId;
            push(Event::Kind::PointerDown, p);
            return;
        }
        case SDL_FINGERMOTION: {
            if (n.holder != Holder::Finger || e.tfinger.fingerId != n.finger) return;
            push(Event::Kind::PointerMove, clampToViewport(w.TouchToViewport(e.tfinger.x, e.tfinger.y)));
            return;
        }
        case SDL_FINGERUP: {
            if (n.holder != Holder::Finger || e.tfinger.fingerId != n.finger) return;
            n.holder = Holder::None;
            push(Event::Kind::PointerUp, clampToViewport(w.TouchToViewport(e.tfinger.x, e.tfinger.y)));
            return;
        }
        default:
            return;
    }
}

// The system's events keep their order and the injected ones follow. Injected events skip the
// holder checks and the coordinate conversion, and they do not change lastPointer, so their
// positions must already be in viewport pixels.
std::vector<Window::Event> Window::PollEvents() {
    std::vector<Event> out;
    Native& n = *native_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({Event::Kind::Quit, {}});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Event key{e.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp, n.lastPointer};
                key.key = WindowNative::KeyFrom(e.key.keysym.sym);
                // Key events bring the modifiers as they were at the key press, unlike pointer
                // events, which ask for the current state.
                key.modifiers = ModifiersFrom(e.key.keysym.mod);
                key.repeat = e.key.repeat != 0;
                out.push_back(std::move(key));
                break;
            }
            case SDL_TEXTINPUT: {
                Event text{Event::Kind::Text, n.lastPointer};
                text.text = e.text.text;
                out.push_back(std::move(text));
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // SDL also sends SDL_QUIT when the last window is closed, so one click on the
                    // close button can yield two Quit events.
                    case SDL_WINDOWEVENT_CLOSE: out.push_back({Event::Kind::Quit, {}}); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({Event::Kind::FocusGained, {}}); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.push_back({Event::Kind::FocusLost, {}});
                        // A pointer held while the window lost focus is let go, or the game would
                        // wait for a release that never comes.
                        if (n.holder != Native::Holder::None) {
                            // With the holder cleared, a real release that still arrives later is
                            // ignored, so the game sees only one.
                            n.holder = Native::Holder::None;
                            out.push_back({Event::Kind::PointerUp, n.lastPointer});
                        }
                        for (const Button b : {Button::Middle, Button::Secondary}) {
                            if ((n.otherButtons & (1u << static_cast<unsigned>(b))) == 0) continue;
                            Event up{Event::Kind::PointerUp, n.lastPointer};
                            up.button = b;
                            out.push_back(std::move(up));
                        }
                        n.otherButtons = 0;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        // Done at once rather than after the loop, so pointer events later in the
                        // same queue are converted with the new viewport. One resize can bring
                        // several of these window events and so several Resized events.
                        RefreshSizes();
                        out.push_back({Event::Kind::Resized, {}});
                        break;
                    default: break;
                }
                break;
            default: {
                const std::size_t before = out.size();
                Native::PointerFrom(*this, e, out);
                // Updated only if an event was passed on; ignored input, such as a hover over the
                // bars, leaves the last position as it was.
                if (out.size() > before) n.lastPointer = out.back().position;
                break;
            }
        }
    }
    out.insert(out.end(), std::make_move_iterator(injected_.begin()), std::make_move_iterator(injected_.end()));
    // Moving the events out leaves emptied entries behind, which would be delivered again at the
    // next poll if they were not cleared.
    injected_.clear();
    return out;
}

}  // namespace Platform::Application
