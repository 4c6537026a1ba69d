/*
 * Turns the text of a game list into records by wrapping it in an object, parsing that and reading
 * the elements one by one. Text that cannot be parsed fails as a whole, while a bad element costs
 * just itself.
 */
#include "Brio/Scripts/HubloGamesConfigurationsArrayWrapper.h"

namespace Brio {

std::string HubloGamesConfigurationsArrayWrapper::Wrap(std::string_view listText) {
    std::string text;
    // The wrapping adds 19 characters, 18 before the list and 1 after it, so 20 spare ones let the
    // text be built in one allocation.
    text.reserve(listText.size() + 20);
    text.append("{\"configurations\":").append(listText).append("}");
    return text;
}

HubloGamesConfigurationsArrayWrapper HubloGamesConfigurationsArrayWrapper::Read(const Platform::Json::Value& object, Platform::Json::Report& report) {
    HubloGamesConfigurationsArrayWrapper w;
    const Platform::Json::ObjectReader r(object, "", report);
    if (!r.IsObject() || !r.Has("configurations")) return w;
    const Platform::Json::Value& list = object["configurations"];
    if (!list.is_array()) {
        r.Error("configurations", std::string("must be an array, found ") + Platform::Json::TypeName(list));
        return w;
    }
    std::vector<HubloGameConfiguration> games;
    games.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The path uses the index in the source list. After a skipped element it differs from the
        // place in `games`: in [{}, 5, {}] the last game is reported as element 2 but stored at 1.
        const std::string path = Platform::Json::ElementPath("configurations", i);
        if (!list[i].is_object()) {
            report.AddError(path, std::string("must be an object, found ") + Platform::Json::TypeName(list[i]));
            continue;
        }
        games.push_back(HubloGameConfiguration::Read(list[i], report, path));
    }
    w.configurations = std::move(games);
    return w;
}

std::optional<HubloGamesConfigurationsArrayWrapper> HubloGamesConfigurationsArrayWrapper::FromListText(std::string_view listText,
                                                                                                     Platform::Json::Report& report,
                                                                                                     std::string& error) {
    // The list text is not checked beforehand. An empty one gives {"configurations":}, which does
    // not parse, so the result is none; "{}" parses, but Read then reports it and leaves
    // `configurations` none.
    const std::optional<Platform::Json::Value> object = Platform::Json::Parse(Wrap(listText), error);
    if (!object) return std::nullopt;
    return Read(*object, report);
}

Platform::Json::Value HubloGamesConfigurationsArrayWrapper::ToJson() const {
    Platform::Json::ObjectWriter w;
    // A list that is none is left out altogether, which keeps it distinct from an empty one when
    // the text is read back.
    if (configurations) w.WriteRecordArray("configurations", *configurations, [](const HubloGameConfiguration& g) { return g.ToJson(); });
    return w.Take();
}

}  // namespace Brio
