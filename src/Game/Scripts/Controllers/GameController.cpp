/*
 * Ties the saved level number to the pages and the level controller. Awake opens the save and
 * finds the sibling components, Start initialises the services and loads the current level behind
 * the main menu, and each page's answer then moves the number or leaves it and calls LoadGame. The
 * number is reached through one static save object, so the static methods work on it without an
 * instance.
 */
#include "Game/Scripts/Controllers/GameController.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/UIController.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace Kestrel::CoveRun {

using namespace Platform::TemplateCore;
using Platform::Engine::Handle;

SaveInt* GameController::levelIndexSave = nullptr;

// CacheComponent in the header calls this, so a new component type has to be instantiated where
// this definition is visible.
template <class T>
std::string GameController::TypeNameOf() {
    int status = 0;
    // The demangler returns a malloc'd buffer, which is why the pointer frees it with std::free;
    // if it fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

GameController* GameController::Instance() { return Platform::Engine::SingleInstance<GameController>::Get(); }

LevelsDatabase* GameController::GetLevelsDatabase() const { return levelsDatabase; }

// Reads 0 before Awake has bound the save object and after OnDestroy has let it go.
int GameController::CurrentLevelIndex() { return levelIndexSave ? levelIndexSave->Value : 0; }

void GameController::SetCurrentLevelIndex(int value) {
    // Callers pass the current number plus or minus one; at MAX_LEVEL_INDEX the sum is the int's
    // maximum, which does not overflow and is clamped back. Negative numbers are kept.
    if (levelIndexSave) levelIndexSave->Value = std::clamp(value, -MAX_LEVEL_INDEX, MAX_LEVEL_INDEX);
}

void GameController::Awake() {
    Platform::Engine::SingleInstance<GameController>::Take(this);
    // The save has to be open before a save object is asked for on the next line.
    SaveController::Init(false, false, -1);
    levelIndexSave = &SaveController::GetSaveObject<SaveInt>(LEVEL_NUMBER_SAVE);
    // The setter repairs a stored number outside the range by clamping it; the original is kept in
    // stored for the warning.
    if (const int stored = levelIndexSave->Value; stored > MAX_LEVEL_INDEX || stored < -MAX_LEVEL_INDEX) {
        SetCurrentLevelIndex(stored);
        Platform::Engine::Log::Warning("[GameController] The saved level number " + std::to_string(stored) + " is at the limit of its range; using " +
                                       std::to_string(levelIndexSave->Value) + ".");
    }
    CacheComponent(levelController);
    CacheComponent(currenciesController);
}

void GameController::OnDestroy() {
    // Asked before Release, which gives up the very claim that is tested here. An instance that is
    // not the current one leaves the shared pointer alone.
    if (Platform::Engine::SingleInstance<GameController>::Is(this)) levelIndexSave = nullptr;
    Platform::Engine::SingleInstance<GameController>::Release(this);
}

void GameController::Start() {
    UIController* ui = uiController ? uiController.Get() : UIController::Instance();
    if (ui) ui->Init();
    if (currenciesController) currenciesController->Init();
    if (ui) ui->InitPages();

    // The menu is fetched after InitPages, once the pages have been set up.
    mainMenu = UIController::GetPage<Kestrel::UIMainMenu>();
    if (mainMenu) mainMenu->OnTapToPlay.Add([this] { StartGame(); });

    if (StoreController* store = StoreController::Instance()) store->Init();
    // The database comes before the level controller, whose Init builds item pools from its
    // entries; LoadGame follows both because it draws on those pools.
    if (levelsDatabase) levelsDatabase->Init();
    if (levelController) levelController->Init();
    LoadGame();
    LoadingScreen::MarkAsReadyToHide();
}

void GameController::LoadGame() {
    // With no levels there is nothing to show, so the pages are left as they are.
    if (!levelController || !levelsDatabase || levelsDatabase->LevelsAmount() == 0) return;
    levelController->LoadLevel(levelsDatabase->GetLevelByIndex(CurrentLevelIndex()));
    UIController::ShowPage<UIPersistent>();
    UIController::ShowPage<Kestrel::UIMainMenu>();
}

void GameController::StartGame() {
    // Done for the first start only; later levels played on this component find the flag set.
    if (!Is2MinEventsScheduled) {
        if (Brio::HubloDataManager* hub = Brio::HubloDataManager::instance()) hub->StartSending2MinEvents();
        Is2MinEventsScheduled = true;
    }
    UIController::HidePage<Kestrel::UIMainMenu>();
    UIController::ShowPage<Kestrel::UIGame>();
    if (levelController) levelController->StartGame();
}

// Hides `page`; once it has closed, the main menu and the heads-up page come back, and then the
// interstitial occasion when one is due (its ad break never covers a closing page).
void GameController::HidePageWithReturn(UIPage* page, bool interstitialOccasion) {
    UIController::HidePage(page, [interstitialOccasion] {
        UIController::ShowPage<Kestrel::UIMainMenu>();
        UIController::ShowPage<UIPersistent>();
        if (!interstitialOccasion) return;
        if (Brio::AdsManager* ads = Brio::AdsManager::instance()) ads->ShowInterstitialAdsIfNeeded();
    });
}

void GameController::LevelComplete(int starsAmount) {
    // The number moves on as soon as the level is won, before the page closes. Winning index 4
    // stores 5: closing the page loads 5, while replaying steps back to 4.
    SetCurrentLevelIndex(CurrentLevelIndex() + 1);
    if (auto* complete = UIController::GetPage<Kestrel::UIComplete>()) complete->SetStarsAmount(starsAmount);
    UIController::HidePage<Kestrel::UIGame>();
    UIController::HidePage<UIPersistent>();
    UIController::ShowPage<Kestrel::UIComplete>();
}

void GameController::OnLevelCompletePanelClosed() {
    HidePageWithReturn(UIController::GetPage<Kestrel::UIComplete>());
    // Paid before LoadGame, because loading a level sets the picked coins to 0 and the reward
    // would be lost.
    LevelController::ApplyReward();
    SaveController::MarkAsSaveIsRequired();
    LoadGame();
}

void GameController::OnReplayButtonPressed() {
    // Undoes the step made by LevelComplete. No reward is applied on this path.
    SetCurrentLevelIndex(CurrentLevelIndex() - 1);
    HidePageWithReturn(UIController::GetPage<Kestrel::UIComplete>(), true);
    LoadGame();
}

// The level number is untouched, so closing the page loads the same level again.
void GameController::LevelFailed() { UIController::ShowPage<Kestrel::UIGameOver>(); }

void GameController::OnLevelFailedPanelClosed() {
    HidePageWithReturn(UIController::GetPage<Kestrel::UIGameOver>(), true);
    LoadGame();
}

void GameController::OnSuccessfullySkippedLevel() {
    SetCurrentLevelIndex(CurrentLevelIndex() + 1);
    // The player paid for the skip with a video: the next save (focus loss) must keep it.
    SaveController::MarkAsSaveIsRequired();
    HidePageWithReturn(UIController::GetPage<Kestrel::UIGameOver>());
    LoadGame();
}

void GameController::SkipLevelFromGameplay() {
    // Stops the moving obstacles without resetting the run; the LoadGame below sets up the next
    // level from scratch.
    if (levelController) levelController->StopSimulation(false);
    SetCurrentLevelIndex(CurrentLevelIndex() + 1);
    SaveController::MarkAsSaveIsRequired();
    HidePageWithReturn(UIController::GetPage<Kestrel::UIGame>());
    LoadGame();
}

void GameController::FirstLevelDev() {
    SetCurrentLevelIndex(0);
    if (GameController* gc = Instance()) gc->LoadGame();
}

void GameController::NextLevelDev() {
    SetCurrentLevelIndex(CurrentLevelIndex() + 1);
    if (GameController* gc = Instance()) gc->LoadGame();
}

void GameController::PrevLevelDev() {
    SetCurrentLevelIndex(CurrentLevelIndex() - 1);
    if (CurrentLevelIndex() <= 0) {
        GameController* gc = Instance();
        SetCurrentLevelIndex(gc && gc->levelsDatabase ? gc->levelsDatabase->LevelsAmount() : 0);
    }
    if (GameController* gc = Instance()) gc->LoadGame();
}

}  // namespace Kestrel::CoveRun
