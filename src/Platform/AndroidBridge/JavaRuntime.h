// The Java side as the bridge sees it: classes found by name, static and instance methods
// found by name and signature, and the engine's current activity. One implementation serves
// each target (Desktop/DesktopJavaRuntime here); Current() picks it.
//
// Every operation behaves like JNI: a class that cannot be found raises
// "java.lang.ClassNotFoundException", a method with no matching name and signature
// "java.lang.NoSuchMethodError", a call on a null object "java.lang.NullPointerException",
// and whatever the Java method throws comes back as a JavaException too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/AndroidBridge/JavaException.h"
#include "Platform/AndroidBridge/JavaValue.h"

namespace Platform::AndroidBridge {

class JavaRuntime {
public:
    virtual ~JavaRuntime() = default;

    // The runtime of this build (the desktop stand-in on Linux).
    static JavaRuntime& Current();

    virtual bool HasClass(const std::string& className) = 0;
    virtual JavaValue CallStatic(const std::string& className, const std::string& method, const std::vector<JavaValue>& args,
                                 const JavaType& result) = 0;
    virtual JavaValue Call(const std::shared_ptr<JavaPeer>& target, const std::string& method, const std::vector<JavaValue>& args,
                           const JavaType& result) = 0;
    // Never null while the app runs.
    virtual std::shared_ptr<JavaPeer> CurrentActivity() = 0;
};

}  // namespace Platform::AndroidBridge
