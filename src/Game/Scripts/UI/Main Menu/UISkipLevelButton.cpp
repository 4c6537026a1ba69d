#include "Game/Scripts/UI/Main Menu/UISkipLevelButton.h"

#include "Game/Scripts/Controllers/GameController.h"
#include "Platform/TemplateCore/UIController.h"
#include "Game/Scripts/UI/PageServices.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"

namespace Kestrel {

void UISkipLevelButton::Start() { ListenToClicks(); }

void UISkipLevelButton::OnButtonClicked() {
    UIMainMenuButton::OnButtonClicked();
    const std::string token = PageServices::NewOneTimeToken();
    Platform::Engine::Handle<UISkipLevelButton> self(this);
    PageServices::ShowRewardedVideo(token, REWARDED_DELAY, [self](bool success) {
        if (self) self->OnRewardCallback(success);
    });
}

void UISkipLevelButton::OnRewardCallback(bool success) {
    if (!success) return;  // the player stays in the level
    // A reward that arrives after the level has ended (won or lost meanwhile) must not skip
    // the next one as well.
    using Platform::TemplateCore::UIController;
    auto shown = [](auto* page) { return page && page->IsPageDisplayed(); };
    UIGame* gamePage = UIController::GetPage<UIGame>();
    if ((gamePage && !gamePage->IsPageDisplayed()) || shown(UIController::GetPage<UIComplete>()) ||
        shown(UIController::GetPage<UIGameOver>())) {
        return;
    }
    if (CoveRun::GameController* game = CoveRun::GameController::Instance()) game->SkipLevelFromGameplay();
}

}  // namespace Kestrel
