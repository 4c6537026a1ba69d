/*
 * Builds a level out of pooled objects, turns the player's drawing into a route, runs the boat,
 * swimmers and obstacles along with it, and decides the result. Init must come first, then
 * LoadLevel, then StartGame, which opens the input. HandleTouch feeds UpdatePath while the pointer
 * is held and OnPathDrawn on release, and that starts the simulation. Swimmers and boat report
 * back, and CompleteTheLevel passes the result to GameController after a delay. isInputActive
 * guards both the touches and the result, so a level is decided once.
 */
#include "Game/Scripts/Controllers/LevelController.h"

#include <cmath>

#include "Game/Scripts/BoatBehaviour.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Game/Scripts/CollectableBehavior.h"
#include "Game/Scripts/LevelFailure.h"
#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/IInteractable.h"
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/Collider.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Physics/Ray.h"
#include "Platform/Physics/RaycastHit.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/PoolManager.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/TemplateCore/Vibration.h"
#include "Game/Scripts/StartPointBehaviour.h"
#include "Game/Scripts/TrailBehaviour.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace Kestrel::CoveRun {

namespace {
constexpr float DRAW_SOUND_INTERVAL = 0.14f;  // unscaled seconds between two drawing strokes
constexpr float DRAW_SOUND_VOLUME = 0.35f;    // under the effects that matter more
}  // namespace

using namespace Platform;
using Engine::GameObject;
using Engine::Handle;
using TemplateCore::AudioController;
using TemplateCore::Pool;
using TemplateCore::PoolManager;
using TemplateCore::Tween;
using TemplateCore::UIController;
using TemplateCore::Vibration;

LevelController* LevelController::Instance() { return Engine::SingleInstance<LevelController>::Get(); }

const Level& LevelController::CurrentLevel() {
    // Stands in when there is no controller, so that the returned reference stays valid for the
    // caller.
    static const Level none;
    const LevelController* self = Instance();
    return self ? self->currentLevel : none;
}
float LevelController::WaitingTimeLength() { return CurrentLevel().MaxWaitingDuration(); }
int LevelController::TotalCoinsPerLevel() {
    const LevelController* self = Instance();
    return self ? self->totalCoinsPerLevel : 0;
}
int LevelController::CoinsPickedAmount() {
    const LevelController* self = Instance();
    return self ? self->coinsPickedAmount : 0;
}

BoatBehaviour* LevelController::Boat() const { return boatBehaviour.Get(); }
StartPointBehaviour* LevelController::StartPoint() const { return startPoint.Get(); }
TrailBehaviour* LevelController::MainTrail() const { return mainTrailBehaviourRef.Get(); }
TrailBehaviour* LevelController::SecondTrail() const { return secondTrailBehaviourRef.Get(); }

// --- Set-up and loading ----------------------------------------------------------------------

void LevelController::Init() {
    Engine::SingleInstance<LevelController>::Take(this);

    startPointsPool = PoolManager::GetPoolByName("StartPoint");
    charactersPool = PoolManager::GetPoolByName("Character");
    pathTrailsPool = PoolManager::GetPoolByName("PathTrail");
    movingObstaclePool = PoolManager::GetPoolByName("MovingObstacle");
    movingObstaclePathRendererPool = PoolManager::GetPoolByName("MovingObstaclePathRenderer");

    // Maps each item kind to its pool for LoadLevel. Kinds are entered once, and an existing pool
    // of the same name is used before a new one is made.
    itemsPoolsDict.clear();
    if (const LevelsDatabase* db = LevelsDatabase::Data()) {
        for (const LevelItem& entry : db->Items()) {
            const Item kind = entry.Item();
            // These three are placed from their own parts of the level data and come from the
            // pools fetched above.
            if (kind == Item::StartPoint || kind == Item::Character || kind == Item::MovingObstacle) continue;
            if (itemsPoolsDict.count(kind)) {
                // The levels file is checked for this at load; a second entry must not replace the first.
                Engine::Log::Error("[Level Controller] Two template entries for item " + Kestrel::ToString(kind));
                continue;
            }
            const std::string poolName = Kestrel::ToString(kind);
            Pool* pool = PoolManager::HasPool(poolName)
                             ? PoolManager::GetPoolByName(poolName)
                             : PoolManager::AddPool({poolName, entry.ObjectTemplate(), 3, true, nullptr});
            itemsPoolsDict[kind] = pool;
        }
    }

    // Both trails are taken once and held for good: LoadLevel returns the other pools but not this
    // one, and re-initialises the same two trails.
    if (pathTrailsPool) {
        if (GameObject* a = pathTrailsPool->GetPooledObject()) mainTrailBehaviourRef = a->GetComponent<TrailBehaviour>();
        if (GameObject* b = pathTrailsPool->GetPooledObject()) secondTrailBehaviourRef = b->GetComponent<TrailBehaviour>();
    }

    uiPersistent = UIController::GetPage<UIPersistent>();
    uiStore = UIController::GetPage<TemplateCore::UIStore>();
    uiGame = UIController::GetPage<Kestrel::UIGame>();

    if (TemplateCore::StoreController* store = TemplateCore::StoreController::Instance()) {
        // The listener captures this, so its token is kept and OnDestroy removes it; otherwise the
        // store could call a destroyed controller.
        productSelectedListener = store->productSelected.Add(
            [this](TemplateCore::StoreTab tab, const TemplateCore::StoreProduct& product) { OnNewBoatSelected(tab, product); });
    }
}

