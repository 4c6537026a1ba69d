// The hub backend and the ad-reward registration service of the devserver, spoken to as the
// game would: encrypted records sealed on the client side, answers verified with the public
// key, every refusal with its status and record.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "Platform/AndroidBridge/Desktop/HubCipher.h"
#include "Platform/Web/Url.h"
#include "Support/TestPaths.h"
#include "devserver/WireCrypto.h"
#include "tools/devserver/ClientEnvelope.h"
#include "Support/TestDevServer.h"

namespace DevserverTest {
namespace {

using Json = nlohmann::ordered_json;

// Gives each test its own running server with empty records, and helpers that build a request in
// two layers: an inner record sealed for the server, then an outer JSON object around it.
class DevServerBackendTest : public ::testing::Test {
protected:
    TestDevServer server;
    // Must stay declared after server: members are initialised in order, and the port is known
    // only once the server has started.
    httplib::Client client{"127.0.0.1", server.Server().Port()};

    // The ordered JSON type keeps members in insertion order through dump, which matters because
    // the server refuses a record whose members are out of order.
    std::string Seal(const Json& inner) const { return ClientEnvelope::Seal(server.Server().Keys().ClientPublicPem(), inner.dump()); }
    // The user travels in clear beside the sealed data, so the server can compare it with the
    // user_id inside records that carry one.
    static std::string Outer(const std::string& user, const std::string& data) { return Json{{"user", user}, {"data", data}}.dump(); }

