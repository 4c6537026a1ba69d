/*
 * Describes the hub plug-in as a table of static Java methods, each pairing a signature with a
 * handler. A handler that needs the store checks its arguments first, then runs its work through
 * WithStore, which picks the connection, supplies the answer for a missing store and turns store
 * errors into Java exceptions. The four text getters share one read path built by TextQuery, while
 * the three setters open the store for writing. The VPN check and the two cipher methods touch no
 * store. On-fire periods are judged by a replaceable clock shared by the whole process.
 */
#include "Platform/AndroidBridge/Desktop/ContentProviderHelper.h"

#include <chrono>

#include "Platform/AndroidBridge/Desktop/DesktopAndroidClasses.h"
#include "Platform/AndroidBridge/Desktop/HubCipher.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/AndroidBridge/Desktop/HubStoreReader.h"
#include "Platform/AndroidBridge/Desktop/VpnDetector.h"
#include "Platform/AndroidBridge/JavaException.h"

namespace Platform::AndroidBridge::Desktop {

namespace {

using Args = std::vector<JavaValue>;
using Text = std::optional<std::string>;

// Empty until SetClock fills it; Now falls back to the system clock while it is empty, so setting
// an empty function restores that. Access is not locked.
std::function<double()>& Clock() {
    static std::function<double()> clock;
    return clock;
}

JavaValue TextValue(Text t) { return JavaValue::Of(std::move(t)); }

// The resolver is checked for null only and plays no part in finding the store, but a null one
// must raise as it would on a phone.
void RequireResolver(const JavaValue& v) {
    if (!v.object) throw JavaException("java.lang.NullPointerException", "the content resolver is null");
}

// The returned reference points into the argument itself, so it is valid only as long as that
// argument is.
const std::string& RequireText(const JavaValue& v, const char* what) {
    if (!v.text) throw JavaException("java.lang.IllegalArgumentException", std::string(what) + " is null");
    return *v.text;
}

// Kinds without a case of their own become the general SQLiteException. WithStore deals with
// Missing before it calls this.
[[noreturn]] void Rethrow(const HubStoreError& e) {
    switch (e.GetKind()) {
        case HubStoreError::Kind::Busy: throw JavaException("android.database.sqlite.SQLiteDatabaseLockedException", e.what());
        case HubStoreError::Kind::Corrupt: throw JavaException("android.database.sqlite.SQLiteDatabaseCorruptException", e.what());
        case HubStoreError::Kind::Invalid: throw JavaException("java.lang.IllegalArgumentException", e.what());
        default: throw JavaException("android.database.sqlite.SQLiteException", e.what());
    }
}

// Runs `work` on the store; `absent` is the answer when there is no store. Reads use the kept
// connection, writes a fresh one that may migrate an older schema.
template <class Work>
JavaValue WithStore(HubStore::Access access, JavaValue absent, Work work) {
    try {
        if (access == HubStore::Access::Read) return work(HubStoreReader::Get());
        // This store is local to the call, so a write does not keep its connection open
        // afterwards.
        HubStore store(HubStore::DefaultPath(), access, HubStore::GAME_BUSY_TIMEOUT);
        return work(store);
    } catch (const HubStoreError& e) {
        // Done after a failed write as well as a failed read, so that later reads go through Get
        // again instead of relying on a connection from before the error.
        HubStoreReader::Drop();
        // A missing store is an answer and not an error: getUserId then gives null and
        // setInterstitialDate gives false.
        if (e.GetKind() == HubStoreError::Kind::Missing) return absent;
        Rethrow(e);
    }
}

JavaType Resolver() { return JavaType::Object(DesktopAndroidClasses::CONTENT_RESOLVER); }

// Builds the table entry of a getter that takes only the resolver. The entry outlives this
// function, so the outer lambda holds its own copy of the query; the inner one may capture by
// reference because WithStore runs it before returning.
DesktopMethod TextQuery(const char* name, std::function<Text(HubStore&)> query) {
    return {name, {Resolver()}, JavaType::String(), [query](DesktopObject*, const Args& a) {
                RequireResolver(a[0]);
                return WithStore(HubStore::Access::Read, TextValue(std::nullopt), [&](HubStore& s) { return TextValue(query(s)); });
            }};
}

}  // namespace

void ContentProviderHelper::SetClock(std::function<double()> nowUnixSeconds) { Clock() = std::move(nowUnixSeconds); }

double ContentProviderHelper::Now() {
    // Tests call-time state, so replacing the clock affects methods that are already registered.
    if (Clock()) return Clock()();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Handlers read their arguments by position in the declared parameter list, so reordering a list
// means renumbering the a[...] indexes of its handler.
DesktopClass ContentProviderHelper::Definition() {
    DesktopClass c{CLASS_NAME, {}, {}};
    auto& m = c.staticMethods;

    // An identity with an empty user id reads the same as no identity: the caller gets null, not
    // "".
    m.push_back(TextQuery("getUserId", [](HubStore& s) -> Text {
        const auto id = s.GetIdentity();
        return id && !id->userId.empty() ? Text(id->userId) : std::nullopt;
    }));
    m.push_back(TextQuery("getRefCode", [](HubStore& s) -> Text {
        const auto id = s.GetIdentity();
        return id && !id->refCode.empty() ? Text(id->refCode) : std::nullopt;
    }));
    m.push_back(TextQuery("getAllGames", [](HubStore& s) -> Text {
        // A store without a schema version answers null here, before the games are asked for.
        if (!s.SchemaVersion()) return std::nullopt;
        return s.GamesJson();
    }));
    // Now() runs inside the lambda, so the time is taken at each call and not when the table is
    // built.
    m.push_back(TextQuery("getCurrentGameOnFire", [](HubStore& s) { return s.CurrentGameOnFire(Now()); }));

    // The argument checks come before the store is opened, so a null resolver or bundle raises
    // even where no hub exists. The resolver is checked first and decides the exception when both
    // are null.
    m.push_back({"setNextGameOnFire", {JavaType::String(), JavaType::Double(), Resolver()}, JavaType::String(), [](DesktopObject*, const Args& a) {
                     RequireResolver(a[2]);
                     const std::string& bundle = RequireText(a[0], "currentGameBundle");
                     return WithStore(HubStore::Access::WriteExisting, TextValue(std::nullopt),
                                      [&](HubStore& s) { return TextValue(s.SetNextGameOnFire(bundle, a[1].number, Now())); });
                 }});
    // The two doubles are passed on in the order they arrive. A false result can mean that there
    // is no store or that the store itself answered false.
    m.push_back({"setInterstitialDate",
                 {JavaType::String(), JavaType::Double(), JavaType::Double(), Resolver()},
                 JavaType::Boolean(),
                 [](DesktopObject*, const Args& a) {
                     RequireResolver(a[3]);
                     const std::string& bundle = RequireText(a[0], "currentGameBundle");
                     return WithStore(HubStore::Access::WriteExisting, JavaValue::Of(false), [&](HubStore& s) {
                         return JavaValue::Of(s.SetInterstitialDate(bundle, a[1].number, a[2].number));
                     });
                 }});
    m.push_back({"setLastPlayDate", {JavaType::String(), JavaType::Double(), Resolver()}, JavaType::Void(), [](DesktopObject*, const Args& a) {
                     RequireResolver(a[2]);
                     const std::string& bundle = RequireText(a[0], "currentGameBundle");
                     // Set only after the store call has returned. It stays false when WithStore
                     // gives the absent answer without running the lambda, which the void result
                     // alone could not show.
                     bool written = false;
                     WithStore(HubStore::Access::WriteExisting, JavaValue::Void(), [&](HubStore& s) {
                         s.SetLastPlayDate(bundle, a[1].number);
                         written = true;
                         return JavaValue::Void();
                     });
                     // A void call cannot answer false: with no hub to write to it raises, as a
                     // content provider that is not installed does, and the caller reads a failure.
                     if (!written) throw JavaException("java.lang.IllegalArgumentException", "Unknown URL: no hub app holds the play dates");
                     return JavaValue::Void();
                 }});
    // The activity is needed only for the null check; the answer comes from the desktop's own
    // detector.
    m.push_back({"isVPNEnabled", {JavaType::Object(DesktopAndroidClasses::ACTIVITY)}, JavaType::Boolean(), [](DesktopObject*, const Args& a) {
                     if (!a[0].object) throw JavaException("java.lang.NullPointerException", "the activity is null");
                     return JavaValue::Of(VpnDetector::IsVpnUp());
                 }});
    m.push_back({"encrypt", {JavaType::String(), JavaType::String()}, JavaType::String(), [](DesktopObject*, const Args& a) {
                     const std::string& text = RequireText(a[0], "stringToEncrypt");
                     const std::string& key = RequireText(a[1], "keyString");
                     // Like the plug-in, an unusable key gives an empty text rather than an exception.
                     return TextValue(HubCipher::Encrypt(text, key).value_or(std::string()));
                 }});
    // This is not the inverse of encrypt: the text goes to Verify with the key. A null text or key
    // raises, whereas a failed verification comes back as a null String.
    m.push_back({"decrypt", {JavaType::String(), JavaType::String()}, JavaType::String(), [](DesktopObject*, const Args& a) {
                     const std::string& text = RequireText(a[0], "stringToDecrypt");
                     const std::string& key = RequireText(a[1], "keyString");
                     return TextValue(HubCipher::Verify(text, key));
                 }});
    return c;
}

}  // namespace Platform::AndroidBridge::Desktop