void LevelController::OnDestroy() {
    if (TemplateCore::StoreController* store = TemplateCore::StoreController::Instance()) {
        store->productSelected.Remove(productSelectedListener);
    }
    Engine::SingleInstance<LevelController>::Release(this);
}

void LevelController::ReturnToPoolAllItems() {
    for (auto& [kind, pool] : itemsPoolsDict) {
        if (pool) pool->ReturnToPoolEverything(false);
    }
    if (movingObstaclePathRendererPool) movingObstaclePathRendererPool->ReturnToPoolEverything(false);
}

void LevelController::LoadLevel(const Level& level) {
    currentLevel = level;
    if (uiPersistent) uiPersistent->UpdateLevelText(GameController::CurrentLevelIndex() + 1);

    charactersSavedAmount = 0;
    skipTouch = true;
    isResetSimulationAvailable = false;
    totalCoinsPerLevel = 0;
    coinsPickedAmount = 0;

    LevelFailure::Clear();
    // The lists point at pooled objects that are about to be handed out again, so they are emptied
    // along with the pools. A leftover entry would let the new level reset or start an object of
    // the old one.
    ReturnToPoolAllItems();
    interactablesList.clear();
    if (startPointsPool) startPointsPool->ReturnToPoolEverything();
    if (charactersPool) charactersPool->ReturnToPoolEverything();
    charactersList.clear();
    if (movingObstaclePool) movingObstaclePool->ReturnToPoolEverything();
    movingObstaclesList.clear();

    // Comes before the items are placed, since each coin's pop-in delay counts from this reset.
    CollectableBehavior::ResetCounter();
    world().ResetLevelLoadTime();
    // Compared with the time since load, so the two restart together. Left at 40 from a long
    // level, it would hold back vibration until the new level was more than 40 seconds old.
    lastVibroTime = 0.0f;

    const Level& lvl = currentLevel;
    if (startPointsPool) {
        if (GameObject* go = startPointsPool->GetPooledObject(lvl.StartPoint())) {
            startPoint = go->GetComponent<StartPointBehaviour>();
            if (startPoint) startPoint->Init();
        }
    }

    // The boat is instantiated for the first level and kept; later loads move it to the new start
    // and turn it back to no rotation.
    if (!boatBehaviour) {
        const std::string boatTemplate = TemplateCore::StoreController::GetSelectedPrefab(TemplateCore::StoreTab::Boats);
        if (GameObject* boat = Engine::ObjectTemplates::Instantiate(boatTemplate, lvl.StartPoint(), Engine::Quaternion::Identity())) {
            boatBehaviour = boat->GetComponent<BoatBehaviour>();
        }
        if (!boatBehaviour) Engine::Log::Error("[Level Controller] The boat template \"" + boatTemplate + "\" has no BoatBehaviour");
    } else {
        boatBehaviour->transform().SetPosition(lvl.StartPoint());
        boatBehaviour->transform().SetRotation(Engine::Quaternion::Identity());
    }

    // Follows the start point and boat set-up above, because it hands the new start point over.
    if (boatBehaviour) boatBehaviour->Init(startPoint.Get(), mainTrailBehaviourRef.Get());
    if (mainTrailBehaviourRef) mainTrailBehaviourRef->Init(true);
    if (secondTrailBehaviourRef) secondTrailBehaviourRef->Init(false);

    for (const CharacterSave& save : lvl.CharactersList()) {
        if (!charactersPool) break;
        GameObject* go = charactersPool->GetPooledObject(save.ItemSave().Position());
        CharacterBehaviour* c = go ? go->GetComponent<CharacterBehaviour>() : nullptr;
        // A pooled object without the component is passed over, so it never enters the list of
        // swimmers to run and reset.
        if (!c) continue;
        charactersList.emplace_back(c);
        c->Init(save);
    }

    for (const MovingObstacleSave& save : lvl.MovingObstaclesList()) {
        if (!movingObstaclePool) break;
        GameObject* go = movingObstaclePool->GetPooledObject();
        MovingObstacleBehaviour* o = go ? go->GetComponent<MovingObstacleBehaviour>() : nullptr;
        if (!o) continue;
        movingObstaclesList.emplace_back(o);
        o->Init(save);
        // The bare interface pointer cannot tell whether its object still exists, so it travels
        // with a handle, which StopSimulation tests before using the pointer.
        interactablesList.emplace_back(Handle<Engine::Component>(o), static_cast<IInteractable*>(o));
    }

    for (const ItemSave& item : lvl.ItemsList()) {
        auto it = itemsPoolsDict.find(item.Type());
        if (it == itemsPoolsDict.end() || !it->second) {
            // The levels file is checked for this at load; other sources of levels are not.
            Engine::Log::Error("[Level Controller] No pool for item " + Kestrel::ToString(item.Type()));
            continue;
        }
        GameObject* go = it->second->GetPooledObject(TemplateCore::PooledObjectSettings{}
                                                         .SetActivate(true)
                                                         .SetPosition(item.Position())
                                                         .SetEulerRotation(item.Rotation())
                                                         .SetScale(item.Scale()));
        if (!go) continue;
        // The total for the coin star goes by the tag, while the pop-in on the next line goes by
        // the component.
        if (go->CompareTag("Coin")) totalCoinsPerLevel += 1;
        if (CollectableBehavior* coin = go->GetComponent<CollectableBehavior>()) coin->Init();
        // Registers the first live interactable component and stops, the same choice the boat's
        // collision detector makes, so the component that is triggered is also the one that is
        // reset.
        for (const auto& comp : go->Components()) {
            if (auto* i = dynamic_cast<IInteractable*>(comp.get()); i && comp->IsAlive()) {
                interactablesList.emplace_back(Handle<Engine::Component>(comp.get()), i);
                break;
            }
        }
    }

    // A loaded level lies idle behind the menu until StartGame opens the input.
    isInputActive = false;
    levelLoaded = true;
    Engine::Journal::Record("level_loaded", {{"number", GameController::CurrentLevelIndex() + 1},
                                             {"index", GameController::CurrentLevelIndex()}});
}

