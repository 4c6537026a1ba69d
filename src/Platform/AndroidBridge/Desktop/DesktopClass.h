// How the desktop stand-in defines a Java class: its name and its methods, each with the
// parameter and result types that JNI would match a call against, and a C++ body.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AndroidBridge/JavaValue.h"

namespace Platform::AndroidBridge::Desktop {

// An object on the desktop's Java side. Classes with state (an intent) derive from it.
class DesktopObject : public JavaPeer, public std::enable_shared_from_this<DesktopObject> {
public:
    explicit DesktopObject(std::string className) : className_(std::move(className)) {}
    const std::string& ClassName() const override { return className_; }

private:
    std::string className_;
};

struct DesktopMethod {
    std::string name;
    std::vector<JavaType> parameters;
    JavaType result;
    // `self` is null for static methods. Throws JavaException like the Java method would.
    std::function<JavaValue(DesktopObject* self, const std::vector<JavaValue>& args)> body;
};

struct DesktopClass {
    std::string name;
    std::vector<DesktopMethod> staticMethods;
    std::vector<DesktopMethod> instanceMethods;
};

}  // namespace Platform::AndroidBridge::Desktop
