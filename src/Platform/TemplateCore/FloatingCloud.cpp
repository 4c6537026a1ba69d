/*
 * Sends a burst of icons from one rectangle to another and tells the caller when the first one
 * lands. A call finds its registered case by name hash, takes icons from a pool and gives each two
 * chained tweens: outwards from the source, then on to the target. The icons of one call share a
 * flight record, which holds the callback and the landing sound. Landing deactivates the icon, and
 * that alone returns it to the pool. Tween callbacks hold handles, so they do nothing once the
 * component or icon is gone.
 */
#include "Platform/TemplateCore/FloatingCloud.h"

#include <cmath>

#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace Platform::TemplateCore {

using Engine::GameObject;
using Engine::Handle;
using Engine::Vector2;

namespace {

// Anchoring both corners at 0 makes anchoredPosition a plain offset from one parent corner and
// sizeDelta the actual size. The centred pivot places the middle of the icon or label on the given
// point.
UI::RectTransform* PointRect(GameObject& go) {
    auto* r = go.GetComponent<UI::RectTransform>();
    if (!r) r = go.AddComponent<UI::RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {0, 0};
    r->pivot = {0.5f, 0.5f};
    return r;
}
}  // namespace

// One call of SpawnCurrency: its callback runs on the first landing only.
struct FloatingCloud::Flight {
    // Shared by the tween callbacks through a shared_ptr, so it lives until the last of them is
    // released.
    std::function<void()> onFirstArrival;
    std::string collectSound;
    bool arrived = false;
};

FloatingCloud* FloatingCloud::Instance() { return Engine::SingleInstance<FloatingCloud>::Get(); }

int FloatingCloud::NameHash(std::string_view name) { return Animator::Animator::StringToHash(name); }

void FloatingCloud::Awake() { Engine::SingleInstance<FloatingCloud>::Take(this); }

void FloatingCloud::OnDestroy() {
    Engine::SingleInstance<FloatingCloud>::Release(this);
}

// A case with a known name replaces the old one. Adding may move the stored cases, so a pointer
// from Find must not be kept past this call.
void FloatingCloud::RegisterCase(FloatingCloudCase cloud) {
    for (auto& c : cases_) {
        if (c.name == cloud.name) {
            c = std::move(cloud);
            return;
        }
    }
    cases_.push_back(std::move(cloud));
}

bool FloatingCloud::IsRegistered(std::string_view name) const { return Find(NameHash(name)) != nullptr; }

// Hashes the stored names on each search. Two names with the same hash would resolve to the one
// registered first.
const FloatingCloudCase* FloatingCloud::Find(int hash) const {
    for (const auto& c : cases_) {
        if (NameHash(c.name) == hash) return &c;
    }
    return nullptr;
}

bool FloatingCloud::SpawnCurrency(std::string_view cloudName, UI::RectTransform* from, UI::RectTransform* to,
                                  int elementsAmount, const std::string& text, std::function<void()> onFirstIconArrived) {
    return SpawnCurrency(NameHash(cloudName), from, to, elementsAmount, text, std::move(onFirstIconArrived));
}

bool FloatingCloud::SpawnCurrency(int cloudHash, UI::RectTransform* from, UI::RectTransform* to, int elementsAmount,
                                  const std::string& text, std::function<void()> onFirstIconArrived) {
    FloatingCloud* self = Instance();
    const FloatingCloudCase* cloud = self ? self->Find(cloudHash) : nullptr;
    if (!cloud) {
        Engine::Log::Error("Cloud with hash " + std::to_string(cloudHash) + " isn't registered!");
        return false;
    }
    if (!from || !to) {
        Engine::Log::Error("[Floating Cloud] A flight needs both a start and a target rectangle.");
        return false;
    }
    // The start point is read once here, while the target goes on as a rectangle because its
    // position is needed again later.
    return self->Spawn(*cloud, from->ReferenceRect().Center(), *to, elementsAmount, text, std::move(onFirstIconArrived));
}