    httplib::Result Post(const std::string& path, const std::string& body, const std::string& token, const char* type = "application/json") {
        httplib::Headers headers;
        // An empty token leaves the header out entirely, which is how a test sends a request
        // without credentials.
        if (!token.empty()) headers.emplace("x-api-token", token);
        return client.Post(path, headers, body, type);
    }
    // The normal path: sealed with the right key and sent with the right token, so the outcome
    // depends on the record and the path.
    httplib::Result PostRecord(const std::string& path, const std::string& user, const Json& inner) {
        return Post(path, Outer(user, Seal(inner)), server.Secrets().apiToken);
    }
    // The signed payload of an answer, verified with the server's public key.
    std::optional<Json> Payload(const httplib::Result& r) const {
        // Needs a result that holds a response with a JSON body. An answer without data and one
        // whose signature does not verify both give none, so tests that must tell them apart look
        // for data first.
        const Json answer = Json::parse(r->body);
        if (!answer.contains("data")) return std::nullopt;
        const auto text = ClientEnvelope::Verify(server.Server().Keys().ServerPublicPem(), answer["data"].get<std::string>());
        if (!text) return std::nullopt;
        return Json::parse(*text);
    }
};

// The members stand in the order the server requires. An empty ref is accepted as long as the
// outer user is given.
Json Counter(const std::string& ref, int multiplier = 1) {
    return {{"ref_code", ref}, {"action", "cove_run_level_completed"}, {"on_fire", false}, {"multiplier", multiplier}};
}
// The token goes into customData. The server accepts the 16 upper-case hexadecimal digits used by
// these tests and refuses the same form in lower case.
Json AdInfo(const std::string& user, const std::string& token) {
    return {{"user_id", user}, {"adUnitIdentifier", "7c0de5f1a9b83e42"}, {"customData", token}, {"action", "cove_run_level_completed"}, {"on_fire", true}, {"multiplier", 1}};
}
// The currency must be USD and user_id must equal the outer user, or the server answers 400.
Json Revenue(const std::string& user) {
    return {{"user_id", user}, {"ref_code", "REF1"}, {"country", "FR"}, {"currency", "USD"}, {"reward", 0.0123}, {"event_id", "3f9a1c7e5b2d4e68"}, {"on_fire", false}};
}

TEST_F(DevServerBackendTest, TheAdRewardServiceIsPostedAtItsRootInEverySettingsFile) {
    std::ifstream in(std::string(COVERUN_DATA_DIR) + "/build_settings.json");
    const Json shipped = Json::parse(in);
    const Json served = server.Server().GameSettings();
    // Checks both the settings file in the data directory and the settings the devserver hands
    // out, since a path in either would send rewards to an address that answers 404.
    for (const Json* settings : {&shipped, &served}) {
        const auto parts = Platform::Web::Url::Parse((*settings)["ad_reward_url"].get<std::string>());
        EXPECT_TRUE(parts.valid);
        EXPECT_TRUE(parts.path.empty() || parts.path == "/") << (*settings)["ad_reward_url"];
        EXPECT_TRUE(parts.query.empty());
    }
}

TEST_F(DevServerBackendTest, ValidRecordsAreDecryptedRecordedAndAnsweredWithSignedData) {
    auto first = PostRecord("/hallOfFame", "user-1", Counter(""));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    // The count belongs to what came before: the first post adds 1 and this one adds 2, so the
    // signed answer must say 3.
    auto second = PostRecord("/hallOfFame", "user-1", Counter("", 2));
    const auto counted = Payload(second);
    ASSERT_TRUE(counted) << second->body;
    EXPECT_EQ((*counted)["count"], 3) << "1 then 2: the multiplier counts";
    EXPECT_EQ(Json::parse(second->body)["user"], "user-1");

    auto reward = PostRecord("/", "user-1", AdInfo("user-1", "0123456789ABCDEF"));
    ASSERT_EQ(reward->status, 200) << reward->body;
    EXPECT_EQ((*Payload(reward))["status"], "registered");
    auto pathed = PostRecord("/adreward", "user-1", AdInfo("user-1", "FEDCBA9876543210"));
    EXPECT_EQ(pathed->status, 404) << "the service is posted at its root only";

    auto revenue = PostRecord("/pre_ads", "user-1", Revenue("user-1"));
    ASSERT_EQ(revenue->status, 200) << revenue->body;
    EXPECT_EQ((*Payload(revenue))["status"], "recorded");

    const auto records = server.Records("/pre_ads");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["verdict"], "ok");
    EXPECT_EQ(records[0]["user"], "user-1");
    // The record view comes back as plain json, so the expected record is parsed again into that
    // type. The comparison therefore covers names and values but not member order.
    EXPECT_EQ(records[0]["body"], nlohmann::json::parse(Revenue("user-1").dump())) << "the decrypted inner record is what is kept";
    EXPECT_EQ(server.Records("/hallOfFame").size(), 2u);
}

TEST_F(DevServerBackendTest, TheApiTokenIsCheckedAndNeverRecorded) {
    // One sealed body serves every attempt, so when it is finally accepted with the right token,
    // the token alone must have caused the earlier refusals.
    const std::string body = Outer("user-1", Seal(Counter("")));
    const std::string right = server.Secrets().apiToken;
    // Covers a missing token, a different one of the usual shape, a cut one and one with a
    // character too many. The cut case relies on the real token being longer than 35 characters,
    // or it would equal the right one.
    for (const std::string& token : {std::string(), std::string("5b0c9e3a-7d41-4f2e-9a6b-1c8d2e4f6a70"), right.substr(0, 35), right + "0"}) {
        auto r = Post("/hallOfFame", body, token);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401) << token;
        EXPECT_FALSE(Json::parse(r->body).contains("data"));
    }
    EXPECT_EQ(Post("/hallOfFame", body, right)->status, 200);
    // Searches the text of the whole record list, so the token would be found in whatever field it
    // had been stored.
    const std::string all = server.Get("/records").dump();
    EXPECT_EQ(all.find(right), std::string::npos);
    // Records are listed oldest first, so index 0 is the attempt without a token.
    EXPECT_EQ(server.Records("/hallOfFame")[0]["verdict"], "unauthorised");
}

