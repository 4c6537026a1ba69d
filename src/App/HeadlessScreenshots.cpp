#include "App/HeadlessScreenshots.h"

#include <cstdlib>

#include "App/GameApp.h"
#include "Platform/Render/OffscreenRenderer.h"

namespace App {

bool TakeHeadlessScreenshot(GameApp& app, const std::string& file) {
    // Offscreen drawing needs no display; make sure nothing in SDL goes looking for one.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const Options& o = app.GetOptions();
    return Platform::Render::OffscreenRenderer::Screenshot(app.World(), o.width, o.height, file);
}

}  // namespace App
