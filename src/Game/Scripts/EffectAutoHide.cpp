#include "EffectAutoHide.h"

#include "Platform/Engine/GameObject.h"

namespace Kestrel::CoveRun {

// The routine stops with the object, so an effect switched off early and on again waits afresh.
void EffectAutoHide::OnEnable() { StartCoroutine(HideLater()); }

Platform::Engine::Routine EffectAutoHide::HideLater() {
    co_await Platform::Engine::Wait{seconds};
    gameObject().SetActive(false);
}

}  // namespace Kestrel::CoveRun
