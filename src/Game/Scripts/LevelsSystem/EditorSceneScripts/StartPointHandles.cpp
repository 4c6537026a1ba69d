/*
 * displayText is tested first and overrides useTextVariable; an empty text gives an empty caption,
 * not the object's name.
 */
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointHandles.h"

#include "Platform/Engine/GameObject.h"

namespace Kestrel::CoveRun {

std::string StartPointHandles::Caption() const {
    if (!displayText) return {};
    return useTextVariable ? text : gameObject().Name();
}

}  // namespace Kestrel::CoveRun
