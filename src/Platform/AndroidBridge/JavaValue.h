// Values that cross the Java bridge: the argument and result kinds the game uses (boolean,
// double, String, objects) with their JNI type letters, and the handle to a Java object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::AndroidBridge {

// The Java side of an object handle; each runtime keeps its own kind of peer behind it.
class JavaPeer {
public:
    virtual ~JavaPeer() = default;
    // Fully qualified, dotted ("android.content.Intent").
    virtual const std::string& ClassName() const = 0;
};

enum class JavaKind { Void, Boolean, Double, String, Object };

struct JavaType {
    JavaKind kind = JavaKind::Void;
    std::string className;  // Object only; "java.lang.Object" accepts any object

    static JavaType Void() { return {JavaKind::Void, {}}; }
    static JavaType Boolean() { return {JavaKind::Boolean, {}}; }
    static JavaType Double() { return {JavaKind::Double, {}}; }
    static JavaType String() { return {JavaKind::String, {}}; }
    static JavaType Object(std::string className = "java.lang.Object") { return {JavaKind::Object, std::move(className)}; }

    // JNI letters: "V", "Z", "D", "Ljava/lang/String;", "Landroid/content/Intent;".
    std::string Signature() const;
};

// One argument or result. Strings and objects may be null.
struct JavaValue {
    JavaType type;
    bool boolean = false;
    double number = 0;
    std::optional<std::string> text;
    std::shared_ptr<JavaPeer> object;

    static JavaValue Void() { return {}; }
    static JavaValue Of(bool value);
    static JavaValue Of(double value);
    static JavaValue Of(std::optional<std::string> value);
    // A null object of the given class, or the object itself.
    static JavaValue Of(std::shared_ptr<JavaPeer> object, const std::string& nullClassName = "java.lang.Object");

    bool IsNull() const { return (type.kind == JavaKind::String && !text) || (type.kind == JavaKind::Object && !object); }
};

// "(Ljava/lang/String;D)Z" for the arguments and result.
std::string MethodSignature(const std::vector<JavaValue>& args, const JavaType& result);

}  // namespace Platform::AndroidBridge