void LevelController::StartGame() {
    if (uiPersistent) uiPersistent->HideCoins();
    // Makes the next HandleTouch go through its pointer-down branch without a new press, so that a
    // pointer already on the start point can begin a route.
    simulateFirstTouch = true;
    isInputActive = true;
}

// --- Touch handling and the route -------------------------------------------------------------

void LevelController::Update() { HandleTouch(); }

void LevelController::HandleTouch() {
    if (!isInputActive) return;
    // An open store page keeps its touches from drawing on the level beneath it.
    if (uiStore && uiStore->IsPageDisplayed()) return;
    Render::Camera* camera = cameraRef.Get();
    Physics::PhysicsWorld* physics = Physics::PhysicsWorld::Current();
    if (!camera || !physics) return;

    const Engine::Vector2 pointer = Engine::Input::PointerPosition();
    const Physics::Ray ray = camera->ScreenPointToRay(pointer);
    Physics::RaycastHit hit;

    if (Engine::Input::GetPointerDown() || simulateFirstTouch) {
        // A press is ignored until it proves to be on the start point or on the boat; the flag
        // then holds for the drag and the release of the same press.
        skipTouch = true;
        simulateFirstTouch = false;

        bool touched = false;
        if (physics->Raycast(ray, hit, RAYCAST_DISTANCE, startPointLayer)) {
            touched = hit.collider && hit.collider->gameObject().GetComponent<StartPointBehaviour>() != nullptr;
        }
        // The boat may cover its start point, so touching it counts too, but only while it stands
        // there: the squared limit amounts to about 0.00001 units of distance.
        if (!touched && physics->Raycast(ray, hit, RAYCAST_DISTANCE, boatLayer)) {
            if (boatBehaviour && Vector3::SqrDistance(boatBehaviour->transform().Position(), currentLevel.StartPoint()) < 9.99999944e-11f) {
                touched = true;
            }
        }
        if (touched) {
            // The trails are not cleared here but on the first UpdatePath, once there is a point
            // to draw.
            resetTrail = true;
            skipTouch = false;
            // Taken from whichever collider the last ray hit, the start point's or the boat's.
            lastStartPointPosition = hit.collider ? hit.collider->transform().Position() : currentLevel.StartPoint();
            // A new drawing abandons the run in progress, putting the boat, swimmers, obstacles
            // and collectables back first.
            StopSimulation(true);
            if (auto* menu = UIController::GetPage<Kestrel::UIMainMenu>(); menu && menu->IsPageDisplayed()) {
                UIController::HidePage<Kestrel::UIMainMenu>();
            }
            if (uiGame) uiGame->HideTutorial();
        }
    }

    if (skipTouch) return;

    if (Engine::Input::GetPointer()) {
        if (physics->Raycast(ray, hit, RAYCAST_DISTANCE, touchLayer)) {
            // A point on the ground is used as it is; on other objects the height is dropped, so a
            // hit at (2, 1.5, 3) draws at (2, 0, 3) and the route does not climb over them.
            if (hit.collider && hit.collider->gameObject().CompareTag("Ground")) {
                UpdatePath(hit.point);
                if (uiGame && !uiGame->AreButtonsFaded()) uiGame->FadeButtons();
            } else {
                UpdatePath({hit.point.x, 0.0f, hit.point.z});
            }
        }
    }

    if (Engine::Input::GetPointerUp()) {
        // Letting go ends the drawing and starts the run, if the route is long enough for
        // StartSimulation.
        OnPathDrawn(false, Vector3::Zero());
        if (uiGame) uiGame->UnfadeButtons();
    }
}

