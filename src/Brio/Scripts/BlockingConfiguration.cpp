/*
 * Converts the pop-up's settings from a JSON object and back, using the same three keys in both
 * directions; type problems go to the caller's report.
 */
#include "Brio/Scripts/BlockingConfiguration.h"

#include "Brio/Scripts/ConfigurationManagerFields.h"

namespace Brio {

BlockingConfiguration BlockingConfiguration::Read(const Platform::Json::Value& object, Platform::Json::Report& report) {
    BlockingConfiguration c;
    const Platform::Json::ObjectReader r(object, "", report);
    // The flag may be missing without an error; `c` starts with it false, so the pop-up stays off.
    r.ReadBool("isEnabled", c.isEnabled, Platform::Json::Missing::Allow);
    ConfigurationFields::ReadText(r, "title", c.title);
    ConfigurationFields::ReadText(r, "description", c.description);
    return c;
}

Platform::Json::Value BlockingConfiguration::ToJson() const {
    Platform::Json::ObjectWriter w;
    w.WriteBool("isEnabled", isEnabled);
    ConfigurationFields::WriteText(w, "title", title);
    ConfigurationFields::WriteText(w, "description", description);
    return w.Take();
}

}  // namespace Brio
