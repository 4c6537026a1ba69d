// A stand-alone level label with a scale pop animation ("LEVEL {0}"). The last one created is
// the one the static calls act on.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/UIScalableObject.h"

namespace Platform::UI {
class Text;
}

namespace Kestrel {

class UILevelNumberText : public Platform::Engine::Component {
public:
    static constexpr const char* LEVEL_LABEL = "LEVEL {0}";
    static constexpr float POP_FACTOR = 1.05f;
    static constexpr float POP_SECONDS = 0.5f;

    // Scene data: the pop animation of the label.
    Platform::TemplateCore::UIScalableObject uIScalableObject;

    static UILevelNumberText* Instance();
    static Platform::UI::Text* LevelNumberText();
    static bool IsDisplayed() { return isDisplayed; }
    static Platform::TemplateCore::UIScalableObject* UIScalableObject();

    static void Show(bool immediately);
    static void Hide(bool immediately);
    // LEVEL_LABEL with {0} replaced by `number`.
    static std::string FormatLabel(const std::string& number);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::UILevelNumberText"; }

private:
    void UpdateLevelNumber();

    static Platform::Engine::Handle<Platform::UI::Text> levelNumberText;
    static bool isDisplayed;
};

}  // namespace Kestrel
