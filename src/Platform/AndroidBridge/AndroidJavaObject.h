// A handle to a Java object (an activity, a content resolver, an intent), with instance calls:
//
//     AndroidJavaObject pm = activity.Call<AndroidJavaObject>("getPackageManager");
//     AndroidJavaObject intent = pm.Call<AndroidJavaObject>("getLaunchIntentForPackage", "com.x");
//     if (!intent.IsNull()) intent.Call<AndroidJavaObject>("putExtra", "action", "TapJoy");
//
// Arguments: text (const char*, std::string, std::optional<std::string> for a possibly null
// String), double, bool and AndroidJavaObject. Results: void, bool, double,
// std::optional<std::string> (none for a null String) and AndroidJavaObject (IsNull() for null).
// Every failure raises JavaException, as JNI would.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/AndroidBridge/JavaRuntime.h"

namespace Platform::AndroidBridge {

class AndroidJavaObject {
public:
    AndroidJavaObject() = default;  // null
    explicit AndroidJavaObject(std::shared_ptr<JavaPeer> peer) : peer_(std::move(peer)) {}

    bool IsNull() const { return !peer_; }
    // The object's class; "" for null.
    std::string ClassName() const { return peer_ ? peer_->ClassName() : std::string(); }
    const std::shared_ptr<JavaPeer>& Peer() const { return peer_; }

    template <class R = void, class... Args>
    R Call(std::string_view method, Args&&... args) const;

private:
    std::shared_ptr<JavaPeer> peer_;
};

namespace Detail {

inline JavaValue ToJava(const char* v) { return JavaValue::Of(v ? std::optional<std::string>(v) : std::nullopt); }
inline JavaValue ToJava(const std::string& v) { return JavaValue::Of(std::optional<std::string>(v)); }
inline JavaValue ToJava(std::string_view v) { return JavaValue::Of(std::optional<std::string>(std::string(v))); }
inline JavaValue ToJava(const std::optional<std::string>& v) { return JavaValue::Of(v); }
inline JavaValue ToJava(double v) { return JavaValue::Of(v); }
inline JavaValue ToJava(bool v) { return JavaValue::Of(v); }
inline JavaValue ToJava(const AndroidJavaObject& v) { return JavaValue::Of(v.Peer()); }

template <class R>
JavaType ResultType() {
    if constexpr (std::is_void_v<R>) return JavaType::Void();
    else if constexpr (std::is_same_v<R, bool>) return JavaType::Boolean();
    else if constexpr (std::is_same_v<R, double>) return JavaType::Double();
    else if constexpr (std::is_same_v<R, std::optional<std::string>>) return JavaType::String();
    else {
        static_assert(std::is_same_v<R, AndroidJavaObject>, "unsupported Java result type");
        return JavaType::Object();
    }
}

template <class R>
R FromJava(JavaValue&& v) {
    if constexpr (std::is_void_v<R>) return;
    else if constexpr (std::is_same_v<R, bool>) return v.boolean;
    else if constexpr (std::is_same_v<R, double>) return v.number;
    else if constexpr (std::is_same_v<R, std::optional<std::string>>) return std::move(v.text);
    else return AndroidJavaObject(std::move(v.object));
}

template <class... Args>
std::vector<JavaValue> ToJavaArgs(Args&&... args) {
    std::vector<JavaValue> out;
    out.reserve(sizeof...(Args));
    (out.push_back(ToJava(std::forward<Args>(args))), ...);
    return out;
}

}  // namespace Detail

template <class R, class... Args>
R AndroidJavaObject::Call(std::string_view method, Args&&... args) const {
    std::vector<JavaValue> values = Detail::ToJavaArgs(std::forward<Args>(args)...);
    const JavaType result = Detail::ResultType<R>();
    if (!peer_) {
        throw JavaException("java.lang.NullPointerException",
                            "Attempt to invoke method '" + std::string(method) + MethodSignature(values, result) + "' on a null object reference");
    }
    return Detail::FromJava<R>(JavaRuntime::Current().Call(peer_, std::string(method), values, result));
}

}  // namespace Platform::AndroidBridge
