/*
 * Runs layered state machines whose states, triggers and transitions are matched by name hash.
 * Compile turns the definition into per-layer tables linked by index, and Rebind then puts each
 * layer on its default state. Play switches a layer directly, while triggers wait in a list shared
 * by all layers until Advance looks at them. Advance, reached from LateUpdate or Step, takes
 * transitions first and moves time afterwards. The queries read the layer's current index and
 * seconds, and treat index -1 as a layer with nothing to play.
 */
#include "Platform/Animator/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/World.h"

namespace Platform::Animator {

using Engine::Log;

namespace {

const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Seconds into a cycle for a share of it: wrapped for loops, clamped otherwise.
float SecondsAt(float normalizedTime, float length, bool loop) {
    // NaN and infinity start the cycle at 0, so they can't reach the stored time.
    if (!std::isfinite(normalizedTime)) normalizedTime = 0.0f;
    if (loop) {
        // Subtracting the floor also wraps negative shares: 2.25 gives 0.25 and -0.25 gives 0.75.
        float share = normalizedTime - std::floor(normalizedTime);
        // A tiny negative share such as -1e-9 rounds to exactly 1 after the subtraction, which
        // would lie outside the loop's range.
        if (share >= 1.0f) share = 0.0f;
        return share * length;
    }
    return Engine::Mathf::Clamp01(normalizedTime) * length;
}

}  // namespace

Animator::Animator() = default;

Animator::Animator(AnimatorDefinition definition) : definition_(std::move(definition)) {
    // Not yet on an object: problems are logged without its name.
    Compile();
    // Compile leaves each layer at current -1, so the machine plays nothing until Rebind enters
    // the default states.
    Rebind();
}

void Animator::SetDefinition(AnimatorDefinition definition) {
    definition_ = std::move(definition);
    Compile();
    Rebind();
}

// --- Checking the definition ------------------------------------------------------------------

void Animator::Compile() {
    // The tables are rebuilt from nothing because every index and trigger hash in them belongs to
    // the previous definition. Raised triggers go too, since the new machine may not know them.
    layers_.clear();
    knownTriggers_.clear();
    raisedTriggers_.clear();

    for (const AnimatorLayer& def : definition_.layers) {
        LayerRuntime layer;
        layer.name = def.name;
        // Runs parallel to layer.states. Dropped entries make the indexes of def.states differ
        // from those of the kept states, so the second pass can't use def.states[i].
        std::vector<const AnimatorState*> sources;  // the definition entry of each kept state
        for (const AnimatorState& s : def.states) {
            if (s.name.empty()) {
                Log::Error("[Animator] A state without a name on layer " + Quoted(def.name) + " was dropped.");
                continue;
            }
            const int hash = StringToHash(s.name);
            // A hash may occur once per layer, as FindState returns the first match and a later
            // entry could never be reached. The same name on another layer is fine.
            if (FindState(layer, hash) >= 0) {
                Log::Error("[Animator] State " + Quoted(s.name) + " is defined twice on layer " + Quoted(def.name) +
                           "; the second was dropped.");
                continue;
            }
            float length = s.lengthSeconds;
            // Advance and NormalizedTime divide by the length, so it must be finite and above
            // zero.
            if (!std::isfinite(length) || length <= 0.0f) {
                Log::Warning("[Animator] State " + Quoted(s.name) + " has no valid length; it lasts 1 s.");
                length = 1.0f;
            }
            // The follow-on index stays -1 here because `next` may name a state further down the
            // list.
            layer.states.push_back({hash, s.name, length, s.loop, -1});
            sources.push_back(&s);
        }
        // Follow-on states, now that every state of the layer is known.
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            const AnimatorState& s = *sources[i];
            if (s.next.empty()) continue;
            if (s.loop) {
                Log::Warning("[Animator] Looping state " + Quoted(s.name) + " never ends, so its next state " +
                             Quoted(s.next) + " is never entered.");
                continue;
            }
            layer.states[i].next = FindState(layer, StringToHash(s.next));
            if (layer.states[i].next < 0)
                Log::Warning("[Animator] State " + Quoted(s.name) + " names an unknown next state " + Quoted(s.next) +
                             "; it holds its last pose.");
        }
        for (const AnimatorTransition& t : def.transitions) {
            // Both "any state" and an unknown name give -1. The check below tells them apart by
            // t.from, otherwise a misspelt source would turn into a transition from any state.
            const int from = t.from.empty() ? -1 : FindState(layer, StringToHash(t.from));
            const int to = FindState(layer, StringToHash(t.to));
            if (t.trigger.empty() || (!t.from.empty() && from < 0) || to < 0) {
                Log::Warning("[Animator] Transition " + Quoted(t.from.empty() ? "any state" : t.from) + " -> " +
                             Quoted(t.to) + " on trigger " + Quoted(t.trigger) + " on layer " + Quoted(def.name) +
                             " refers to something unknown and was dropped.");
                continue;
            }
            const int trigger = StringToHash(t.trigger);
            layer.transitions.push_back({from, trigger, to, t.canTransitionToSelf});
            // Kept once per hash across all layers, and only for transitions that survived the
            // check. A trigger used solely by dropped transitions therefore counts as unknown in
            // RaiseTrigger.
            if (!IsKnownTrigger(trigger)) knownTriggers_.push_back(trigger);
        }
        if (!def.defaultState.empty()) {
            layer.defaultState = FindState(layer, StringToHash(def.defaultState));
            if (layer.defaultState < 0)
                Log::Warning("[Animator] Default state " + Quoted(def.defaultState) + " of layer " + Quoted(def.name) +
                             " is unknown; the first state is the default.");
        }
        // Covers both an unnamed and an unknown default. A layer without states keeps -1, and
        // Advance and the queries skip it.
        if (layer.defaultState < 0 && !layer.states.empty()) layer.defaultState = 0;
        layers_.push_back(std::move(layer));
    }
}

