/*
 * Asks the Java runtime for the class at construction, so a wrong name fails there and not at the
 * first static call.
 */
#include "Platform/AndroidBridge/AndroidJavaClass.h"

namespace Platform::AndroidBridge {

AndroidJavaClass::AndroidJavaClass(std::string className) : className_(std::move(className)) {
    if (!JavaRuntime::Current().HasClass(className_)) throw JavaException("java.lang.ClassNotFoundException", className_);
}

AndroidJavaObject AndroidJavaClass::CurrentActivity() { return AndroidJavaObject(JavaRuntime::Current().CurrentActivity()); }

}  // namespace Platform::AndroidBridge
