// The level checker lives with the app (the editor runs it too); this name is kept for the
// programs that include it from here.
#pragma once

#include "App/LevelChecker.h"

namespace CoveRunLevels {

using App::LevelChecker;
using App::LevelReport;
using App::PlayOutcome;
using App::SEA_HALF_HEIGHT;
using App::SEA_HALF_WIDTH;

}  // namespace CoveRunLevels
