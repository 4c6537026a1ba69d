// The shape of one animator, written in code by the template that builds the object: per layer,
// named states (one cycle's length in seconds, looping or not) and transitions fired by triggers.
//
//   AnimatorDefinition def;
//   def.State("Idle", 2.0f).State("Sinking", 1.5f, false)
//      .AnyState("Sinking", "Sinking").AnyState("Idle", "Idle");
//
// The animator checks the record once when it receives it and logs what it had to drop.
#pragma once

#include <string>
#include <vector>

namespace Platform::Animator {

struct AnimatorState {
    std::string name;
    float lengthSeconds = 1.0f;  // seconds of one cycle at speed 1
    bool loop = true;
    // A state that does not loop moves on to `next` when it ends; empty holds its last pose.
    std::string next;
};

struct AnimatorTransition {
    std::string from;     // state name; empty means from any state
    std::string trigger;  // consumed when the transition is taken
    std::string to;
    // Only for transitions from any state: whether it may restart the state it leads to. With
    // false the trigger stays pending while that state plays.
    bool canTransitionToSelf = true;
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // checked in this order; the first that fits wins
    std::string defaultState;                     // empty means the first state
};

struct AnimatorDefinition {
    std::vector<AnimatorLayer> layers;

    // Builders. Each adds to the last layer (a base layer is made on first use).
    AnimatorDefinition& State(std::string name, float lengthSeconds, bool loop = true, std::string next = {});
    AnimatorDefinition& Transition(std::string from, std::string trigger, std::string to);
    AnimatorDefinition& AnyState(std::string trigger, std::string to, bool canTransitionToSelf = true);
    AnimatorDefinition& Default(std::string state);
    // Starts another layer; later builder calls fill it.
    AnimatorDefinition& Layer(std::string name);

private:
    AnimatorLayer& Last();
};

}  // namespace Platform::Animator
