// The template core's vibration facility: short haptic pulses for game events. A pulse happens
// only on a device with a vibrator and while the vibration setting of the audio player is on.
// Every request that the setting lets through is written to the journal as "vibrate" {ms,
// device}, so headless runs show what a phone would have felt.
//
// The desktop has no vibrator. A host that has one (an Android shell) installs it with
// SetVibrator: whether the hardware exists, and how to run the motor.
#pragma once

#include <functional>

namespace Platform::TemplateCore {

class Vibration {
public:
    enum class Type { Light, Medium, Hard };

    // Milliseconds of each kind of pulse. All three are equally short: the difference between
    // them is left to devices with amplitude control.
    static constexpr int LIGHT_MS = 15;
    static constexpr int MEDIUM_MS = 15;
    static constexpr int HARD_MS = 15;
    static int Milliseconds(Type type);

    struct Vibrator {
        std::function<bool()> hasVibrator;              // empty: no vibrator
        std::function<void(int milliseconds)> vibrate;  // runs the motor once
    };
    // Replaces the device's vibrator; an empty one restores the desktop (none).
    static void SetVibrator(Vibrator vibrator);
    static bool HasVibrator();

    static void Vibrate(Type type);
    // A pulse of `milliseconds`; zero or less asks for nothing (a negative one is logged).
    static void Vibrate(int milliseconds);
};

}  // namespace Platform::TemplateCore
