/*
 * Moves optional texts and 64-bit floats between JSON members and record fields. Both readers
 * assign `out` only once the member has passed its check, so a missing or mistyped member leaves
 * whatever the caller had put there.
 */
#include "Brio/Scripts/ConfigurationManagerFields.h"

#include <cmath>

namespace Brio::ConfigurationFields {

using Platform::Json::Missing;

void ReadText(const Platform::Json::ObjectReader& reader, std::string_view name, std::optional<std::string>& out) {
    std::string text;
    if (reader.ReadString(name, text, Missing::Allow)) out = std::move(text);
}

void ReadDouble(const Platform::Json::Value& object, const Platform::Json::ObjectReader& reader, std::string_view name, double& out) {
    if (!object.is_object()) return;
    const auto it = object.find(name);
    if (it == object.end()) return;
    // A non-finite number is refused like a text: the error goes to the reader's report and `out`
    // stays untouched.
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        reader.Error(name, std::string("must be a number, found ") + Platform::Json::TypeName(*it));
        return;
    }
    out = it->get<double>();
}

void WriteText(Platform::Json::ObjectWriter& writer, std::string_view name, const std::optional<std::string>& value) {
    if (value) writer.WriteString(name, *value);
}

void WriteDouble(Platform::Json::ObjectWriter& writer, std::string_view name, double value) {
    writer.WriteRecord(name, Platform::Json::Value(value));
}

}  // namespace Brio::ConfigurationFields
