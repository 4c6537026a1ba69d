#include "Platform/AndroidBridge/JavaRuntime.h"

#include "Platform/AndroidBridge/Desktop/DesktopJavaRuntime.h"

namespace Platform::AndroidBridge {

// The one place that chooses the target's runtime.
JavaRuntime& JavaRuntime::Current() { return Desktop::DesktopJavaRuntime::Instance(); }

}  // namespace Platform::AndroidBridge
