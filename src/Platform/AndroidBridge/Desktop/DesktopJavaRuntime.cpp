/*
 * Answers calls made by class name, method name and signature from a registry of C++ definitions.
 * CallStatic and Call both go through FindClass and then Match, which picks the method by name,
 * argument types and wanted result type, and then run a copy of its body. A missing class, a
 * missing method or an unusable target is thrown as a JavaException carrying the Java exception's
 * name. Registering, removing or restoring classes takes effect from the next call, also for
 * objects that already exist.
 */
#include "Platform/AndroidBridge/Desktop/DesktopJavaRuntime.h"

#include "Platform/AndroidBridge/Desktop/ContentProviderHelper.h"
#include "Platform/AndroidBridge/Desktop/DesktopAndroidClasses.h"

namespace Platform::AndroidBridge::Desktop {

namespace {

// Kinds must be equal, with no widening between them, and class names are compared as text, so a
// derived class does not fit a parameter of its base. The class compared is the one stated in the
// argument's type, not the object's own ClassName().
bool ParameterAccepts(const JavaType& parameter, const JavaValue& arg) {
    if (parameter.kind != arg.type.kind) return false;
    if (parameter.kind != JavaKind::Object) return true;
    // A null reference fits any object parameter, as in Java.
    return parameter.className == "java.lang.Object" || !arg.object || parameter.className == arg.type.className;
}

// A request for java.lang.Object takes a method declared to return java.lang.String, but a request
// for java.lang.String does not take one declared as java.lang.Object.
bool ResultAccepts(const JavaType& requested, const JavaType& declared) {
    if (requested.kind == JavaKind::Void) return true;  // the result is dropped
    if (requested.kind != declared.kind) return false;
    return requested.kind != JavaKind::Object || requested.className == "java.lang.Object" || requested.className == declared.className;
}

// The first fitting method in definition order wins; there is no search for the closest overload,
// so a null argument that fits two overloads picks the earlier one. The pointer refers into
// `methods` and dies when that class is replaced or removed.
const DesktopMethod* Match(const std::vector<DesktopMethod>& methods, const std::string& name, const std::vector<JavaValue>& args,
                           const JavaType& result) {
    for (const DesktopMethod& m : methods) {
        if (m.name != name || m.parameters.size() != args.size() || !ResultAccepts(result, m.result)) continue;
        bool fits = true;
        for (std::size_t i = 0; i < args.size() && fits; ++i) fits = ParameterAccepts(m.parameters[i], args[i]);
        if (fits) return &m;
    }
    return nullptr;
}

std::string SlashName(std::string name) {
    for (char& c : name) {
        if (c == '.') c = '/';
    }
    return name;
}

}  // namespace

DesktopJavaRuntime& DesktopJavaRuntime::Instance() {
    static DesktopJavaRuntime runtime;
    return runtime;
}

DesktopJavaRuntime::DesktopJavaRuntime() : activity_(std::make_shared<DesktopObject>(DesktopAndroidClasses::ACTIVITY)) {
    RestoreBuildClasses();
}

// Replaces the whole class: methods of an earlier definition are not merged in.
void DesktopJavaRuntime::RegisterClass(DesktopClass definition) {
    const std::string name = definition.name;
    classes_[name] = std::move(definition);
}

void DesktopJavaRuntime::RemoveClass(const std::string& name) { classes_.erase(name); }

// Leaves activity_ alone, so CurrentActivity keeps returning the same object.
void DesktopJavaRuntime::RestoreBuildClasses() {
    classes_.clear();
    for (DesktopClass& c : DesktopAndroidClasses::Definitions()) RegisterClass(std::move(c));
    RegisterClass(ContentProviderHelper::Definition());
}

bool DesktopJavaRuntime::HasClass(const std::string& className) { return classes_.count(className) > 0; }

const DesktopClass& DesktopJavaRuntime::FindClass(const std::string& name) const {
    const auto it = classes_.find(name);
    if (it == classes_.end()) throw JavaException("java.lang.ClassNotFoundException", name);
    return it->second;
}

JavaValue DesktopJavaRuntime::CallStatic(const std::string& className, const std::string& method, const std::vector<JavaValue>& args,
                                         const JavaType& result) {
    const DesktopClass& definition = FindClass(className);
    const DesktopMethod* m = Match(definition.staticMethods, method, args, result);
    if (!m) {
        throw JavaException("java.lang.NoSuchMethodError", "no static method \"L" + SlashName(className) + ";." + method +
                                                               MethodSignature(args, result) + "\"");
    }
    // Copy: the body may replace classes in the registry.
    const auto body = m->body;
    return body(nullptr, args);
}

// The class is looked up by the target's name at each call, so an object whose class has been
// removed fails with ClassNotFoundException.
JavaValue DesktopJavaRuntime::Call(const std::shared_ptr<JavaPeer>& target, const std::string& method, const std::vector<JavaValue>& args,
                                   const JavaType& result) {
    // The cast gives null for a null target and also for a peer that is not a DesktopObject; both
    // end in the same exception.
    auto* self = dynamic_cast<DesktopObject*>(target.get());
    if (!self) throw JavaException("java.lang.NullPointerException", "Attempt to invoke method '" + method + "' on a null object reference");
    const DesktopClass& definition = FindClass(self->ClassName());
    const DesktopMethod* m = Match(definition.instanceMethods, method, args, result);
    if (!m) {
        throw JavaException("java.lang.NoSuchMethodError", "no method \"L" + SlashName(self->ClassName()) + ";." + method +
                                                               MethodSignature(args, result) + "\"");
    }
    // Copied for the same reason as in CallStatic: `m` would dangle if the body changed the
    // registry.
    const auto body = m->body;
    return body(self, args);
}

std::shared_ptr<JavaPeer> DesktopJavaRuntime::CurrentActivity() { return activity_; }

}  // namespace Platform::AndroidBridge::Desktop
