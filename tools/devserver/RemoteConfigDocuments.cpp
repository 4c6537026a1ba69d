/*
 * Supplies remote-configuration documents, either built in or read from a file. Both ways end in a
 * flat JSON object whose values are strings; structured values are carried as JSON text inside
 * those strings, so a consumer has to parse them a second time.
 */
#include "devserver/RemoteConfigDocuments.h"

#include <fstream>
#include <sstream>

namespace Devserver {

using Json = nlohmann::ordered_json;

Json RemoteConfigDocuments::Defaults(const std::string& baseUrl) {
    const Json adSetup = {
        {"Is inter before level enabled", true},
        {"Inter interval", 30},
        {"Inter CPM drop multiplier", 0.6},
        {"Min inter number before CPM", 3},
        {"Inter shutdown period", 600},
        {"Game on fire period", 900},
        {"Game shutdown period", 1800},
        {"isRewardedEnabled", true},
        {"On fire alert enabled", true},
        {"On fire alert spot skip counter", 2},
        {"On fire default alert", "games"},
        {"On fire additional alert", "tasks"},
        {"On fire additional alert frequency", 3},
        {"Our games App Store", "https://apps.apple.com/developer/ferrox/id0000000000"},
        {"Our games Google Play", "https://play.google.com/store/apps/developer?id=Ferrox"},
    };
    const Json blocking = {{"Is enabled", false}, {"Title", "Update available"}, {"Description", "A new version of Cove Run is ready."}};
    struct Game {
        const char* bundle;
        const char* title;
        const char* description;
    };
    const Game games[] = {
        {"com.ferrox.coverun", "Cove Run", "Draw the route, save the swimmers."},
        {"com.ferrox.jellylink", "Jelly Link", "Link the jellies before the tide turns."},
        {"com.ferrox.troopblaster", "Troop Blaster", "Lead your troop through the blaster maze."},
        {"com.ferrox.skyhopper", "Sky Hopper", "Hop from cloud to cloud."},
    };
    Json apps = Json::array();
    for (const Game& g : games) {
        // `baseUrl` is expected without a trailing slash, since the icon path starts with one.
        apps.push_back({{"bundle", g.bundle},
                        {"title", g.title},
                        {"description", g.description},
                        {"scheme", std::string(g.bundle) + "://"},
                        {"icon_url", baseUrl + "/icons/" + g.bundle + ".png"},
                        {"app_store", "https://apps.apple.com/app/id0000000000"},
                        {"google_play", std::string("https://play.google.com/store/apps/details?id=") + g.bundle}});
    }
    // dump() turns the three structures into text, giving the same shape that Load produces.
    return {{"ad_setup", adSetup.dump()}, {"blocking_popup", blocking.dump()}, {"apps", apps.dump()}};
}

// On failure `error` is set and a null value returned; on success `error` is left untouched, so
// the caller should pass it in empty.
Json RemoteConfigDocuments::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    Json j = Json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + " is not a JSON object of remote-configuration keys";
        return nullptr;
    }
    Json out = Json::object();
    // Strings are copied as they are, because dump() would wrap them in another pair of quotes.
    // Other values become their JSON text: 30 turns into "30", true into "true", and an object
    // into its compact form. A file may therefore hold its documents as readable nested JSON.
    for (auto& [key, value] : j.items()) out[key] = value.is_string() ? value : Json(value.dump());
    return out;
}

}  // namespace Devserver
