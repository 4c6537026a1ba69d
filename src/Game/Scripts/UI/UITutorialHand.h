// The first level's hand: it rests on the level's start point, presses and drags up the sea,
// lifts and starts again, for as long as it is shown. Placed afresh every time it is shown.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Routine.h"

namespace Platform::UI {
class Image;
class RectTransform;
}  // namespace Platform::UI

namespace Kestrel {

class UITutorialHand : public Platform::Engine::Component {
public:
    // Scene data.
    Platform::Engine::Vector2 dragOffset{0, 420};  // reference pixels from the start point
    float loopSeconds = 1.8f;                      // scaled time of one press-drag-lift
    Platform::Engine::Vector2 fingertipOffset{40, -60};  // from the hand's centre to its fingertip

    void OnEnable() override;

    // Where the hand rests (reference pixels of the canvas): the start point on screen.
    Platform::Engine::Vector2 RestPosition() const;

    std::string TypeName() const override { return "Kestrel::UITutorialHand"; }

private:
    Platform::Engine::Routine Loop();
    void Apply(float phase);

    Platform::Engine::Vector2 rest;
};

}  // namespace Kestrel
