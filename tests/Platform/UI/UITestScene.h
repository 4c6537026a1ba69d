// A small UI scene for tests: a real World with the event system installed, a viewport of the
// default window size (540x960, half the reference), and helpers that build canvases and
// elements and push the pointer through Input the way the app's frame does.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/IPointerClickHandler.h"
#include "Platform/UI/IPointerDownHandler.h"
#include "Platform/UI/IPointerUpHandler.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/SafeArea.h"

namespace Platform::UI::Testing {

using Engine::GameObject;
using Engine::Vector2;

// Writes "down:<object>", "up:<object>", "click:<object>" into a shared log.
class PointerRecorder : public Engine::Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler {
public:
    explicit PointerRecorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(const PointerEventData&) override { log_->push_back("down:" + gameObject().Name()); }
    void OnPointerUp(const PointerEventData&) override { log_->push_back("up:" + gameObject().Name()); }
    void OnPointerClick(const PointerEventData&) override { log_->push_back("click:" + gameObject().Name()); }

private:
    std::vector<std::string>* log_;
};

class UITestScene {
public:
    explicit UITestScene(float viewportW = 540, float viewportH = 960) {
        Engine::Input::Reset();
        Canvas::SetViewportSize(viewportW, viewportH);
        SafeArea::Reset();
        events = &EventSystem::Install(world);
        Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) { journal.push_back(line); });
    }
    ~UITestScene() {
        Engine::Journal::SetSink({});
        Engine::Input::Reset();
        SafeArea::Reset();
        Canvas::SetViewportSize(Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT);
    }
    UITestScene(const UITestScene&) = delete;
    UITestScene& operator=(const UITestScene&) = delete;

    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0, bool withRaycaster = true) {
        GameObject* go = world.CreateObject(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        if (withRaycaster) go->AddComponent<GraphicRaycaster>();
        return go;
    }

    // A centred element (anchors and pivot at the middle) of `size` reference pixels moved by
    // `position`, with an Image unless asked otherwise.
    GameObject* MakeElement(const std::string& name, GameObject* parent, Vector2 size, Vector2 position = {0, 0},
                            bool withImage = true) {
        GameObject* go = world.CreateObject(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        if (withImage) go->AddComponent<Image>();
        return go;
    }

    void Frame(float dt = 1.0f / 60.0f) {
        Engine::Input::BeginFrame();
        world.Frame(dt);
    }
    void Down(Vector2 p) {
        Engine::Input::QueueDown(p);
        Frame();
    }
    void Move(Vector2 p) {
        Engine::Input::QueueMove(p);
        Frame();
    }
    void Up(Vector2 p) {
        Engine::Input::QueueUp(p);
        Frame();
    }
    void Tap(Vector2 p) {
        Down(p);
        Up(p);
    }

    std::vector<std::string> JournalButtons() const {
        std::vector<std::string> names;
        for (const auto& line : journal) {
            if (line.value("event", "") == "button") names.push_back(line.value("name", ""));
        }
        return names;
    }

    Engine::World world;
    EventSystem* events = nullptr;
    std::vector<nlohmann::ordered_json> journal;
};

inline void ExpectRectNear(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what << " y";
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << what << " width";
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << what << " height";
}

// Screen centre of the 540x960 viewport.
inline constexpr Vector2 kCentre{270, 480};

}  // namespace Platform::UI::Testing