void LevelController::UpdatePath(Vector3 newPosition) {
    TrailBehaviour* main = mainTrailBehaviourRef.Get();
    // Small jitters of a held pointer add nothing: the trail moves on once the pointer is farther
    // than the minimum from the last accepted position.
    if (Vector3::Distance(newPosition, lastTrailPoint) > minTrailPointsDistance) {
        // A soft brush stroke while the route grows, a few times a second at most.
        AudioController::PlaySound(AudioController::Sounds().draw, DRAW_SOUND_VOLUME, 1.0f, DRAW_SOUND_INTERVAL);
        if (main) {
            const Vector3 old = main->Transform().Position();
            // Goes half of the way to the pointer, which softens corners: from x = 0 with the
            // pointer at x = 2 the trail moves to 1. The full pointer position is what the next
            // distance is measured from.
            main->Transform().SetPosition(old + (newPosition - old) * 0.5f);
        }
        lastTrailPoint = newPosition;
        const float sinceLoad = Engine::Time::TimeSinceLevelLoad();
        // Limits the vibration to one per interval, however fast the route grows.
        if (sinceLoad > lastVibroTime + VIBRATION_INTERVAL) {
            lastVibroTime = sinceLoad;
            Vibration::Vibrate(2);
        }
    }
    // Runs after the step above, so a new drawing begins at the touched start and not at a half
    // step from where the last one ended. It also runs when the pointer has not passed the minimum
    // distance.
    if (resetTrail) {
        resetTrail = false;
        if (main) main->Reset(lastStartPointPosition);
        if (secondTrailBehaviourRef) secondTrailBehaviourRef->Reset(lastStartPointPosition);
    }
}

