// The coin-fly effect: a burst of icons of a registered cloud that spring out around one UI
// rectangle and fly into another (the coins of a reward into the balance). The callback runs
// once, when the first icon arrives; the others keep landing after it. An optional text floats
// up from the target.
//
// The component sits on its own overlay canvas above the pages, with no input switch, so the
// icons never take a tap. Icons are reused between flights. Every tween is owned by its icon,
// so destroying the overlay mid-flight stops everything quietly (no callback).
//
// Timing of icon i of n (scaled seconds): burst 0..BURST_SECONDS to a random point of the
// cloud's radius, then a flight of FLY_SECONDS starting at BURST_SECONDS + i * STAGGER_SECONDS.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/FloatingCloudCase.h"

namespace Platform::UI {
class RectTransform;
class Text;
}  // namespace Platform::UI

namespace Platform::TemplateCore {

class FloatingCloud : public Engine::Component {
public:
    static constexpr float BURST_SECONDS = 0.35f;
    static constexpr float FLY_SECONDS = 0.55f;
    static constexpr float STAGGER_SECONDS = 0.03f;
    static constexpr float COLLECT_SOUND_GAP = 0.05f;  // real seconds between two landing sounds
    static constexpr float TEXT_RISE = 120.0f;         // reference pixels the floating text rises
    static constexpr float TEXT_SECONDS = 0.9f;

    static FloatingCloud* Instance();
    // The stable hash clouds are asked for by.
    static int NameHash(std::string_view name);

    // Adds a cloud, or replaces the one of the same name.
    void RegisterCase(FloatingCloudCase cloud);
    bool IsRegistered(std::string_view name) const;

    // Flies `elementsAmount` icons of the cloud with hash `cloudHash` from the centre of `from`
    // to the centre of `to`. `onFirstIconArrived` runs when the first icon lands. False,
    // with "Cloud with hash {hash} isn't registered!" logged, when no such cloud is registered;
    // false as well without an effect in the scene or without both rectangles. Nothing is
    // called back when it returns false.
    static bool SpawnCurrency(int cloudHash, UI::RectTransform* from, UI::RectTransform* to, int elementsAmount,
                              const std::string& text, std::function<void()> onFirstIconArrived);
    static bool SpawnCurrency(std::string_view cloudName, UI::RectTransform* from, UI::RectTransform* to,
                              int elementsAmount, const std::string& text, std::function<void()> onFirstIconArrived);

    // Icons in the air now, and icons made so far (reused between flights).
    int ActiveIcons() const;
    int PooledIcons() const { return static_cast<int>(icons_.size()); }

    void Awake() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Platform::TemplateCore::FloatingCloud"; }

private:
    struct Flight;

    bool Spawn(const FloatingCloudCase& cloud, Engine::Vector2 from, UI::RectTransform& target, int amount,
               const std::string& text, std::function<void()> onFirstArrival);
    Engine::GameObject* TakeIcon(const FloatingCloudCase& cloud);
    void FloatText(const std::string& text, Engine::Vector2 at);
    void Land(Engine::GameObject& icon, const std::shared_ptr<Flight>& flight);
    const FloatingCloudCase* Find(int hash) const;

    std::vector<FloatingCloudCase> cases_;
    std::vector<Engine::Handle<Engine::GameObject>> icons_;
    Engine::Handle<UI::Text> floatingText_;
    std::minstd_rand random_{20240601u};  // cosmetic only: keeps the game's own random stream untouched
};

}  // namespace Platform::TemplateCore
