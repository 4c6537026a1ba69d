// The shape of a moving obstacle's route. Stored in level files as the number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Kestrel::CoveRun {

enum class MovingObstacleType : std::int32_t {
    Linear = 0,
    Circle = 1,
};

inline std::string ToString(MovingObstacleType type) {
    switch (type) {
        case MovingObstacleType::Linear: return "Linear";
        case MovingObstacleType::Circle: return "Circle";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

inline std::optional<MovingObstacleType> MovingObstacleTypeFromInt(std::int32_t value) {
    if (value == 0) return MovingObstacleType::Linear;
    if (value == 1) return MovingObstacleType::Circle;
    return std::nullopt;
}

}  // namespace Kestrel::CoveRun
