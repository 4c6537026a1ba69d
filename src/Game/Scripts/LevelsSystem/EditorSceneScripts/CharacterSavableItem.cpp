/*
 * Compares the edited share with the last one applied on each update and passes changes to the
 * swimmer's timer, through the reference fetched on enable.
 */
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"

#include "Game/Scripts/CharacterBehaviour.h"
#include "Platform/Engine/GameObject.h"

namespace Kestrel {

void CharacterSavableItem::OnEnable() { characterRef = GetComponent<Kestrel::CoveRun::CharacterBehaviour>(); }

void CharacterSavableItem::Update() {
    if (waitingPercentage == lastAppliedPercentage) return;
    lastAppliedPercentage = waitingPercentage;
    if (characterRef) characterRef->InitTimerForLevelEditor(waitingPercentage);
}

}  // namespace Kestrel
