// The devserver's measurement-protocol collector and its debug twin, the analytics uploads,
// and the documents it serves.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "Platform/Web/Url.h"
#include "Support/TestDevServer.h"

namespace DevserverTest {
namespace {

using Json = nlohmann::ordered_json;

// Posts payloads over HTTP to a devserver that each test starts for itself, then checks the
// answers and the records the server kept. The debug endpoint returns its findings in the
// response, while the plain collector says nothing of them, so tests of the latter read the
// verdict back from the records. Both take the app id and secret from the query string, built here
// from the running server's own secrets. Later tests upload event batches twice to see them stored
// once, and fetch the remote configuration, once from the built-in documents and once from a file.
class DevServerCollectorTest : public ::testing::Test {
protected:
    // Must stay above client: members are initialised in this order, and the client's initialiser
    // asks the running server for its port.
    TestDevServer server;
    httplib::Client client{"127.0.0.1", server.Server().Port()};

    std::string Query(const std::string& appId, const std::string& secret) const {
        // Both values are escaped because an app id contains colons, and an unescaped reserved
        // character could change how the query is split.
        return "?firebase_app_id=" + Platform::Web::Url::Escape(appId) + "&api_secret=" + Platform::Web::Url::Escape(secret);
    }
    std::string GoodQuery() const { return Query(server.Secrets().firebaseAppId, server.Secrets().apiSecret); }

