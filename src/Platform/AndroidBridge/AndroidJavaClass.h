// A handle to a Java class found by name, with static calls:
//
//     AndroidJavaClass helper("com.ferrox.androidplugin.ContentProviderHelper");
//     std::optional<std::string> id = helper.CallStatic<std::optional<std::string>>("getUserId", resolver);
//
// Making the handle raises "java.lang.ClassNotFoundException" when the class is not there;
// calls follow the rules of AndroidJavaObject.
#pragma once

#include <string>
#include <string_view>

#include "Platform/AndroidBridge/AndroidJavaObject.h"

namespace Platform::AndroidBridge {

class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string className);

    const std::string& ClassName() const { return className_; }

    template <class R = void, class... Args>
    R CallStatic(std::string_view method, Args&&... args) const {
        std::vector<JavaValue> values = Detail::ToJavaArgs(std::forward<Args>(args)...);
        return Detail::FromJava<R>(JavaRuntime::Current().CallStatic(className_, std::string(method), values, Detail::ResultType<R>()));
    }

    // The engine's current activity (what the player sees now).
    static AndroidJavaObject CurrentActivity();

private:
    std::string className_;
};

}  // namespace Platform::AndroidBridge
