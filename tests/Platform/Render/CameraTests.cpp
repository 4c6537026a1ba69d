// The top-down camera's mapping between screen pixels (origin top-left) and the sea.
#include "Platform/Render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"

namespace Platform::Render {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

// Each test gets a new fixture, so cameras made in one test cannot be found by Camera::Main() in
// another.
class CameraTest : public ::testing::Test {
protected:
    // The world keeps the object and its camera; callers get a plain pointer that is valid while
    // the fixture's world lives. The tag matters only to the test of Camera::Main().
    Camera* MakeCamera(const char* name, Vector3 position, const char* tag = "Untagged") {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        go->GetTransform().SetPosition(position);
        return go->AddComponent<Camera>();
    }
    Engine::World world;
};

struct ScreenCase {
    Vector2 screen;  // pixels, origin top-left
    Vector2 world;   // (x, z) on the sea
};

// The orthographic size is half the visible height, so 960 pixels cover 10 units at 96 pixels
// each. Screen y grows downwards while z grows upwards: y = 720 is 240 pixels below the centre, or
// 2.5 units, giving z = -2 - 2.5 = -4.5.
TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    Camera* camera = MakeCamera("Main Camera", {1, 20, -2});
    camera->SetOrthographicSize(5);
    camera->SetScreenSize({540, 960});  // half width: 5 x 540 / 960 = 2.8125 units
    const ScreenCase cases[] = {
        {{270, 480}, {1, -2}},             // centre: under the camera
        {{0, 0}, {1 - 2.8125f, 3}},        // top-left: left and far up the screen (+z)
        {{540, 0}, {1 + 2.8125f, 3}},      // top-right
        {{0, 960}, {1 - 2.8125f, -7}},     // bottom-left
        {{540, 960}, {1 + 2.8125f, -7}},   // bottom-right
        {{270, 960 * 0.75f}, {1, -4.5f}},  // lower on screen is nearer (-z)
        {{-54, 480}, {1 - 2.8125f * 1.2f, -2}},  // outside the viewport still maps
    };
    for (const ScreenCase& c : cases) {
        // The second argument is the height of the wanted point. With parallel rays it does not
        // shift x or z, and it comes back unchanged as w.y.
        const Vector3 w = camera->ScreenToWorldPoint(c.screen, 0.5f);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f) << c.screen.x << ", " << c.screen.y;
        EXPECT_NEAR(w.z, c.world.y, 1e-4f) << c.screen.x << ", " << c.screen.y;
        EXPECT_EQ(w.y, 0.5f);
        const Vector3 back = camera->WorldToScreenPoint(w);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
        // The camera is at height 20 and the point at 0.5, so the depth is 19.5.
        EXPECT_NEAR(back.z, 19.5f, 1e-5f) << "depth below the camera";

        const Physics::Ray ray = camera->ScreenPointToRay(c.screen);
        EXPECT_EQ(ray.direction, Vector3(0, -1, 0));
        EXPECT_NEAR(ray.origin.y, 20 - 0.3f, 1e-5f) << "rays start on the near plane";
        EXPECT_NEAR(ray.origin.x, c.world.x, 1e-4f);
        EXPECT_NEAR(ray.origin.z, c.world.y, 1e-4f);
    }
    EXPECT_NEAR(camera->PixelsPerUnit(), 96.0f, 1e-4f);
}

TEST_F(CameraTest, FollowsItsPositionAndViewportButNotItsRotation) {
    Camera* camera = MakeCamera("Main Camera", {0, 10, 0});
    camera->SetOrthographicSize(10);
    camera->SetScreenSize({1080, 1920});
    const Vector3 before = camera->ScreenToWorldPoint({1080, 0});
    // An ordinary camera turned by 90 degrees would see something else; here the mapping must not
    // move at all.
    camera->transform().SetEulerAngles({90, 0, 0});
    EXPECT_EQ(camera->ScreenToWorldPoint({1080, 0}), before) << "always straight down with +z up on screen";
    camera->transform().SetPosition({3, 10, 4});
    EXPECT_NEAR(camera->ScreenToWorldPoint({540, 960}).x, 3, 1e-5f);
    EXPECT_NEAR(camera->ScreenToWorldPoint({540, 960}).z, 4, 1e-5f);
    camera->SetScreenSize({960, 960});  // a square viewport shows as wide as it is high
    // In a square viewport half the width equals the orthographic size of 10, so the right edge
    // lies at 3 + 10 = 13.
    EXPECT_NEAR(camera->ScreenToWorldPoint({960, 0}).x, 13, 1e-4f);
}

TEST_F(CameraTest, BadSizesAreRefusedWithALogLine) {
    Engine::LogCapture log;
    Camera* camera = MakeCamera("Main Camera", {0, 10, 0});
    camera->SetScreenSize({0, 960});
    // NaN compares false with everything, so a check that only looked for sizes at or below zero
    // would let it through.
    camera->SetScreenSize({540, std::nanf("")});
    camera->SetOrthographicSize(-1);
    // A refused value leaves the earlier one in place, here the defaults of 540x960 and 5.
    EXPECT_EQ(camera->ScreenSize(), Vector2(540, 960));
    EXPECT_EQ(camera->OrthographicSize(), 5.0f);
    EXPECT_EQ(log.CountContaining("Camera: screen size must be above 0x0"), 2);
    EXPECT_EQ(log.CountContaining("Camera: orthographic size must be above 0"), 1);
    const Vector3 w = camera->ScreenToWorldPoint({270, 480});
    // A zero or NaN size, had it been stored, would have spread into this division as an infinity
    // or NaN.
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.z));
}

TEST_F(CameraTest, MainPrefersTheTaggedActiveCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera("UI Camera", {0, 5, 0});
    EXPECT_EQ(Camera::Main(), first) << "with no tagged camera, the first one";
    Camera* main = MakeCamera("Main Camera", {0, 20, 0}, "MainCamera");
    EXPECT_EQ(Camera::Main(), main);
    // An inactive object and a disabled component each rule the tagged camera out, and the choice
    // falls back to the untagged one. Main() is asked again after every change, so an answer held
    // from before would fail here.
    main->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), first);
    main->gameObject().SetActive(true);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
}

}  // namespace
}  // namespace Platform::Render
