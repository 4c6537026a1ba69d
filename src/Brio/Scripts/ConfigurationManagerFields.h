// Field helpers shared by the remote configuration's records: texts that may be none, and
// 64-bit floats, which the platform's record reader leaves to its callers. Wrong member types
// go into the reader's report and leave the field at its zero value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Json/JsonRecord.h"

namespace Brio::ConfigurationFields {

void ReadText(const Platform::Json::ObjectReader& reader, std::string_view name, std::optional<std::string>& out);
// `object` is the value `reader` reads.
void ReadDouble(const Platform::Json::Value& object, const Platform::Json::ObjectReader& reader, std::string_view name, double& out);

// None is left out, so a record written and read again comes back the same.
void WriteText(Platform::Json::ObjectWriter& writer, std::string_view name, const std::optional<std::string>& value);
void WriteDouble(Platform::Json::ObjectWriter& writer, std::string_view name, double value);

}  // namespace Brio::ConfigurationFields
