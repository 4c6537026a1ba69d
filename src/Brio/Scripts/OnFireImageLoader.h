// An image that downloads its picture from an address, showing the spinning placeholder
// "Sprites/OnFireLoader" meanwhile. The on-fire alert's header and every game tile use one.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Platform::UI {
class Image;
}

class OnFireImageLoader : public Platform::Engine::Component {
public:
    static constexpr const char* PLACEHOLDER_SPRITE = "Sprites/OnFireLoader";
    // Icons are a few hundred pixels; a larger picture is refused before it is decoded.
    static constexpr int MAX_ICON_SIDE = 1024;
    static constexpr std::size_t MAX_ICON_BYTES = 4u << 20;
    // The alert shows icons at most 300 reference pixels wide; larger pictures are halved
    // down to this before they reach the renderer.
    static constexpr int SHOWN_ICON_SIDE = 320;
    // New pictures shown per frame: each makes a texture when first drawn, so a burst of
    // icons arriving together is spread over a few frames.
    static constexpr int UPLOADS_PER_FRAME = 2;

    float rotationSpeed = -100.0f;  // degrees per second, while loading

    // Shows the placeholder and downloads `URL`. A later Load replaces a download still
    // running, so the picture always belongs to the last address asked for.
    void Load(const std::string& URL);

    bool IsLoading() const { return _isLoading; }
    // The sprite name the image shows now (the placeholder or the downloaded picture).
    std::string CurrentSprite() const;
    // The sprite name a downloaded picture of `url` is registered under.
    static std::string SpriteNameFor(const std::string& url);

    void OnEnable() override;
    void Update() override;

    std::string TypeName() const override { return "OnFireImageLoader"; }

private:
    Platform::Engine::Routine DownloadImage(std::string url);
    Platform::UI::Image* TargetImage() const;

    bool _isLoading = false;
    std::string requestedUrl;  // the last address asked for
    Platform::Engine::RoutineHandle download;
};
