// How much of a filled panel outline shows while it fills in, and how an icon keeps its
// aspect inside a box of another shape.
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <limits>

#include "UITestScene.h"

namespace Platform::UI {
namespace {

TEST(ImageTest, FillAmountIsClampedToZeroToOne) {
    Image image;
    // NaN is in the list because it fails every ordered comparison, so a clamp made only of "below
    // 0" and "above 1" checks could let it through. It has to end up as 0, an empty fill.
    const std::pair<float, float> cases[] = {
        {0.4f, 0.4f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& [set, expected] : cases) {
        image.SetFillAmount(set);
        EXPECT_FLOAT_EQ(image.FillAmount(), expected) << "set " << set;
    }
}

TEST(ImageTest, LinearFillsShowThePartFromTheirOrigin) {
    struct Case {
        const char* what;
        Image::Type type;
        Image::FillMethod method;
        int origin;
        Rect expected;
    };
    // The rect spans x 100..500 and y 200..300. A quarter fill is 100 px wide or 25 px tall, so
    // filling from the right starts at 500 - 100 = 400, and from the bottom at 300 - 25 = 275.
    const Rect r{100, 200, 400, 100};  // screen pixels, y down
    const Case cases[] = {
        {"simple ignores fill", Image::Type::Simple, Image::FillMethod::Horizontal, 0, r},
        {"from the left", Image::Type::Filled, Image::FillMethod::Horizontal, 0, {100, 200, 100, 100}},
        {"from the right", Image::Type::Filled, Image::FillMethod::Horizontal, 1, {400, 200, 100, 100}},
        {"from the bottom", Image::Type::Filled, Image::FillMethod::Vertical, 0, {100, 275, 400, 25}},
        {"from the top", Image::Type::Filled, Image::FillMethod::Vertical, 1, {100, 200, 400, 25}},
        {"radial is cut by the renderer", Image::Type::Filled, Image::FillMethod::Radial360, 0, r},
    };
    for (const Case& c : cases) {
        Image image;
        image.type = c.type;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(0.25f);
        Testing::ExpectRectNear(image.FilledScreenRect(r), c.expected, c.what);
    }
}

TEST(ImageTest, PreserveAspectCentresTheSpriteInsideItsRect) {
    Image image;
    // Only the 2:1 ratio counts. In the 200 square the width is the limit: 200 x 100, with 50
    // spare above and below. In the 400 x 100 box the height is the limit: 200 x 100, with 100
    // spare on each side.
    image.spriteSize = {100, 50};
    const Rect square{0, 0, 200, 200};
    Testing::ExpectRectNear(image.AspectRect(square), square, "off by default");
    image.preserveAspect = true;
    Testing::ExpectRectNear(image.AspectRect(square), {0, 50, 200, 100}, "wide sprite in a square");
    Testing::ExpectRectNear(image.AspectRect({0, 0, 400, 100}), {100, 0, 200, 100}, "wide sprite in a wider box");
    // A zero size gives no ratio to work from, so the whole rect comes back although
    // preserveAspect is still on.
    image.spriteSize = {0, 0};
    Testing::ExpectRectNear(image.AspectRect(square), square, "unknown sprite size");
}

}  // namespace
}  // namespace Platform::UI
