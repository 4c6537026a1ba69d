// The game's top-level component: owns the saved level number, loads the level of that number
// behind the main menu and moves from level to level in answer to the pages.
#pragma once

#include <limits>
#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Log.h"

namespace Platform::TemplateCore {
class UIController;
class UIPage;
class CurrenciesController;
class SaveInt;
}  // namespace Platform::TemplateCore
namespace Kestrel {
class UIMainMenu;
}

namespace Kestrel::CoveRun {

class LevelController;
class LevelsDatabase;

class GameController : public Platform::Engine::Component {
public:
    static constexpr const char* LEVEL_NUMBER_SAVE = "Level Number";

    // Editor-set.
    LevelsDatabase* levelsDatabase = nullptr;
    Platform::Engine::Handle<Platform::TemplateCore::UIController> uiController;

    // The saved level number keeps counting past the list; it stays one short of the int's
    // limits so that the level shown (index + 1) and the next and previous ones always exist.
    static constexpr int MAX_LEVEL_INDEX = std::numeric_limits<int>::max() - 1;

    static GameController* Instance();
    LevelsDatabase* GetLevelsDatabase() const;
    static int CurrentLevelIndex();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LevelComplete(int starsAmount);
    void OnLevelCompletePanelClosed();
    void OnReplayButtonPressed();
    void LevelFailed();
    void OnLevelFailedPanelClosed();
    void OnSuccessfullySkippedLevel();
    void SkipLevelFromGameplay();

    static void FirstLevelDev();
    static void NextLevelDev();
    static void PrevLevelDev();

    bool Is2MinEventsScheduled = false;

    std::string TypeName() const override { return "Kestrel::CoveRun::GameController"; }

    // Finds a component of type T on this object, logging the documented error when absent.
    template <class T>
    bool CacheComponent(T*& component) {
        component = GetComponent<T>();
        if (component) return true;
        Platform::Engine::Log::Error("Scripts Holder doesn't have " + TypeNameOf<T>() + " script added to it");
        return false;
    }

private:
    static void SetCurrentLevelIndex(int value);
    void LoadGame();
    void StartGame();
    void HidePageWithReturn(class Platform::TemplateCore::UIPage* page, bool interstitialOccasion = false);
    template <class T>
    static std::string TypeNameOf();

    static Platform::TemplateCore::SaveInt* levelIndexSave;
    LevelController* levelController = nullptr;
    Platform::TemplateCore::CurrenciesController* currenciesController = nullptr;
    Platform::Engine::Handle<Kestrel::UIMainMenu> mainMenu;
};

}  // namespace Kestrel::CoveRun
