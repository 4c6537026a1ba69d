/*
 * Builds typed values for bridge calls and spells their types as JNI signatures. Each Of overload
 * sets the type tag together with the one field that belongs to it. MethodSignature then reads
 * only those tags, so a null String or object still yields a full signature.
 */
#include "Platform/AndroidBridge/JavaValue.h"

namespace Platform::AndroidBridge {

std::string JavaType::Signature() const {
    switch (kind) {
        case JavaKind::Void: return "V";
        case JavaKind::Boolean: return "Z";
        case JavaKind::Double: return "D";
        case JavaKind::String: return "Ljava/lang/String;";
        case JavaKind::Object: {
            std::string s = "L" + className + ";";
            // Class names arrive dotted but JNI wants slashes: "android.content.Intent" becomes
            // "Landroid/content/Intent;".
            for (char& c : s) {
                if (c == '.') c = '/';
            }
            return s;
        }
    }
    return "V";
}

JavaValue JavaValue::Of(bool value) {
    JavaValue v;
    v.type = JavaType::Boolean();
    v.boolean = value;
    return v;
}

JavaValue JavaValue::Of(double value) {
    JavaValue v;
    v.type = JavaType::Double();
    v.number = value;
    return v;
}

JavaValue JavaValue::Of(std::optional<std::string> value) {
    JavaValue v;
    v.type = JavaType::String();
    v.text = std::move(value);
    return v;
}

JavaValue JavaValue::Of(std::shared_ptr<JavaPeer> object, const std::string& nullClassName) {
    JavaValue v;
    // The class name must be read before the move below, which leaves `object` null.
    v.type = JavaType::Object(object ? object->ClassName() : nullClassName);
    v.object = std::move(object);
    return v;
}

std::string MethodSignature(const std::vector<JavaValue>& args, const JavaType& result) {
    std::string s = "(";
    for (const JavaValue& a : args) s += a.type.Signature();
    s += ")";
    s += result.Signature();
    return s;
}

}  // namespace Platform::AndroidBridge
