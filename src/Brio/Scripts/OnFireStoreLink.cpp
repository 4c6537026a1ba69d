/*
 * Hands a game's store address to the platform's opener and returns its answer; a missing or empty
 * address gives a warning and false.
 */
#include "Brio/Scripts/OnFireStoreLink.h"

#include "Platform/Web/UrlOpener.h"
#include "Platform/Engine/Log.h"

namespace Brio {

bool OnFireStoreLink::Open(const HubloGameConfiguration& game) {
    if (!game.GooglePlayURL || game.GooglePlayURL->empty()) {
        Platform::Engine::Log::Warning("--> " + game.bundle.value_or("A game") + " is not installed and has no store address");
        return false;
    }
    return Platform::Web::UrlOpener::OpenURL(*game.GooglePlayURL);
}

}  // namespace Brio
