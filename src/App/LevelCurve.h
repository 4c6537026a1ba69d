// The difficulty curve of a levels file as a picture: the figure of every level as a bar, with
// its moving average over a few levels drawn through them, so a designer sees the rise, the
// rests and the outliers at a glance.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace App {

class LevelCurve {
public:
    static constexpr int AVERAGE_WINDOW = 5;  // levels, centred

    // The centred moving average of `figures` (shorter windows at the ends).
    static std::vector<float> MovingAverage(const std::vector<float>& figures, int window = AVERAGE_WINDOW);

    // Draws the curve titled with `title` into a PNG. False (logged) when it cannot be written
    // or there is nothing to draw.
    static bool Draw(const std::vector<float>& figures, const std::string& title, const std::filesystem::path& out);
};

}  // namespace App
