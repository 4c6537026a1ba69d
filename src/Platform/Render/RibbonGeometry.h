// The shapes of lines along a route, before they are drawn: the trail's width and colour at
// each recorded point, and the dashes of an obstacle's route line. Pure functions, so tests and
// tools can check what a route will look like without rendering it.
#pragma once

#include <vector>

#include "Platform/Engine/Math.h"

namespace Platform::Render {

class RibbonGeometry {
public:
    struct Point {
        Engine::Vector2 position;
        float width = 0;  // same units as the positions
        Engine::Color colour;
    };

    // Width and colour at each point, interpolated by distance along the route: the start
    // values at the first (oldest) point, the end values at the last.
    static std::vector<Point> Trail(const std::vector<Engine::Vector2>& points, float startWidth, float endWidth,
                                    Engine::Color startColour, Engine::Color endColour);

    // Cuts the polyline into dashes of `dash` length separated by `gap`, starting `phase` into
    // the pattern (animating the phase makes the dashes march). A closed line (`loop`) also
    // runs from the last point back to the first. Lengths must be positive; anything else
    // yields the whole line as one piece.
    static std::vector<std::vector<Engine::Vector2>> Dashes(const std::vector<Engine::Vector2>& input, float dash,
                                                            float gap, float phase, bool loop);

    static float Length(const std::vector<Engine::Vector2>& points);
};

}  // namespace Platform::Render
