// The desktop's Java side: a registry of classes written in C++ that answer calls by name and
// signature the way JNI does, including its failures. The build's classes are the few
// Android classes the game touches (activity, content resolver, package manager, intent) and
// the hub plug-in "com.ferrox.androidplugin.ContentProviderHelper" over the hub store.
// Main thread only, like the bridge it stands in for.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Platform/AndroidBridge/Desktop/DesktopClass.h"
#include "Platform/AndroidBridge/JavaRuntime.h"

namespace Platform::AndroidBridge::Desktop {

class DesktopJavaRuntime final : public JavaRuntime {
public:
    static DesktopJavaRuntime& Instance();

    DesktopJavaRuntime();

    // Adds a class or replaces the one of the same name (a different plug-in build).
    void RegisterClass(DesktopClass definition);
    // Takes a class out, as on a device whose build lacks it.
    void RemoveClass(const std::string& name);
    // Back to the classes of this build only.
    void RestoreBuildClasses();

    bool HasClass(const std::string& className) override;
    JavaValue CallStatic(const std::string& className, const std::string& method, const std::vector<JavaValue>& args,
                         const JavaType& result) override;
    JavaValue Call(const std::shared_ptr<JavaPeer>& target, const std::string& method, const std::vector<JavaValue>& args,
                   const JavaType& result) override;
    std::shared_ptr<JavaPeer> CurrentActivity() override;

private:
    const DesktopClass& FindClass(const std::string& name) const;

    std::map<std::string, DesktopClass, std::less<>> classes_;
    std::shared_ptr<DesktopObject> activity_;
};

}  // namespace Platform::AndroidBridge::Desktop
