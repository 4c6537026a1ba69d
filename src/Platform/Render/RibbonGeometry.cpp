/*
 * Turns a list of points into what a stroke needs: a width and colour for each point, or separate
 * dash pieces. Both walk the line by distance travelled rather than by point number, so unevenly
 * spaced points do not distort the result. No state is kept, and lengths share the unit of the
 * points.
 */
#include "Platform/Render/RibbonGeometry.h"

#include <cmath>

namespace Platform::Render {

using Engine::Color;
using Engine::Vector2;

float RibbonGeometry::Length(const std::vector<Vector2>& points) {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += (points[i] - points[i - 1]).Length();
    return total;
}

// With points at distances 0, 30 and 100 and widths from 10 to 20, the widths come out as 10, 13
// and 20.
std::vector<RibbonGeometry::Point> RibbonGeometry::Trail(const std::vector<Vector2>& points, float startWidth,
                                                         float endWidth, Color startColour, Color endColour) {
    std::vector<Point> out;
    out.reserve(points.size());
    const float total = Length(points);
    float along = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) along += (points[i] - points[i - 1]).Length();
        // A route with no length (all points on one spot) reads as its start.
        const float t = total > 0 ? along / total : 0.0f;
        out.push_back({points[i], Engine::Mathf::LerpUnclamped(startWidth, endWidth, t), Color::Lerp(startColour, endColour, t)});
    }
    return out;
}

std::vector<std::vector<Vector2>> RibbonGeometry::Dashes(const std::vector<Vector2>& input, float dash, float gap,
                                                         float phase, bool loop) {
    std::vector<Vector2> points = input;
    if (loop && points.size() > 2) points.push_back(points.front());
    std::vector<std::vector<Vector2>> out;
    if (points.size() < 2) return out;
    // Written as a negated test so that NaN is caught too; a zero period would never advance.
    if (!(dash > 0) || !(gap > 0) || !std::isfinite(dash) || !std::isfinite(gap)) {
        out.push_back(points);
        return out;
    }
    const float period = dash + gap;
    // Where in the pattern the line starts: [0, dash) is ink, [dash, period) is gap.
    float cursor = std::fmod(std::isfinite(phase) ? phase : 0.0f, period);
    // fmod keeps the sign: phase -5 with period 28 becomes 23.
    if (cursor < 0) cursor += period;
    std::vector<Vector2> current;
    if (cursor < dash) current.push_back(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        Vector2 a = points[i - 1];
        const Vector2 b = points[i];
        float remaining = (b - a).Length();
        // Repeated points have no direction and would divide by zero.
        if (remaining <= 0) continue;
        const Vector2 dir = (b - a) / remaining;
        while (remaining > 0) {
            const bool inDash = cursor < dash;
            const float toBoundary = inDash ? dash - cursor : period - cursor;
            if (toBoundary > remaining) {
                cursor += remaining;
                a = b;
                // Corners are kept, so a dash bends with the line.
                if (inDash) current.push_back(b);
                break;
            }
            a = a + dir * toBoundary;
            remaining -= toBoundary;
            if (inDash) {
                current.push_back(a);
                if (current.size() >= 2) out.push_back(current);
                current.clear();
                cursor = dash;
            } else {
                current.clear();
                current.push_back(a);
                cursor = 0;
            }
        }
    }
    // The line may end inside a dash: 16 on, 12 off over 40 gives 0 to 16 and 28 to 40.
    if (current.size() >= 2) out.push_back(current);
    return out;
}

}  // namespace Platform::Render