void LevelController::OnPathDrawn(bool setAdditionalPosition, Vector3 additionalPosition) {
    TrailBehaviour* main = mainTrailBehaviourRef.Get();
    // Without a trail renderer there are no recorded positions to make a route from.
    if (!main || !main->TrailRenderer()) return;
    Render::TrailRenderer& trail = *main->TrailRenderer();

    std::vector<Vector3> points(trail.Positions());
    if (setAdditionalPosition) points.push_back(additionalPosition);
    const int L = static_cast<int>(points.size());

    std::vector<Vector3> route;
    // Smooths the first and last five points and keeps the middle as drawn. At smoothness 1 five
    // points give five back, so the route keeps its length: 20 points become 5 + 10 + 5. Routes of
    // 12 points or fewer are used unsmoothed.
    if (L > 12) {
        route.reserve(static_cast<std::size_t>(L));
        const auto head = MakeSmoothCurve({points.begin(), points.begin() + 5}, 1.0f);
        route.insert(route.end(), head.begin(), head.end());
        route.insert(route.end(), points.begin() + 5, points.end() - 5);
        const auto tail = MakeSmoothCurve({points.end() - 5, points.end()}, 1.0f);
        route.insert(route.end(), tail.begin(), tail.end());
        // The drawing follows the smoothed end of the route.
        const int C = trail.PositionCount();
        // Four points are enough, because the curve passes through its first control point: of 20
        // positions, 16 to 19 are rewritten while 15 has not moved. The bounds guard against a
        // renderer count that differs from the route's.
        for (int i = C - 1; i >= C - 4 && i >= 0; --i) {
            if (i < static_cast<int>(route.size())) trail.SetPosition(i, route[static_cast<std::size_t>(i)]);
        }
    } else {
        route = std::move(points);
    }
    // Stored on the trail first, as StartSimulation reads the route back from there.
    main->SetPathPointsList(std::move(route));
    StartSimulation();
}

// Runs a ready-made list of points as if it had been drawn, through the same smoothing and start
// as a touch.
void LevelController::SubmitRoute(const std::vector<Vector3>& points) {
    TrailBehaviour* main = mainTrailBehaviourRef.Get();
    if (!main || !main->TrailRenderer()) return;
    // The trail object rests where a drawing ends, so the renderer records no stray point.
    main->Reset(points.empty() ? currentLevel.StartPoint() : points.back());
    // Set after the Reset, so that the reset cannot disturb the new points; OnPathDrawn then reads
    // them back from the renderer.
    main->TrailRenderer()->SetPositions(points);
    OnPathDrawn(false, Vector3::Zero());
}

// Samples one Bezier curve that has all the given points as control points, by repeated blending
// of neighbours. The curve begins at the first point and ends at the last, and is merely drawn
// towards those between. The work per sample grows with the square of the point count, so it suits
// short pieces such as the five-point ends.
std::vector<Vector3> LevelController::MakeSmoothCurve(const std::vector<Vector3>& arrayToCurve, float smoothness) {
    const std::size_t n = arrayToCurve.size();
    if (n == 0) return {};
    const float s = std::max(smoothness, 1.0f);
    // The factor multiplies the number of points returned: five points at 2.0 give ten, and 2.5
    // also rounds to 2. Anything below 1 has been raised to 1, so no points are lost.
    const int r = static_cast<int>(std::nearbyint(s));  // halves go to the even neighbour
    const std::size_t m = n * static_cast<std::size_t>(r);
    std::vector<Vector3> out;
    out.reserve(m);
    std::vector<Vector3> p(n);
    for (std::size_t i = 0; i < m; ++i) {
        // Runs from 0 at the first sample to 1 at the last; a single sample takes 0, which avoids
        // dividing by zero.
        float t = m - 1 == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(m - 1);
        t = std::clamp(t, 0.0f, 1.0f);
        // The passes below overwrite p, so each sample starts from the original points.
        p = arrayToCurve;
        // Each pass leaves one point fewer until p[0] is the result. Points A, B, C at t = 0.5
        // become (A+B)/2 and (B+C)/2, then A/4 + B/2 + C/4. With one point the loop does not run,
        // and j stops at 0 without wrapping below it.
        for (std::size_t j = n - 1; j >= 1; --j) {
            for (std::size_t k = 0; k < j; ++k) p[k] = p[k] * (1.0f - t) + p[k + 1] * t;
        }
        out.push_back(p[0]);
    }
    return out;
}

