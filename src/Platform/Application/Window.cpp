#include "Platform/Application/Window.h"

#include <algorithm>

#include "Platform/Engine/Log.h"

namespace Platform::Application {

using Engine::Log;
using Engine::Vector2;

namespace {

// The GL implementation behind an accelerated renderer, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)";
// empty when the renderer is not GL-based or cannot tell.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0) return "";
    if (!SDL_GL_GetCurrentContext()) return "";
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const unsigned char* name = getString ? getString(GL_RENDERER_NAME) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// GL drivers that rasterise on the CPU: slower here than SDL's own software renderer, and they
// bring a compiler and a thread pool with them (about 90 MB).
bool IsSoftwareGl(const std::string& name) {
    for (const char* kind : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (name.find(kind) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
    std::unique_ptr<Window> w(new Window());
    w->aspectW_ = options.aspectWidth;
    w->aspectH_ = options.aspectHeight;
    // Touches are handled as touches; the mouse events SDL would copy from them are ignored.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display is available (") + SDL_GetError() + ")";
            return nullptr;
        }
        w->ownsVideo_ = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
        error = std::string("no display is available (video driver \"") + driver + "\")";
        return nullptr;
    }
    const int width = std::max(options.width, 1), height = std::max(options.height, 1);
    const auto openWindow = [&] {
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!w->window_) error = std::string("the window cannot be opened (") + SDL_GetError() + ")";
        return w->window_ != nullptr;
    };
    if (!openWindow()) return nullptr;
    bool software = options.software;
    if (!software) {
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!w->renderer_) Log::Info(std::string("No GPU renderer (") + SDL_GetError() + "); drawing in software");
        if (const std::string gl = w->renderer_ ? GlRendererName(w->renderer_) : ""; IsSoftwareGl(gl)) {
            // No GPU behind it: start again without GL, so its driver is unloaded with the window.
            Log::Info("The GL driver draws on the CPU (" + gl + "); using the software renderer instead");
            SDL_DestroyRenderer(w->renderer_);
            w->renderer_ = nullptr;
            SDL_DestroyWindow(w->window_);
            w->window_ = nullptr;
            software = true;
            if (!openWindow()) return nullptr;
        }
    }
    if (!w->renderer_) {
        // The window's own surface, without a GL texture behind it.
        if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->renderer_) {
        error = std::string("no renderer is available (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
        w->rendererName_ = info.name ? info.name : "";
        w->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(w->window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        w->refreshRate_ = mode.refresh_rate;
    }
    Display::SetRefreshRate(w->refreshRate_);
    w->RefreshSizes();
    Log::Info("Window " + std::to_string(width) + "x" + std::to_string(height) + " with the " + w->rendererName_ +
              " renderer" + (w->vsync_ ? " (vsync)" : "") + ", display at " + std::to_string(w->refreshRate_) + " Hz");
    return w;
}

Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::RefreshSizes() {
    int w = 0, h = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) {
        outputW_ = w;
        outputH_ = h;
    }
    viewport_ = Display::Letterbox(outputW_, outputH_, aspectW_, aspectH_);
}

Vector2 Window::WindowToViewport(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(outputW_) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(outputH_) / static_cast<float>(wh) : 1.0f;
    return {x * sx - static_cast<float>(viewport_.x), y * sy - static_cast<float>(viewport_.y)};
}

Vector2 Window::TouchToViewport(float nx, float ny) const {
    return {nx * static_cast<float>(outputW_) - static_cast<float>(viewport_.x),
            ny * static_cast<float>(outputH_) - static_cast<float>(viewport_.y)};
}

bool Window::InViewport(Vector2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(viewport_.width) && p.y < static_cast<float>(viewport_.height);
}

void Window::PointerFrom(const SDL_Event& e, std::vector<Event>& out) {
    const auto clampToViewport = [this](Vector2 p) {
        return Vector2{std::clamp(p.x, 0.0f, static_cast<float>(std::max(viewport_.width - 1, 0))),
                       std::clamp(p.y, 0.0f, static_cast<float>(std::max(viewport_.height - 1, 0)))};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || holder_ != Holder::None) return;
            const Vector2 p = WindowToViewport(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (!InViewport(p)) return;  // a press on the bars is not a press on the game
            holder_ = Holder::Mouse;
            out.push_back({Event::Kind::PointerDown, p});
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID || holder_ == Holder::Finger) return;
            const Vector2 p = WindowToViewport(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            if (holder_ == Holder::Mouse) out.push_back({Event::Kind::PointerMove, clampToViewport(p)});
            else if (InViewport(p)) out.push_back({Event::Kind::PointerMove, p});
            return;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || holder_ != Holder::Mouse) return;
            holder_ = Holder::None;
            const Vector2 p = WindowToViewport(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            out.push_back({Event::Kind::PointerUp, clampToViewport(p)});
            return;
        }
        case SDL_FINGERDOWN: {
            if (holder_ != Holder::None) return;  // only the first finger draws
            const Vector2 p = TouchToViewport(e.tfinger.x, e.tfinger.y);
            if (!InViewport(p)) return;
            holder_ = Holder::Finger;
            finger_ = e.tfinger.fingerId;
            out.push_back({Event::Kind::PointerDown, p});
            return;
        }
        case SDL_FINGERMOTION: {
            if (holder_ != Holder::Finger || e.tfinger.fingerId != finger_) return;
            out.push_back({Event::Kind::PointerMove, clampToViewport(TouchToViewport(e.tfinger.x, e.tfinger.y))});
            return;
        }
        case SDL_FINGERUP: {
            if (holder_ != Holder::Finger || e.tfinger.fingerId != finger_) return;
            holder_ = Holder::None;
            out.push_back({Event::Kind::PointerUp, clampToViewport(TouchToViewport(e.tfinger.x, e.tfinger.y))});
            return;
        }
        default:
            return;
    }
}

std::vector<Window::Event> Window::PollEvents() {
    std::vector<Event> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({Event::Kind::Quit, {}});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: out.push_back({Event::Kind::Quit, {}}); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({Event::Kind::FocusGained, {}}); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.push_back({Event::Kind::FocusLost, {}});
                        // A pointer held while the window lost focus is let go, or the game would
                        // wait for a release that never comes.
                        if (holder_ != Holder::None) {
                            holder_ = Holder::None;
                            out.push_back({Event::Kind::PointerUp, lastPointer_});
                        }
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        RefreshSizes();
                        out.push_back({Event::Kind::Resized, {}});
                        break;
                    default: break;
                }
                break;
            default: {
                const std::size_t before = out.size();
                PointerFrom(e, out);
                if (out.size() > before) lastPointer_ = out.back().position;
                break;
            }
        }
    }
    return out;
}

}  // namespace Platform::Application