TEST_F(DevServerBackendTest, MalformedRequestsAreRefusedWithTheirReason) {
    const std::string pub = server.Server().Keys().ClientPublicPem();
    std::string tampered = Seal(Counter("REF"));
    // Swaps one character for another valid base64 one, so decoding still succeeds and decryption
    // has to fail. The sealed text is 496 characters long, so index 248 changes byte 186, inside
    // the wrapped AES key at bytes 1 to 256. The choice between A and B makes sure that the
    // character really changes.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    // Has the same members and values as a good record but with action ahead of ref_code, so order
    // is the only thing wrong.
    Json outOfOrder = Json::object();
    outOfOrder["action"] = "cove_run_level_completed";
    outOfOrder["ref_code"] = "REF";
    outOfOrder["on_fire"] = false;
    outOfOrder["multiplier"] = 1;
    Json extra = Counter("REF");
    extra["level"] = 3;
    Json textMultiplier = Counter("REF");
    textMultiplier["multiplier"] = "1";
    Json wideMultiplier = Counter("REF");
    // This is 2 to the power 31, one more than the largest signed 32-bit integer, so it is the
    // smallest positive value that must be refused.
    wideMultiplier["multiplier"] = 2147483648LL;
    Json numericFlag = Counter("REF");
    numericFlag["on_fire"] = 1;
    Json nullText = Counter("REF");
    // A text that is absent has to be sent as an empty string; null is refused as the wrong type.
    nullText["ref_code"] = nullptr;
    Json euro = Revenue("u");
    euro["currency"] = "EUR";

    // The reason is a fragment to be found in the answer's error text, so each case proves that
    // its own check refused it and not an earlier one with the same status.
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        const char* type;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"outer body is not JSON", "/hallOfFame", "{\"user\":", "application/json", 400, "not JSON"},
        {"outer body lacks data", "/hallOfFame", "{\"user\":\"u\"}", "application/json", 400, "lacks \"data\""},
        {"data is not base64", "/hallOfFame", Outer("u", "not base64!"), "application/json", 400, "base64"},
        {"data sealed for another key", "/hallOfFame", Outer("u", ClientEnvelope::Seal(server.Server().Keys().ServerPublicPem(), Counter("REF").dump())),
         "application/json", 400, "does not open"},
        {"data tampered with", "/hallOfFame", Outer("u", tampered), "application/json", 400, "cannot decrypt"},
        {"members out of order", "/hallOfFame", Outer("u", ClientEnvelope::Seal(pub, outOfOrder.dump())), "application/json", 400, "where \"ref_code\" belongs"},
        {"an extra member", "/hallOfFame", Outer("u", Seal(extra)), "application/json", 400, "unexpected member \"level\""},
        {"multiplier as text", "/hallOfFame", Outer("u", Seal(textMultiplier)), "application/json", 400, "32-bit integer"},
        {"multiplier past 32 bits", "/hallOfFame", Outer("u", Seal(wideMultiplier)), "application/json", 400, "32-bit integer"},
        {"on_fire as a number", "/hallOfFame", Outer("u", Seal(numericFlag)), "application/json", 400, "true or false"},
        {"an absent text as null", "/hallOfFame", Outer("u", Seal(nullText)), "application/json", 400, "must be a string"},
        {"neither user nor referral code", "/hallOfFame", Outer("", Seal(Counter(""))), "application/json", 400, "neither"},
        {"not the US dollar", "/pre_ads", Outer("u", Seal(euro)), "application/json", 400, "USD"},
        {"inner user differs", "/pre_ads", Outer("u", Seal(Revenue("v"))), "application/json", 400, "differs"},
        {"token in lower case", "/", Outer("u", Seal(AdInfo("u", "0123456789abcdef"))), "application/json", 400, "one-time token"},
        {"not JSON content", "/hallOfFame", Outer("u", Seal(Counter("REF"))), "text/plain", 415, "Content-Type"},
    };
    // Every case carries the right token, so no refusal here comes from authorisation. The trace
    // puts the case's name into any failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Post(c.path, c.body, server.Secrets().apiToken, c.type);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        const Json answer = Json::parse(r->body);
        EXPECT_FALSE(answer.contains("data"));
        EXPECT_NE(answer["error"].get<std::string>().find(c.reason), std::string::npos) << answer["error"];
    }
    // Of the 16 cases, two go to /pre_ads and one to the root, which leaves 13 here. Refused
    // requests are recorded too, even those whose body could not be read. The path in the query is
    // percent-encoded.
    EXPECT_EQ(server.Get("/records?path=%2FhallOfFame")["records"].size(), 13u);
    EXPECT_EQ(server.Server().Records().Count("", "ok"), 0);
}