void LevelController::Undo() {
    // True from the start of a simulation until it is stopped or decided, so a finished level is
    // not put back by this. The coin count below is cleared in either case.
    if (isResetSimulationAvailable) {
        StopSimulation(true);
        if (mainTrailBehaviourRef && startPoint) mainTrailBehaviourRef->Reset(startPoint->Position());
    }
    coinsPickedAmount = 0;
}

// --- Runs --------------------------------------------------------------------------------------

void LevelController::StartSimulation() {
    TrailBehaviour* main = mainTrailBehaviourRef.Get();
    // A route of two points or fewer, such as a mere tap, starts nothing, and the player can draw
    // again.
    if (!main || !main->PathPointsList() || main->PathPointsList()->size() <= 2) return;
    if (!boatBehaviour) return;

    boatBehaviour->StarMovement(*main->PathPointsList());
    if (secondTrailBehaviourRef) secondTrailBehaviourRef->CopyPointsFrom(*main);
    if (startPoint) startPoint->PlayLightAnimation();
    isResetSimulationAvailable = true;
    // Set before the swimmers start: a timer with no time ends inside RunSimulation and lowers
    // this count at once, which a later assignment would undo.
    activeCharactersAmount = CharactersAmount();
    for (auto& c : charactersList) {
        if (c) c->RunSimulation();
    }
    for (auto& o : movingObstaclesList) {
        if (o) o->StarMovement();
    }
    Engine::Journal::Record("simulation_started", {{"points", main->PathPointsList()->size()}});
}

// With resetProgress the level goes back to its state before the run, ready for a new route.
// Without it the moving obstacles simply stop where they are and the saved count stays, as
// CompleteTheLevel still needs it for the result.
void LevelController::StopSimulation(bool resetProgress) {
    isResetSimulationAvailable = false;
    if (resetProgress) {
        LevelFailure::Clear();
        if (boatBehaviour) boatBehaviour->ResetPosition();
        if (startPoint) startPoint->PlayIdleAnimation();
        charactersSavedAmount = 0;
        for (auto& c : charactersList) {
            if (c) c->ResetCharacter();
        }
        for (auto& o : movingObstaclesList) {
            if (o) o->ResetPosition();
        }
        for (auto& [handle, interactable] : interactablesList) {
            // The handle is tested first, because the object behind the interface pointer may have
            // been destroyed since the level was loaded.
            if (handle) interactable->Reinit();
        }
    } else {
        for (auto& o : movingObstaclesList) {
            if (o) o->StopMovement();
        }
    }
}

// --- Outcome -----------------------------------------------------------------------------------

void LevelController::OnCharacterSaved() {
    charactersSavedAmount += 1;
    activeCharactersAmount -= 1;
    AudioController::PlaySound(AudioController::Sounds().saved, 1.0f, 1.0f);
    Vibration::Vibrate(Vibration::Type::Light);
    // While the boat is under way the decision waits for OnMovementCompleted, so the boat can
    // still pick up coins or strike an obstacle after the last swimmer is settled.
    if (activeCharactersAmount <= 0 && !(boatBehaviour && boatBehaviour->IsMovementActive())) CompleteTheLevel();
}

void LevelController::OnCharacterDrowned() {
    // A timer that runs out after the result, or before the level is started, changes no count and
    // plays no sound.
    if (!isInputActive) return;
    activeCharactersAmount -= 1;
    AudioController::PlaySound(AudioController::Sounds().drown, 0.7f, 1.0f);
    Vibration::Vibrate(Vibration::Type::Light);
    if (activeCharactersAmount <= 0 && !(boatBehaviour && boatBehaviour->IsMovementActive())) CompleteTheLevel();
}

void LevelController::OnMovementCompleted() {
    // If swimmers are still waiting when the boat stops, the level stays open until the last one
    // is settled or a new route is drawn.
    if (activeCharactersAmount <= 0) CompleteTheLevel();
}

void LevelController::OnBoatDrowned() {
    LevelController* self = Instance();
    if (!self) return;
    // Losing the boat loses those aboard: with the count at 0, CompleteTheLevel takes the failure
    // branch however many had been saved.
    self->charactersSavedAmount = 0;
    self->CompleteTheLevel();
}

