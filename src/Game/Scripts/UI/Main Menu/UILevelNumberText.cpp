/*
 * Formats a level label and pops it in and out through static calls that act on one current
 * instance. Awake registers the component and puts its Text in a static handle before Start writes
 * the label. Show and Hide use the shared isDisplayed flag to ignore repeated requests, then run
 * the scale animation on the instance. The Text is switched on before the pop and off in the
 * hide's callback.
 */
#include "Game/Scripts/UI/Main Menu/UILevelNumberText.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace Kestrel {

using Platform::Engine::Handle;
using Platform::Engine::Log;

Handle<Platform::UI::Text> UILevelNumberText::levelNumberText;
bool UILevelNumberText::isDisplayed = false;

UILevelNumberText* UILevelNumberText::Instance() { return Platform::Engine::SingleInstance<UILevelNumberText>::Get(); }

Platform::UI::Text* UILevelNumberText::LevelNumberText() { return levelNumberText.Get(); }

Platform::TemplateCore::UIScalableObject* UILevelNumberText::UIScalableObject() {
    UILevelNumberText* self = Instance();
    return self ? &self->uIScalableObject : nullptr;
}

std::string UILevelNumberText::FormatLabel(const std::string& number) {
    std::string label = LEVEL_LABEL;
    const auto at = label.find("{0}");
    // With number "7" the mark is found at 6 and its three characters are replaced, giving "LEVEL
    // 7"; a label without the mark is returned unchanged.
    if (at != std::string::npos) label.replace(at, 3, number);
    return label;
}

void UILevelNumberText::Awake() {
    Platform::Engine::SingleInstance<UILevelNumberText>::Take(this);
    levelNumberText = GetComponent<Platform::UI::Text>();
    // A rectangle set in the scene is kept; otherwise the label's own is animated.
    if (!uIScalableObject.rect) uIScalableObject.rect = GetComponent<Platform::UI::RectTransform>();
}

void UILevelNumberText::Start() { UpdateLevelNumber(); }

void UILevelNumberText::OnEnable() { Log::Info("[UI Module] Subscribe to level changed event here"); }

void UILevelNumberText::OnDisable() {
    // The app's teardown disables everything after the run has been summed up; nothing is
    // unsubscribed then that could be subscribed again.
    if (const Platform::Engine::World* world = Platform::Engine::World::CurrentOrNull(); world && world->QuitRequested()) return;
    Log::Info("[UI Module] Unsubscribe to level changed event here");
}

void UILevelNumberText::OnDestroy() {
    // Only the current instance clears the shared state; a replaced one destroyed later would
    // otherwise wipe its successor's text handle and flag.
    if (Platform::Engine::SingleInstance<UILevelNumberText>::Is(this)) {
        uIScalableObject.StopTween();
        levelNumberText.Reset();
        isDisplayed = false;
    }
    Platform::Engine::SingleInstance<UILevelNumberText>::Release(this);
}

void UILevelNumberText::UpdateLevelNumber() {
    Log::Info("[UI Module] Add level initialization here");
    if (Platform::UI::Text* t = levelNumberText.Get()) t->text = FormatLabel("X");
}

void UILevelNumberText::Show(bool immediately) {
    if (isDisplayed) return;
    isDisplayed = true;
    UILevelNumberText* self = Instance();
    if (!self) return;
    if (Platform::UI::Text* t = levelNumberText.Get()) t->SetEnabled(true);
    self->uIScalableObject.Show(POP_FACTOR, POP_SECONDS, 0.0f, immediately);
}

void UILevelNumberText::Hide(bool immediately) {
    if (!isDisplayed) return;
    // An animated hide leaves the flag true until its callback, so IsDisplayed still reads true
    // while the hide runs.
    if (immediately) isDisplayed = false;
    UILevelNumberText* self = Instance();
    if (!self) {
        isDisplayed = false;
        return;
    }
    self->uIScalableObject.Hide(POP_FACTOR, POP_SECONDS, 0.0f, immediately, [] {
        isDisplayed = false;
        if (Platform::UI::Text* t = levelNumberText.Get()) t->SetEnabled(false);
    });
}

}  // namespace Kestrel