    // Returns the list of findings. The debug endpoint answers 200 for a refused payload too, so
    // the status says nothing of validity; an empty list is what means valid.
    Json Debug(const std::string& body, const std::string& query) {
        auto r = client.Post("/debug/mp/collect" + query, body, "application/json");
        EXPECT_TRUE(r && r->status == 200);
        return Json::parse(r->body)["validationMessages"];
    }
};

// The valid payload that the cases below alter. Its one event and four parameters are the base of
// their counts, so adding a parameter here shifts the limit cases.
Json TwoMinEvent() {
    return {{"app_instance_id", "0123456789abcdef0123456789abcdef"},
            {"events", Json::array({{{"name", "two_min_event"},
                                     {"params", {{"bundle", "com.ferrox.coverun"}, {"timestamp", 1766500000LL}, {"user_id", "u-1"}, {"is_vpn", "False"}}}}})}};
}

TEST_F(DevServerCollectorTest, PayloadsAreJudgedByTheCollectorsRules) {
    // Applies one change to a fresh payload and returns its text, so no case sees the change of
    // another.
    auto with = [](auto change) {
        Json p = TwoMinEvent();
        change(p);
        return p.dump();
    };
    // The explicit Json& return type matters: a plain auto return would copy the event, and the
    // changes would be lost before the payload is dumped.
    auto event = [](Json& p) -> Json& { return p["events"][0]; };
    struct Case {
        const char* name;
        std::string body;
        const char* code;  // "" for a valid payload
        // Path of the offending value, such as events[0].params.bundle. It is also empty when the
        // body as a whole is refused, for its size or for not being JSON.
        const char* field;
    };
    // Limits are tested on both sides where it counts. The base has 1 event, so 24 copies make the
    // permitted 25 and 25 copies make 26; it has 4 parameters, so 22 more make 26. Names pass at
    // 40 characters and fail at 41, texts pass at 100 and fail at 101.
    const Case cases[] = {
        {"the heartbeat as the game sends it", TwoMinEvent().dump(), "", ""},
        {"25 events", with([](Json& p) { for (int i = 0; i < 24; ++i) p["events"].push_back(p["events"][0]); }), "", ""},
        {"26 events", with([](Json& p) { for (int i = 0; i < 25; ++i) p["events"].push_back(p["events"][0]); }), "EXCEEDED_MAX_ENTITIES", "events"},
        {"26 parameters", with([&](Json& p) { for (int i = 0; i < 22; ++i) event(p)["params"]["p" + std::to_string(i)] = i; }), "EXCEEDED_MAX_ENTITIES", "events[0].params"},
        {"a name of 40", with([&](Json& p) { event(p)["name"] = std::string(40, 'a'); }), "", ""},
        {"a name of 41", with([&](Json& p) { event(p)["name"] = std::string(41, 'a'); }), "NAME_INVALID", "events[0].name"},
        {"a name with a digit first", with([&](Json& p) { event(p)["name"] = "2min"; }), "NAME_INVALID", "events[0].name"},
        {"a name with a dash", with([&](Json& p) { event(p)["name"] = "two-min"; }), "NAME_INVALID", "events[0].name"},
        {"a reserved prefix", with([&](Json& p) { event(p)["name"] = "firebase_open"; }), "NAME_RESERVED", "events[0].name"},
        {"a reserved event", with([&](Json& p) { event(p)["name"] = "ad_impression"; }), "NAME_RESERVED", "events[0].name"},
        {"a reserved parameter prefix", with([&](Json& p) { event(p)["params"]["ga_session"] = 1; }), "NAME_RESERVED", "events[0].params.ga_session"},
        {"a google_ parameter", with([&](Json& p) { event(p)["params"]["google_source"] = "x"; }), "NAME_RESERVED", "events[0].params.google_source"},
        {"a firebase_ parameter", with([&](Json& p) { event(p)["params"]["firebase_screen"] = "x"; }), "NAME_RESERVED", "events[0].params.firebase_screen"},
        {"engagement_time_msec", with([&](Json& p) { event(p)["params"]["engagement_time_msec"] = 100; }), "NAME_RESERVED", "events[0].params.engagement_time_msec"},
        {"session_id", with([&](Json& p) { event(p)["params"]["session_id"] = "1"; }), "NAME_RESERVED", "events[0].params.session_id"},
        {"session_number", with([&](Json& p) { event(p)["params"]["session_number"] = 2; }), "NAME_RESERVED", "events[0].params.session_number"},
        {"gclid", with([&](Json& p) { event(p)["params"]["gclid"] = "abc"; }), "NAME_RESERVED", "events[0].params.gclid"},
        {"a name that only contains a reserved one", with([&](Json& p) { event(p)["params"]["my_session_id"] = "1"; }), "", ""},
        {"a text of 100", with([&](Json& p) { event(p)["params"]["bundle"] = std::string(100, 'b'); }), "", ""},
        {"a text of 101", with([&](Json& p) { event(p)["params"]["bundle"] = std::string(101, 'b'); }), "VALUE_OUT_OF_BOUNDS", "events[0].params.bundle"},
        {"a null value", with([&](Json& p) { event(p)["params"]["bundle"] = nullptr; }), "VALUE_INVALID", "events[0].params.bundle"},
        {"a short instance id", with([](Json& p) { p["app_instance_id"] = std::string(31, 'a'); }), "VALUE_INVALID", "app_instance_id"},
        {"no instance id", with([](Json& p) { p.erase("app_instance_id"); }), "VALUE_REQUIRED", "app_instance_id"},
        {"a user id of 257", with([](Json& p) { p["user_id"] = std::string(257, 'u'); }), "VALUE_OUT_OF_BOUNDS", "user_id"},
        {"a body of 130 kB", with([&](Json& p) { event(p)["params"]["bundle"] = std::string(130000, 'b'); }), "VALUE_OUT_OF_BOUNDS", ""},
        {"not JSON", "{\"events\":", "VALUE_INVALID", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json messages = Debug(c.body, GoodQuery());
        // Looks at the first character because code is a plain pointer; comparing it with "" would
        // compare addresses and not text.
        if (c.code[0] == '\0') {
            EXPECT_TRUE(messages.empty()) << messages.dump();
        } else {
            // Stops the test before messages[0] is read from an empty list.
            ASSERT_FALSE(messages.empty());
            // Only the first finding is compared, so a case that breaks several rules would depend
            // on the order in which they are reported.
            EXPECT_EQ(messages[0]["validationCode"], c.code) << messages.dump();
            EXPECT_EQ(messages[0]["fieldPath"], c.field) << messages.dump();
            EXPECT_TRUE(messages[0]["description"].is_string());
        }
    }
}

TEST_F(DevServerCollectorTest, TheStreamsAppIdAndSecretAreChecked) {
    const std::string body = TwoMinEvent().dump();
    // This secret has the same 22-character length as a generated one, so its length does not give
    // it away.
    const Json wrongSecret = Debug(body, Query(server.Secrets().firebaseAppId, "Qm8sL7pO9lE4vR0vK5gW3q"));
    // Exactly one finding shows that the correct app id beside the wrong secret was accepted.
    ASSERT_EQ(wrongSecret.size(), 1u);
    EXPECT_EQ(wrongSecret[0]["fieldPath"], "api_secret");
    const Json wrongApp = Debug(body, Query("1:000000000000:android:00000000000000000000aa", server.Secrets().apiSecret));
    ASSERT_EQ(wrongApp.size(), 1u);
    EXPECT_EQ(wrongApp[0]["fieldPath"], "firebase_app_id");
    const Json none = Debug(body, "");
    // With no query at all, both values are reported missing, one finding for each.
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0]["validationCode"], "VALUE_REQUIRED");
}

TEST_F(DevServerCollectorTest, TheCollectorAnswers204AndRecordsTheVerdict) {
    auto good = client.Post("/mp/collect" + GoodQuery(), TwoMinEvent().dump(), "application/json");
    auto bad = client.Post("/mp/collect" + Query(server.Secrets().firebaseAppId, "wrong"), TwoMinEvent().dump(), "application/json");
    EXPECT_EQ(good->status, 204);
    // The sender gets the same 204 for a wrong secret, so only the records below tell the two
    // requests apart.
    EXPECT_EQ(bad->status, 204);
    EXPECT_TRUE(good->body.empty());
    const auto records = server.Records("/mp/collect");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["verdict"], "valid");
    // The payload has no user_id at its top level; this value comes from the event's parameters.
    EXPECT_EQ(records[0]["user"], "u-1");
    EXPECT_EQ(records[0]["body"]["events"][0]["name"], "two_min_event");
    EXPECT_EQ(records[1]["verdict"], "invalid");
    EXPECT_EQ(records[1]["messages"][0]["fieldPath"], "api_secret");
    // Searches the text of the whole record list. The first request carried the real secret in its
    // query, so a record that kept the raw URL would fail here.
    EXPECT_EQ(server.Get("/records").dump().find(server.Secrets().apiSecret), std::string::npos) << "the secret is never recorded";
}