int Animator::FindState(const LayerRuntime& layer, int hash) const {
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
        if (layer.states[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

bool Animator::IsKnownTrigger(int hash) const {
    return std::find(knownTriggers_.begin(), knownTriggers_.end(), hash) != knownTriggers_.end();
}

// Turns a hash back into a name for log messages. Trigger names are looked up in the definition,
// since the runtime transitions keep only hashes; that also finds triggers of dropped transitions.
std::string Animator::NameOf(int hash) const {
    for (const LayerRuntime& layer : layers_) {
        for (const State& s : layer.states) {
            if (s.hash == hash) return Quoted(s.name);
        }
    }
    for (const AnimatorLayer& layer : definition_.layers) {
        for (const AnimatorTransition& t : layer.transitions) {
            if (StringToHash(t.trigger) == hash) return Quoted(t.trigger);
        }
    }
    return "with hash " + std::to_string(hash);
}

std::string Animator::Label(int hash, std::string_view name) const {
    return name.empty() ? NameOf(hash) : Quoted(name);
}

std::string Animator::ObjectName() const { return Quoted(gameObject().Name()); }

long long Animator::FrameNow() const {
    const Engine::World* world = Engine::World::CurrentOrNull();
    // Without a world, every call reports frame 0.
    return world ? world->FrameCount() : 0;
}

// Gives nullptr for any index outside the table, -1 included, so the queries can answer with an
// empty value. The pointer is good only until Compile rebuilds layers_.
const Animator::LayerRuntime* Animator::LayerAt(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
    return &layers_[static_cast<std::size_t>(layer)];
}

// --- Control ----------------------------------------------------------------------------------

void Animator::Enter(LayerRuntime& layer, int state, float seconds) {
    layer.current = state;
    layer.seconds = seconds;
    // Advance compares this frame with the present one to decide whether a state is too fresh to
    // move.
    layer.enteredFrame = FrameNow();
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    // An empty name makes Label look the hash up through NameOf if a warning is needed.
    PlayState(stateHash, layer, normalizedTime, {});
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    PlayState(StringToHash(stateName), layer, normalizedTime, stateName);
}

void Animator::PlayState(int stateHash, int layer, float normalizedTime, std::string_view name) {
    if (layer < -1 || layer >= static_cast<int>(layers_.size())) {
        Log::Warning("[Animator] Play: no layer " + std::to_string(layer) + " on " + ObjectName() + " for state " +
                     Label(stateHash, name) + ".");
        return;
    }
    // The range covers all layers for -1 and a single one otherwise, so one loop serves both: with
    // three layers, -1 gives 0 to 3 and layer 1 gives 1 to 2.
    const std::size_t first = layer < 0 ? 0 : static_cast<std::size_t>(layer);
    const std::size_t last = layer < 0 ? layers_.size() : first + 1;
    for (std::size_t i = first; i < last; ++i) {
        LayerRuntime& l = layers_[i];
        const int state = FindState(l, stateHash);
        if (state < 0) continue;
        const State& s = l.states[static_cast<std::size_t>(state)];
        // Entering happens even when the state is already current, so playing it again restarts it
        // at the requested time.
        Enter(l, state, SecondsAt(normalizedTime, s.length, s.loop));
        return;
    }
    Log::Warning("[Animator] Play: no state " + Label(stateHash, name) +
                 (layer < 0 ? std::string() : " on layer " + std::to_string(layer)) + " of " + ObjectName() + ".");
}

void Animator::SetTrigger(int triggerHash) { RaiseTrigger(triggerHash, {}); }

void Animator::SetTrigger(std::string_view triggerName) {
    RaiseTrigger(StringToHash(triggerName), triggerName);
}

void Animator::RaiseTrigger(int triggerHash, std::string_view name) {
    // Refusing unknown triggers keeps out flags that no transition could ever consume.
    if (!IsKnownTrigger(triggerHash)) {
        Log::Warning("[Animator] SetTrigger: no transition of " + ObjectName() + " uses trigger " + Label(triggerHash, name) + ".");
        return;
    }
    // A trigger is a flag, not a counter: raising it twice before a step still allows one
    // transition per layer.
    if (!IsTriggerSet(triggerHash)) raisedTriggers_.push_back(triggerHash);
}

// Erasing a trigger that isn't raised does nothing, which Advance relies on when two layers
// consumed the same one.
void Animator::ResetTrigger(int triggerHash) { std::erase(raisedTriggers_, triggerHash); }

void Animator::ResetTrigger(std::string_view triggerName) { ResetTrigger(StringToHash(triggerName)); }

bool Animator::IsTriggerSet(int triggerHash) const {
    return std::find(raisedTriggers_.begin(), raisedTriggers_.end(), triggerHash) != raisedTriggers_.end();
}

void Animator::Rebind() {
    raisedTriggers_.clear();
    for (LayerRuntime& layer : layers_) Enter(layer, layer.defaultState, 0.0f);
}

void Animator::SetSpeed(float speed) {
    if (!std::isfinite(speed)) {
        Log::Warning("[Animator] SetSpeed: a speed that is not a number was refused on " + ObjectName() + ".");
        return;
    }
    speed_ = speed;
}

// --- Stepping ---------------------------------------------------------------------------------

void Animator::Step(float seconds) { Advance(seconds, false); }

// Passing true holds states entered in this frame at their entry time, whereas Step moves them by
// the full amount.
void Animator::LateUpdate() { Advance(world().DeltaTime(), true); }

void Animator::Advance(float seconds, bool holdFreshStates) {
    // A bad or negative step counts as no time, yet transitions are still taken. Playing backwards
    // comes from a negative speed_, not from negative seconds.
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    const long long now = FrameNow();

    // Transitions first, against the triggers raised before this step; every layer may take
    // the same trigger, which is consumed once all layers have looked.
    std::vector<int> consumed;
    for (LayerRuntime& layer : layers_) {
        if (layer.current < 0) continue;
        for (const Transition& t : layer.transitions) {
            // A transition with a source state fits only while that state plays; -1 fits any.
            if (t.from >= 0 && t.from != layer.current) continue;
            // Skipping here leaves the trigger out of `consumed`, so it stays raised unless
            // another transition takes it.
            if (t.from < 0 && !t.canTransitionToSelf && t.to == layer.current) continue;
            if (!IsTriggerSet(t.trigger)) continue;
            consumed.push_back(t.trigger);
            Enter(layer, t.to, 0.0f);
            // At most one transition per layer and step, so the order in the definition decides
            // between several that fit.
            break;
        }
    }
    for (int trigger : consumed) ResetTrigger(trigger);

    const float delta = seconds * speed_;
    for (LayerRuntime& layer : layers_) {
        if (layer.current < 0) continue;
        // A state played during frame 10 is left alone by that frame's LateUpdate and first moves
        // in frame 11. Transitions taken in the loop above are held the same way.
        if (holdFreshStates && layer.enteredFrame == now) continue;
        const State& s = layer.states[static_cast<std::size_t>(layer.current)];
        float t = layer.seconds + delta;
        if (s.loop) {
            // Wraps in both directions. With length 2, 1.75 plus 0.5 gives 2.25 and lands on 0.25,
            // while 0.25 minus 0.5 gives -0.25 and lands on 1.75.
            t -= std::floor(t / s.length) * s.length;
            // Rounding may leave t at the length or just below zero, and an overflowing delta
            // makes it NaN; the negated comparison catches NaN as well.
            if (!(t < s.length) || t < 0.0f) t = 0.0f;
        } else if (t >= s.length && s.next >= 0) {
            // The follow-on state starts with what was left of this step.
            const State& n = layer.states[static_cast<std::size_t>(s.next)];
            // With length 1, going from 0.75 by 0.5 leaves 0.25 for the next state. Only one
            // follow-on is entered per step, so a larger rest is cut to that state's length
            // instead of running on through the chain.
            const float rest = std::min(t - s.length, n.length);
            layer.current = s.next;
            layer.enteredFrame = now;
            // A looping state must stay below its length, so a rest that fills the whole cycle
            // starts it at 0.
            t = n.loop && rest >= n.length ? 0.0f : rest;
        } else {
            // Without a follow-on the state stops at its length and holds there; played backwards
            // it stops at 0.
            t = Engine::Mathf::Clamp(t, 0.0f, s.length);
        }
        layer.seconds = t;
    }
}

void Animator::OnEnable() {
    // The flag is set only by OnDisable, so the first activation keeps whatever Play or SetTrigger
    // did before it.
    if (rebindOnEnable_) Rebind();
    rebindOnEnable_ = false;
}

// The choice is made at the moment of disabling; changing the keep setting while disabled has no
// effect on the next activation.
void Animator::OnDisable() { rebindOnEnable_ = !keepStateOnDisable_; }

// --- Queries ----------------------------------------------------------------------------------

bool Animator::HasState(int stateHash, int layer) const {
    // Only -1 searches all layers. Other negative values fall through to LayerAt and give false.
    if (layer == -1) {
        for (const LayerRuntime& l : layers_) {
            if (FindState(l, stateHash) >= 0) return true;
        }
        return false;
    }
    const LayerRuntime* l = LayerAt(layer);
    return l && FindState(*l, stateHash) >= 0;
}

bool Animator::IsInState(int stateHash, int layer) const {
    const LayerRuntime* l = LayerAt(layer);
    return l && l->current >= 0 && l->states[static_cast<std::size_t>(l->current)].hash == stateHash;
}

int Animator::CurrentStateHash(int layer) const {
    const LayerRuntime* l = LayerAt(layer);
    return l && l->current >= 0 ? l->states[static_cast<std::size_t>(l->current)].hash : 0;
}

const std::string& Animator::CurrentStateName(int layer) const {
    const LayerRuntime* l = LayerAt(layer);
    // EmptyName returns a static string, so the reference stays valid when there is no state to
    // name.
    return l && l->current >= 0 ? l->states[static_cast<std::size_t>(l->current)].name : EmptyName();
}

float Animator::NormalizedTime(int layer) const {
    const LayerRuntime* l = LayerAt(layer);
    if (!l || l->current < 0) return 0.0f;
    const State& s = l->states[static_cast<std::size_t>(l->current)];
    const float share = l->seconds / s.length;
    // The cap is the largest float below 1 and keeps looping states inside [0, 1). A finished
    // state that doesn't loop may report exactly 1.
    return s.loop ? std::min(share, std::nextafter(1.0f, 0.0f)) : Engine::Mathf::Clamp01(share);
}

float Animator::StateSeconds(int layer) const {
    const LayerRuntime* l = LayerAt(layer);
    return l && l->current >= 0 ? l->seconds : 0.0f;
}

float Animator::CurrentStateLength(int layer) const {
    const LayerRuntime* l = LayerAt(layer);
    return l && l->current >= 0 ? l->states[static_cast<std::size_t>(l->current)].length : 0.0f;
}

bool Animator::CurrentStateLoops(int layer) const {
    const LayerRuntime* l = LayerAt(layer);
    return l && l->current >= 0 && l->states[static_cast<std::size_t>(l->current)].loop;
}

}  // namespace Platform::Animator
