/*
 * Collects an animator's layers, states and transitions through chained calls, each returning the
 * same definition. Names are stored as given, so a transition may name a state that is added
 * later.
 */
#include "Platform/Animator/AnimatorDefinition.h"

#include <utility>

namespace Platform::Animator {

AnimatorLayer& AnimatorDefinition::Last() {
    // Calling State first creates "Base Layer"; calling Layer first means no base layer is made.
    if (layers.empty()) layers.emplace_back();
    return layers.back();
}

AnimatorDefinition& AnimatorDefinition::State(std::string name, float lengthSeconds, bool loop, std::string next) {
    Last().states.push_back({std::move(name), lengthSeconds, loop, std::move(next)});
    return *this;
}

AnimatorDefinition& AnimatorDefinition::Transition(std::string from, std::string trigger, std::string to) {
    Last().transitions.push_back({std::move(from), std::move(trigger), std::move(to), true});
    return *this;
}

AnimatorDefinition& AnimatorDefinition::AnyState(std::string trigger, std::string to, bool canTransitionToSelf) {
    // The empty source name is what marks a transition from any state.
    Last().transitions.push_back({std::string(), std::move(trigger), std::move(to), canTransitionToSelf});
    return *this;
}

AnimatorDefinition& AnimatorDefinition::Default(std::string state) {
    Last().defaultState = std::move(state);
    return *this;
}

AnimatorDefinition& AnimatorDefinition::Layer(std::string name) {
    AnimatorLayer layer;
    layer.name = std::move(name);
    layers.push_back(std::move(layer));
    return *this;
}

}  // namespace Platform::Animator