TEST_F(DevServerCollectorTest, UploadedEventsAreStoredOnceEach) {
    Json batch = {{"app_id", "com.ferrox.coverun"}, {"app_instance_id", "0123456789abcdef0123456789abcdef"}, {"events", Json::array()}};
    for (int i = 1; i <= 3; ++i) {
        // 31 letters and one digit make a 32-character hexadecimal id. The counter must stay at
        // one digit, since 10 would give 33.
        batch["events"].push_back({{"seq", i}, {"id", std::string(31, 'a') + std::to_string(i)}, {"ts", 1.5}, {"name", "new_session"},
                                   {"params", Json::array({{{"name", "is_vpn"}, {"string_value", "False"}}})}});
    }
    auto first = client.Post("/analytics/batch", batch.dump(), "application/json");
    ASSERT_EQ(first->status, 200) << first->body;
    EXPECT_EQ(Json::parse(first->body)["accepted"], 3);
    // The same bytes again, as after a lost answer: the upload is still accepted, but its three
    // events count as duplicates and the store stays at three.
    auto repeat = client.Post("/analytics/batch", batch.dump(), "application/json");
    EXPECT_EQ(Json::parse(repeat->body)["duplicates"], 3);
    EXPECT_EQ(server.Get("/records/events")["events"].size(), 3u);

    // One malformed id is enough to have the batch refused with 400, though its other two events
    // are well formed.
    batch["events"][0]["id"] = "not hex";
    EXPECT_EQ(client.Post("/analytics/batch", batch.dump(), "application/json")->status, 400);
}

TEST_F(DevServerCollectorTest, ServesRemoteConfigurationAndIcons) {
    auto r = client.Get("/remote-config");
    ASSERT_EQ(r->status, 200);
    const Json docs = Json::parse(r->body);
    for (const char* key : {"ad_setup", "blocking_popup", "apps"}) {
        ASSERT_TRUE(docs.contains(key) && docs[key].is_string()) << key;
        // Each document is a string that itself holds JSON, hence the second parse. With
        // exceptions off, a bad document comes back as discarded and the failure names its key.
        EXPECT_FALSE(Json::parse(docs[key].get<std::string>(), nullptr, false).is_discarded()) << key;
    }
    const Json apps = Json::parse(docs["apps"].get<std::string>());
    ASSERT_FALSE(apps.empty());
    const std::string icon = apps[0]["icon_url"];
    ASSERT_TRUE(icon.starts_with(server.Base()));
    // The client already holds host and port, so the base is cut off and only the path is
    // requested.
    auto png = client.Get(icon.substr(server.Base().size()));
    ASSERT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    // The eight-byte signature that opens every PNG file.
    EXPECT_EQ(png->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // %2F decodes to a slash, so the name would become ../secrets.json.png and lead out of the
    // icons; it must not be found.
    EXPECT_EQ(client.Get("/icons/..%2Fsecrets.json.png")->status, 404);
}

TEST(DevServerDocumentsTest, ARemoteConfigFileReplacesTheBuiltInDocuments) {
    const auto dir = UniqueTempDir("coverun-devserver-rc");
    CopyKeysInto(dir / "state");
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server reads it.
        std::ofstream(dir / "rc.json") << R"({"ad_setup": {"Inter interval": 5}, "apps": "[]"})";
    }
    Devserver::DevServerOptions o;
    // Port 0 lets the system choose a free one; Port() tells which after the start.
    o.port = 0;
    o.stateDir = dir / "state";
    o.quiet = true;
    o.remoteConfigFile = dir / "rc.json";
    Devserver::DevServer server(o);
    // Start returns an error text, and an empty one means success.
    ASSERT_EQ(server.Start(), "");
    httplib::Client client("127.0.0.1", server.Port());
    const Json docs = Json::parse(client.Get("/remote-config")->body);
    // A member given as an object is served as compact JSON text, while one already given as a
    // string, like apps, is passed on unchanged.
    EXPECT_EQ(docs["ad_setup"], "{\"Inter interval\":5}");
    EXPECT_EQ(docs["apps"], "[]");
    // The file replaces the built-in set as a whole: a document it leaves out is not filled in
    // from the defaults.
    EXPECT_FALSE(docs.contains("blocking_popup"));
    server.Stop();

    {
        std::ofstream(dir / "rc.json") << "[1, 2]";
    }
    // Uses the same options, but the file now holds an array: valid JSON, yet without the named
    // members needed, so the start must fail with a reason.
    Devserver::DevServer broken(o);
    EXPECT_NE(broken.Start().find("not a JSON object"), std::string::npos);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace DevserverTest
