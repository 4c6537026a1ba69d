// Why the hub store could not be used. The plug-in turns it into a Java exception (read by the
// game as none or false); `hublo` prints it and exits with a failure status.
#pragma once

#include <stdexcept>
#include <string>

namespace Platform::AndroidBridge::Desktop {

class HubStoreError : public std::runtime_error {
public:
    enum class Kind {
        Missing,       // no store file: the hub was never used on this machine
        Busy,          // the other program held it longer than the busy timeout
        Corrupt,       // not a database, or a damaged one: left exactly as it is
        NewerSchema,   // written by a newer hub; this build does not touch it
        Invalid,       // a value the hub refuses (a package name with shell characters, ...)
        Io,            // any other failure of the database or the file system
    };

    HubStoreError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace Platform::AndroidBridge::Desktop
