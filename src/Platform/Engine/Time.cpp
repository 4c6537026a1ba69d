/*
 * Each call looks up World::Current() afresh and keeps nothing here, so the readings and the time
 * scale belong to whichever world is current at that moment, and switching worlds switches the
 * clock.
 */
#include "Platform/Engine/Time.h"

#include "Platform/Engine/World.h"

namespace Platform::Engine {

float Time::DeltaTime() { return World::Current().DeltaTime(); }
float Time::UnscaledDeltaTime() { return World::Current().UnscaledDeltaTime(); }
double Time::TimeSeconds() { return World::Current().TimeSeconds(); }
double Time::UnscaledTime() { return World::Current().UnscaledTime(); }
float Time::TimeSinceLevelLoad() { return World::Current().TimeSinceLevelLoad(); }
float Time::TimeScale() { return World::Current().TimeScale(); }
void Time::SetTimeScale(float scale) { World::Current().SetTimeScale(scale); }
long long Time::FrameCount() { return World::Current().FrameCount(); }

}  // namespace Platform::Engine
