// What a failed Java call raises: the Java exception's class and message, as the bridge would
// report it ("java.lang.ClassNotFoundException: com.example.Missing"). Calls through the bridge
// throw it for a class or method that does not exist, for a wrong argument or result type, and
// for anything the Java side throws.
#pragma once

#include <stdexcept>
#include <string>

namespace Platform::AndroidBridge {

class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClass, const std::string& message)
        : std::runtime_error(javaClass + ": " + message), javaClass_(std::move(javaClass)) {}

    // "java.lang.NoSuchMethodError", "java.lang.SecurityException", ...
    const std::string& JavaClass() const { return javaClass_; }

private:
    std::string javaClass_;
};

}  // namespace Platform::AndroidBridge
