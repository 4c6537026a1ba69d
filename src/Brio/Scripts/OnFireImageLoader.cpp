#include "Brio/Scripts/OnFireImageLoader.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/TextureLibrary.h"
#include "Platform/UI/Image.h"
#include "Platform/Web/Redactor.h"
#include "Platform/Web/WebRequest.h"

using Platform::Engine::Quaternion;
using Platform::Engine::Vector3;
using Platform::Web::WebRequest;
using Platform::Web::WebResult;

namespace {
// Takes one of this frame's upload slots; false when they are used up.
bool TakeUploadSlot() {
    static long long frame = -1;
    static int used = 0;
    const long long now = Platform::Engine::Time::FrameCount();
    if (now != frame) {
        frame = now;
        used = 0;
    }
    if (used >= OnFireImageLoader::UPLOADS_PER_FRAME) return false;
    ++used;
    return true;
}
}  // namespace

Platform::UI::Image* OnFireImageLoader::TargetImage() const { return gameObject().GetComponent<Platform::UI::Image>(); }

std::string OnFireImageLoader::CurrentSprite() const {
    const Platform::UI::Image* image = TargetImage();
    return image ? image->sprite : std::string();
}

std::string OnFireImageLoader::SpriteNameFor(const std::string& url) { return "OnFireIcon:" + url; }

void OnFireImageLoader::Load(const std::string& URL) {
    if (Platform::UI::Image* image = TargetImage()) {
        image->sprite = PLACEHOLDER_SPRITE;
        image->spriteSize = {0, 0};
    }
    _isLoading = true;
    requestedUrl = URL;
    // The routine releases its request when stopped, so the earlier transfer is aborted.
    if (download.IsRunning()) StopCoroutine(download);
    // A tile in a hidden section cannot run routines yet: it downloads once it is shown.
    if (IsActiveAndEnabled()) download = StartCoroutine(DownloadImage(URL));
}

void OnFireImageLoader::OnEnable() {
    // Hidden mid-download (the routine stopped with the object) or loaded while hidden.
    if (_isLoading && !download.IsRunning()) download = StartCoroutine(DownloadImage(requestedUrl));
}

Platform::Engine::Routine OnFireImageLoader::DownloadImage(std::string url) {
    // The request lives in this frame of the routine: stopping the routine releases it.
    WebRequest request = WebRequest::GetTexture(url);
    request.SetMaxResponseBytes(MAX_ICON_BYTES);
    request.SetMaxTextureSide(MAX_ICON_SIDE);
    request.SetFitTextureSide(SHOWN_ICON_SIDE);
    co_await request.SendWebRequest();
    if (request.Result() != WebResult::Success) {
        Platform::Engine::Log::Error(request.Error().empty() ? std::string("the icon request failed") : request.Error());
        _isLoading = false;
        co_return;
    }
    const std::shared_ptr<const Platform::Web::Texture2D> texture = request.Texture();
    if (!TakeUploadSlot()) co_await Platform::Engine::WaitUntil{[] { return TakeUploadSlot(); }};
    const std::string name = SpriteNameFor(url);
    // Registering hands the pixels to the renderers, which make their texture from them in the
    // next frame they draw; the decoded copy is dropped with the request.
    if (!texture || !Platform::Render::TextureLibrary::Register(name, texture->Width(), texture->Height(), texture->Pixels())) {
        Platform::Engine::Log::Error("the icon " + Platform::Web::Redactor::Address(url) + " could not be shown");
        _isLoading = false;
        co_return;
    }
    _isLoading = false;
    if (Platform::UI::Image* image = TargetImage()) {
        image->sprite = name;
        image->spriteSize = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    }
}

void OnFireImageLoader::Update() {
    if (_isLoading) {
        transform().Rotate(Vector3{0, 0, rotationSpeed * Platform::Engine::Time::DeltaTime()});
    } else {
        transform().SetLocalRotation(Quaternion{});
    }
}
