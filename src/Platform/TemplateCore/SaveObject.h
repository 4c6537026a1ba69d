// A named value kept in the save store. Each kind (SaveInt, SaveString, ...) says how its value
// is written to and read from the save file; the store owns the objects and hands out stable
// references.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace Platform::TemplateCore {

class SaveObject {
public:
    explicit SaveObject(std::string name) : name_(std::move(name)) {}
    virtual ~SaveObject() = default;
    SaveObject(const SaveObject&) = delete;
    SaveObject& operator=(const SaveObject&) = delete;

    const std::string& Name() const { return name_; }

    // The "type" member stored with the value; unique per kind.
    virtual const char* Kind() const = 0;
    virtual nlohmann::json ValueToJson() const = 0;
    // Takes a stored value; returns false, changing nothing, when it is not one of this kind.
    virtual bool ValueFromJson(const nlohmann::json& value) = 0;
    // Back to the value of a new player.
    virtual void Reset() = 0;

private:
    std::string name_;
};

}  // namespace Platform::TemplateCore