TEST_F(DevServerBackendTest, ARewardTokenRegistersOnce) {
    EXPECT_EQ(PostRecord("/", "u", AdInfo("u", "00112233445566AA"))->status, 200);
    // Sealing again gives different bytes for the same record, so the repeat can be recognised
    // only from the decrypted content, not by comparing request bodies.
    auto again = PostRecord("/", "u", AdInfo("u", "00112233445566AA"));
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(server.Records("/").back()["verdict"], "replayed");
}

TEST_F(DevServerBackendTest, ABadSignatureFaultAnswersDataTheGameCannotVerify) {
    // Replaces the faults of the running server. The part after the @ limits this one to a single
    // path, which the posts to /pre_ads below confirm.
    server.Server().SetFaults({MakeFault("badsig@/hallOfFame")});
    auto r = PostRecord("/hallOfFame", "u", Counter(""));
    ASSERT_EQ(r->status, 200);
    // Data must be present before Payload is tried, because Payload would also give none for an
    // answer without data, and the test would then pass for the wrong reason.
    ASSERT_TRUE(Json::parse(r->body).contains("data"));
    EXPECT_FALSE(Payload(r)) << "signed with the wrong key";
    EXPECT_EQ(server.Records("/hallOfFame")[0]["verdict"], "fault");
    EXPECT_EQ(PostRecord("/pre_ads", "u", Revenue("u"))->status, 200);
    EXPECT_TRUE(Payload(PostRecord("/pre_ads", "u", Revenue("u")))) << "other paths sign as usual";
}

// Runs the game's own cipher against the server in both directions, without the separate
// implementation in ClientEnvelope, so a mismatch in the shipped code shows here.
TEST_F(DevServerBackendTest, TheHubPluginsCipherAndTheServerAgree) {
    using Platform::AndroidBridge::Desktop::HubCipher;
    const auto sealed = HubCipher::Encrypt(Counter("REF").dump(), server.Server().Keys().ClientPublicPem());
    ASSERT_TRUE(sealed);
    auto r = Post("/hallOfFame", Outer("u", *sealed), server.Secrets().apiToken);
    ASSERT_EQ(r->status, 200) << r->body;
    const auto verified = HubCipher::Verify(Json::parse(r->body)["data"].get<std::string>(), server.Server().Keys().ServerPublicPem());
    ASSERT_TRUE(verified);
    EXPECT_EQ(Json::parse(*verified)["status"], "counted");
    // Signed with the other key: the plug-in refuses it.
    EXPECT_FALSE(HubCipher::Verify(Json::parse(r->body)["data"].get<std::string>(), server.Server().Keys().ClientPublicPem()));
}

}  // namespace
}  // namespace DevserverTest

namespace DevserverTest {
namespace {

// The real keys are 8192 bits; the tests' are 2048. A key over 4096 bits has a modulus larger
// than any fixed buffer a 4096-bit world would suggest, so one such size is checked here.
TEST(WireCryptoTest, KeysLargerThan4096BitsOpenAndSign) {
    const fs::path dir = UniqueTempDir("coverun-devserver-bigkeys");
    Devserver::KeyStore keys;
    // 4160 bits make a 520-byte modulus, just past the 512 bytes of a 4096-bit key, while
    // generating far faster than 8192 bits. Open returns an error text, and an empty one means
    // success.
    ASSERT_EQ(keys.Open(dir, 4160, [](const std::string&) {}), "");
    const std::string text = R"({"ref_code":"R","action":"a","on_fire":true,"multiplier":1})";
    std::string error;
    // Opening exercises the large wrapped key, and the text must come back byte for byte.
    const auto opened = Devserver::WireCrypto::Open(keys.ClientPrivate(), ClientEnvelope::Seal(keys.ClientPublicPem(), text), error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(*opened, text);
    // Signing exercises the other key pair. Verify gives an optional, which equals the text only
    // when the signature held, so this one comparison checks both signature and payload.
    EXPECT_EQ(ClientEnvelope::Verify(keys.ServerPublicPem(), Devserver::WireCrypto::Sign(keys.ServerPrivate(), text)), text);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace DevserverTest