void LevelController::OnCurrencyPicked(TemplateCore::CurrencyType type, int amount) {
    LevelController* self = Instance();
    // Other currencies do not count towards the coin star or the reward.
    if (self && type == TemplateCore::CurrencyType::Coins) self->coinsPickedAmount += amount;
}

void LevelController::CompleteTheLevel() {
    // The first call closes the input and with it this gate, so later reports cannot produce a
    // second result for the same level.
    if (!isInputActive) return;
    isInputActive = false;
    isResetSimulationAvailable = false;
    StopSimulation(false);
    if (boatBehaviour) boatBehaviour->StopMovement();

    // One saved swimmer is enough to win; the level fails when there is none.
    if (charactersSavedAmount <= 0) {
        OnLevelFailed();
        return;
    }
    // Winning gives one star, with one more for saving everyone and one for the coins. Two of
    // three swimmers with all coins make 2 stars, and a level without coins grants the coin star,
    // as 0 >= 0.
    int stars = 1;
    if (charactersSavedAmount == CharactersAmount()) stars += 1;
    if (coinsPickedAmount >= totalCoinsPerLevel) stars += 1;
    OnLevelComplete(stars);
}

void LevelController::OnLevelComplete(int starsAmount) {
    Engine::Journal::Record("level_result", {{"won", true}, {"stars", starsAmount}, {"coins", coinsPickedAmount}});
    // The star count is copied into the call, and the game controller is looked up when it fires,
    // since it may be gone by then.
    Tween::DelayedCall(RESULT_DELAY, [starsAmount] {
        AudioController::PlaySound(AudioController::Sounds().complete, 1.0f, 1.0f);
        if (GameController* gc = GameController::Instance()) gc->LevelComplete(starsAmount);
    });
}

void LevelController::OnLevelFailed() {
    Engine::Journal::Record("level_result", {{"won", false}, {"stars", 0}, {"coins", coinsPickedAmount}});
    // Called at once, while the sound and the failure page wait for the delay.
    LevelFailure::OnLevelFailed();
    Tween::DelayedCall(RESULT_DELAY, [] {
        AudioController::PlaySound(AudioController::Sounds().failed, 1.0f, 1.0f);
        if (GameController* gc = GameController::Instance()) gc->LevelFailed();
    });
}

void LevelController::OnLevelBeingSkiped() { StopSimulation(false); }

// --- Reward and boat skins ---------------------------------------------------------------------

void LevelController::ApplyReward() { TemplateCore::CurrenciesController::Add(TemplateCore::CurrencyType::Coins, CoinsPickedAmount()); }

void LevelController::MultiplyReward(float multiplier) {
    // Changes the count that ApplyReward pays out, so it has to come before that call. Fractions
    // are cut off: 5 coins times 1.5 give 7.
    if (LevelController* self = Instance()) self->coinsPickedAmount = static_cast<int>(static_cast<float>(self->coinsPickedAmount) * multiplier);
}

void LevelController::OnNewBoatSelected(TemplateCore::StoreTab, const TemplateCore::StoreProduct&) {
    if (!boatBehaviour) return;
    const std::string boatTemplate = TemplateCore::StoreController::GetSelectedPrefab(TemplateCore::StoreTab::Boats);
    Engine::Transform& current = boatBehaviour->transform();
    // The new boat is made in the place of the old one before that is removed, so a template that
    // fails leaves the player with the old boat.
    GameObject* boat = Engine::ObjectTemplates::Instantiate(boatTemplate, current.Position(), current.Rotation());
    BoatBehaviour* next = boat ? boat->GetComponent<BoatBehaviour>() : nullptr;
    if (!next) {
        Engine::Log::Error("[Level Controller] The boat template \"" + boatTemplate + "\" has no BoatBehaviour");
        // Removes the instance that turned out to be no boat, which would otherwise stay in the
        // scene.
        if (boat) GameObject::Destroy(boat);
        return;
    }
    GameObject::Destroy(static_cast<Engine::Component*>(boatBehaviour.Get()));
    boatBehaviour = next;
    // The replacement needs the current start point and trail handed over, as LoadLevel did for
    // the boat before it.
    boatBehaviour->Init(startPoint.Get(), mainTrailBehaviourRef.Get());
}

}  // namespace Kestrel::CoveRun
