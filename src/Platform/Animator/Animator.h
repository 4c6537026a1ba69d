// A state machine that drives an object's motion, addressed by name hashes.
//
// Each layer plays one state at a time; a state's time advances with the frame's scaled time
// times Speed() in LateUpdate, after Update, the physics steps and the timers, so whatever the
// game asked for during a frame is in place when that frame is drawn. Renderers read the
// current state and its normalised time; they never change it.
//
// Play switches at once. Triggers behave as in a typical engine: SetTrigger only raises a flag;
// in the next step the first transition of each layer that leaves the current state (or any
// state) on a raised trigger is taken and consumes it. A trigger that no transition takes stays
// raised until one does, ResetTrigger clears it, or Rebind clears them all. A state entered
// during a frame is shown at the time it was entered with in that frame.
//
// Deactivating the object resets the animator to its defaults on the next activation (as
// pooled objects expect) unless SetKeepStateOnDisable(true).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Animator/AnimatorDefinition.h"
#include "Platform/Engine/Component.h"

namespace Platform::Animator {

class Animator final : public Engine::Component {
public:
    Animator();
    explicit Animator(AnimatorDefinition definition);

    // Stable 32-bit hash of a state or trigger name (FNV-1a over the UTF-8 bytes), the same in
    // every run and on every platform, so hashes may be computed once and kept.
    static constexpr int StringToHash(std::string_view name) {
        std::uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // Replaces the machine (problems are logged and the offending parts dropped), then Rebind.
    void SetDefinition(AnimatorDefinition definition);
    const AnimatorDefinition& Definition() const { return definition_; }

    // Switches to the state at `normalizedTime` (a share of one cycle: wrapped into [0, 1) for
    // looping states, clamped to [0, 1] otherwise). `layer` -1 looks through every layer and
    // plays the first that has the state. An unknown state or layer is logged; nothing changes.
    void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);

    // Raises or clears a trigger. A trigger that no transition uses is logged and ignored.
    void SetTrigger(int triggerHash);
    void SetTrigger(std::string_view triggerName);
    void ResetTrigger(int triggerHash);
    void ResetTrigger(std::string_view triggerName);
    bool IsTriggerSet(int triggerHash) const;

    // Every layer back to its default state at time 0, every trigger cleared. Speed is kept.
    void Rebind();

    // Multiplies the passing of time in every state; negative plays backwards. Non-finite
    // values are refused (logged).
    float Speed() const { return speed_; }
    void SetSpeed(float speed);
    void SetKeepStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

    // Advances every layer by `seconds` of game time (times Speed()) after taking transitions.
    // LateUpdate calls it each frame; tools and previews may call it directly.
    void Step(float seconds);

    // Read-only state, for renderers and game code. An unknown layer reads as empty.
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    bool HasState(int stateHash, int layer = -1) const;
    bool IsInState(int stateHash, int layer = 0) const;
    int CurrentStateHash(int layer = 0) const;                 // 0 when the layer has no state
    const std::string& CurrentStateName(int layer = 0) const;  // empty when the layer has no state
    // Share of the current cycle in [0, 1): looping states wrap, others stop at 1 when done.
    float NormalizedTime(int layer = 0) const;
    // Seconds of (speed-scaled) time into the current cycle.
    float StateSeconds(int layer = 0) const;
    float CurrentStateLength(int layer = 0) const;  // seconds; 0 when the layer has no state
    bool CurrentStateLoops(int layer = 0) const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    std::string TypeName() const override { return "Platform::Animator::Animator"; }

private:
    struct State {
        int hash = 0;
        std::string name;
        float length = 1.0f;
        bool loop = true;
        int next = -1;  // index of the state entered when a non-looping state ends
    };
    struct Transition {
        int from = -1;  // state index; -1 from any state
        int trigger = 0;
        int to = 0;
        bool canTransitionToSelf = true;
    };
    struct LayerRuntime {
        std::string name;
        std::vector<State> states;
        std::vector<Transition> transitions;
        int defaultState = -1;
        int current = -1;
        float seconds = 0;             // into the current cycle
        long long enteredFrame = -1;   // world frame in which the current state was entered
    };

    void Compile();
    void Enter(LayerRuntime& layer, int state, float seconds);
    void PlayState(int stateHash, int layer, float normalizedTime, std::string_view name);
    void RaiseTrigger(int triggerHash, std::string_view name);
    void Advance(float seconds, bool holdFreshStates);
    int FindState(const LayerRuntime& layer, int hash) const;
    bool IsKnownTrigger(int hash) const;
    std::string NameOf(int hash) const;
    // For messages: the quoted name when the caller gave one, else what the hash is known as.
    std::string Label(int hash, std::string_view name) const;
    std::string ObjectName() const;
    long long FrameNow() const;
    const LayerRuntime* LayerAt(int layer) const;

    AnimatorDefinition definition_;
    std::vector<LayerRuntime> layers_;
    std::vector<int> knownTriggers_;
    std::vector<int> raisedTriggers_;  // in the order they were raised
    float speed_ = 1.0f;
    bool keepStateOnDisable_ = false;
    bool rebindOnEnable_ = false;
};

}  // namespace Platform::Animator