bool FloatingCloud::Spawn(const FloatingCloudCase& cloud, Vector2 from, UI::RectTransform& target, int amount,
                          const std::string& text, std::function<void()> onFirstArrival) {
    auto flight = std::make_shared<Flight>();
    flight->onFirstArrival = std::move(onFirstArrival);
    // Copied because the case may be replaced by RegisterCase before the icons land.
    flight->collectSound = cloud.collectSound;
    if (amount <= 0) {
        // Nothing to fly: the target is reached at once, so the caller's flow goes on.
        flight->arrived = true;
        // The callback runs inside this call, before it returns, and neither sound nor text is
        // produced.
        if (flight->onFirstArrival) flight->onFirstArrival();
        return true;
    }
    if (!cloud.appearSound.empty()) AudioController::PlaySound(cloud.appearSound);

    Handle<FloatingCloud> self(this);
    Handle<UI::RectTransform> targetRef(&target);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < amount; ++i) {
        GameObject* icon = TakeIcon(cloud);
        UI::RectTransform* rect = PointRect(*icon);
        rect->anchoredPosition = from;
        rect->sizeDelta = cloud.iconSize;

        // A point of the disc around the source, denser towards its rim so the burst reads as one.
        const float angle = unit(random_) * 6.2831853f;
        // The root spreads points evenly over a ring from half the radius to the full radius. With
        // cloudRadius 100, a draw of 0 gives 50 and a draw of 1 gives 100, so no icon stays at the
        // centre.
        const float radius = cloud.cloudRadius * std::sqrt(0.25f + 0.75f * unit(random_));
        const Vector2 burstTo{from.x + std::cos(angle) * radius, from.y + std::sin(angle) * radius};

        TweenExtensions::Pop(icon->transform(), 0.0f, BURST_SECONDS * 0.8f);
        // The bursts all last equally long, so this delay alone makes icons leave one after
        // another: the first at once, the third after two staggers.
        const float flyDelay = static_cast<float>(i) * STAGGER_SECONDS;
        Handle<GameObject> iconRef(icon);
        TweenExtensions::DoAnchoredPosition(*rect, burstTo, BURST_SECONDS)
            .SetEasing(Ease::Type::CubicOut)
            .OnComplete([self, iconRef, targetRef, flight, flyDelay] {
                GameObject* go = iconRef.Get();
                if (!self || !go) return;
                // Read the target now: it may have moved since the flight began.
                const Vector2 to = targetRef ? targetRef->ReferenceRect().Center() : go->GetComponent<UI::RectTransform>()->anchoredPosition;
                TweenExtensions::DoScale(go->transform(), 0.7f, FLY_SECONDS).SetEasing(Ease::Type::QuadIn).SetDelay(flyDelay);
                TweenExtensions::DoAnchoredPosition(*go->GetComponent<UI::RectTransform>(), to, FLY_SECONDS)
                    .SetEasing(Ease::Type::CubicIn)
                    .SetDelay(flyDelay)
                    .OnComplete([self, iconRef, flight] {
                        if (self && iconRef) self->Land(*iconRef.Get(), flight);
                    });
            });
    }
    if (!text.empty()) FloatText(text, target.ReferenceRect().Center());
    return true;
}

void FloatingCloud::Land(GameObject& icon, const std::shared_ptr<Flight>& flight) {
    // Done before the callback, so a flight started from there can already take this icon.
    icon.SetActive(false);
    // The gap keeps icons that land close together from stacking the same sound; PlaySound drops
    // the ones that come too soon.
    if (!flight->collectSound.empty()) AudioController::PlaySound(flight->collectSound, 1.0f, 1.0f, COLLECT_SOUND_GAP);
    // Later landings of the same flight end here, after hiding their icon and asking for the
    // sound.
    if (flight->arrived) return;
    flight->arrived = true;
    // Moved out: the callback may start another flight that reuses this record's icons.
    std::function<void()> callback = std::move(flight->onFirstArrival);
    flight->onFirstArrival = nullptr;
    if (callback) callback();
}

GameObject* FloatingCloud::TakeIcon(const FloatingCloudCase& cloud) {
    GameObject* icon = nullptr;
    // An inactive icon counts as free, so outside code must not deactivate one in flight. Handles
    // whose object was destroyed are skipped.
    for (auto& h : icons_) {
        if (h && !h->ActiveSelf()) {
            icon = h.Get();
            break;
        }
    }
    if (!icon) {
        // The pool grows to the largest number of icons in flight at once and is not trimmed here.
        icon = GameObject::Create("CloudIcon", &gameObject());
        icon->AddComponent<UI::Image>()->raycastTarget = false;
        icons_.emplace_back(icon);
    }
    UI::Image* image = icon->GetComponent<UI::Image>();
    // A reused icon still has the look of its last flight, so sprite and colour are set each time.
    image->sprite = cloud.iconSprite;
    image->color = cloud.iconColor;
    icon->SetActive(true);
    return icon;
}

int FloatingCloud::ActiveIcons() const {
    int n = 0;
    for (const auto& h : icons_) n += h && h->ActiveSelf() ? 1 : 0;
    return n;
}

// A single label is created on first use and shared by later calls, so a new text replaces the one
// on show.
void FloatingCloud::FloatText(const std::string& text, Vector2 at) {
    if (!floatingText_) {
        GameObject* go = GameObject::Create("CloudText", &gameObject());
        UI::Text* label = go->AddComponent<UI::Text>();
        label->fontSize = 72;
        label->bold = true;
        label->alignment = UI::TextAnchor::MiddleCenter;
        label->raycastTarget = false;
        label->wrap = false;
        floatingText_ = label;
    }
    UI::Text* label = floatingText_.Get();
    label->text = text;
    // The last fade left the label transparent, so the colour must be restored before it is shown
    // again.
    label->color = Engine::Color::White();
    UI::RectTransform* rect = PointRect(label->gameObject());
    rect->sizeDelta = {600, 100};
    rect->anchoredPosition = {at.x, at.y - 40.0f};
    label->gameObject().SetActive(true);
    // Starts 40 units off the target's centre and moves by TEXT_RISE over the full time.
    TweenExtensions::DoAnchoredPosition(*rect, {at.x, at.y - 40.0f + TEXT_RISE}, TEXT_SECONDS).SetEasing(Ease::Type::CubicOut);
    Handle<GameObject> go(&label->gameObject());
    // Waits for the first half of TEXT_SECONDS and fades during the second, so the fade ends
    // together with the rise.
    TweenExtensions::DoFade(*label, 0.0f, TEXT_SECONDS * 0.5f)
        .SetDelay(TEXT_SECONDS * 0.5f)
        .SetEasing(Ease::Type::QuadIn)
        .OnComplete([go] {
            if (go) go->SetActive(false);
        });
}

}  // namespace Platform::TemplateCore
