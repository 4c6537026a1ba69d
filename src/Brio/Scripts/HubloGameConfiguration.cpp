/*
 * Turns one game record into fields and back. Read and ToJson use the same eight member names, so
 * a field added or renamed in one must be changed in the other, or it is lost on a round trip.
 */
#include "Brio/Scripts/HubloGameConfiguration.h"

#include "Brio/Scripts/ConfigurationManagerFields.h"

namespace Brio {

using namespace ConfigurationFields;

// `path` says where the record lies in the enclosing document. The list reader passes the
// element's own path, so that reported problems can be traced to that game; a record on its own
// uses the empty path.
HubloGameConfiguration HubloGameConfiguration::Read(const Platform::Json::Value& object, Platform::Json::Report& report, std::string path) {
    HubloGameConfiguration g;
    const Platform::Json::ObjectReader r(object, std::move(path), report);
    ReadText(r, "bundle", g.bundle);
    ReadText(r, "title", g.title);
    ReadText(r, "description", g.description);
    ReadText(r, "scheme", g.scheme);
    ReadText(r, "iconURL", g.iconURL);
    ReadText(r, "AppStoreURL", g.AppStoreURL);
    ReadText(r, "GooglePlayURL", g.GooglePlayURL);
    ReadDouble(object, r, "lastPlayDate", g.lastPlayDate);
    return g;
}

Platform::Json::Value HubloGameConfiguration::ToJson() const {
    Platform::Json::ObjectWriter w;
    WriteText(w, "bundle", bundle);
    WriteText(w, "title", title);
    WriteText(w, "description", description);
    WriteText(w, "scheme", scheme);
    WriteText(w, "iconURL", iconURL);
    WriteText(w, "AppStoreURL", AppStoreURL);
    WriteText(w, "GooglePlayURL", GooglePlayURL);
    WriteDouble(w, "lastPlayDate", lastPlayDate);
    return w.Take();
}

}  // namespace Brio
