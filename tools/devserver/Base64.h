// Standard base64 with padding, as the game's hub plug-in writes and reads it: the devserver
// uses the very same code, so both ends agree on every byte of the wire forms.
#pragma once

#include "Platform/AndroidBridge/Desktop/Base64.h"

namespace Devserver {

using Base64 = Platform::AndroidBridge::Desktop::Base64;

}  // namespace Devserver
