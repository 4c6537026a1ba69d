// The record reader and writer: exact paths in problems, what a missing or malformed member
// does to the field, exact float round trips and member order.
#include "Platform/Json/JsonRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Log.h"

namespace Platform::Json {
namespace {

using Engine::Vector3;

// The reading tests parse a document, wrap it in an ObjectReader and fill plain structs through
// callbacks such as ReadSwimmer. Nested readers extend the path and share one Report, so a single
// pass gathers the problems from every level, while each read returns whether its field was set.
// The writing tests go the other way, building a Value with ObjectWriter and comparing its dumped
// text. The last tests feed raw bytes to the UTF-8 check and the dump functions, which share a
// process-wide flag for having logged a replacement.
struct Swimmer {
    // A member's initial value is also its default: a read that fails leaves it in place.
    float share = 1.0f;
    Vector3 position;
};
struct Stage {
    std::string name = "unnamed";
    std::vector<Swimmer> swimmers;
};

void ReadSwimmer(const ObjectReader& r, Swimmer& s) {
    // The range is checked only after a successful read, so a missing or malformed share gives one
    // problem and not two. Written as a negation, the test would also refuse NaN.
    if (r.ReadFloat("share", s.share, Missing::Refuse) && !(s.share > 0)) r.Error("share", "must be greater than 0");
    // This is read even when share failed, so that both problems reach the report.
    r.ReadVector3("position", s.position, Missing::Refuse);
}
void ReadStage(const ObjectReader& r, Stage& s) {
    // A missing name costs only a warning, but one of the wrong type is an error all the same.
    r.ReadString("name", s.name, Missing::Warn);
    r.ReadRecordArray("swimmers", s.swimmers, Missing::Refuse, ReadSwimmer);
}

TEST(JsonRecordTest, ProblemsCarryThePathOfTheMember) {
    // The first stage is complete, the second lacks only its name and has a valid empty list, and
    // the third holds all four errors.
    const Value doc = Value::parse(R"({"stages": [
        {"name": "a", "swimmers": [{"share": 1, "position": {"x": 0, "y": 0, "z": 0}}]},
        {"swimmers": []},
        {"name": 3, "swimmers": [{"share": 0, "position": {"x": 0, "y": 0}}, 5]}]})");
    Report report;
    std::vector<Stage> stages;
    // With an empty root path the problems begin at "stages", without a dot in front.
    const bool ok = ObjectReader(doc, "", report).ReadRecordArray("stages", stages, Missing::Refuse, ReadStage);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(stages.empty()) << "a list with a broken element is not taken";
    // Errors come in reading order, and reading goes on after each one: the broken share hides
    // neither the missing z nor the second swimmer.
    const std::vector<Problem> errors = {
        {"stages[2].name", "must be a string, found number"},
        {"stages[2].swimmers[0].share", "must be greater than 0"},
        {"stages[2].swimmers[0].position.z", "missing"},
        {"stages[2].swimmers[1]", "must be an object, found number"},
    };
    EXPECT_EQ(report.Errors(), errors);
    EXPECT_EQ(report.Warnings(), (std::vector<Problem>{{"stages[1].name", "missing, using the default \"unnamed\""}}));
    EXPECT_EQ(report.Errors()[1].Text(), "stages[2].swimmers[0].share: must be greater than 0");
}

TEST(JsonRecordTest, MissingAndMalformedMembersKeepTheField) {
    // 3000000000 is above the 32-bit maximum of 2147483647, and "two" is a whole number written as
    // a float, which an integer field refuses too.
    const Value doc = Value::parse(R"({"bad": "x", "big": 3000000000, "frac": 2.5, "two": 2.0, "flag": 0})");
    Report report;
    const ObjectReader r(doc, "root", report);
    float f = 7.0f;
    std::int32_t i = 9;
    bool b = true;

    // The same absent member is read under all three policies: the first says nothing, the second
    // warns and the third reports an error.
    EXPECT_FALSE(r.ReadFloat("absent", f, Missing::Allow));
    EXPECT_FALSE(r.ReadFloat("absent", f, Missing::Warn));
    EXPECT_FALSE(r.ReadFloat("absent", f, Missing::Refuse));
    // Allow excuses absence only; a value of the wrong type is still an error.
    EXPECT_FALSE(r.ReadFloat("bad", f, Missing::Allow));
    EXPECT_FALSE(r.ReadInt("big", i, Missing::Refuse));
    EXPECT_FALSE(r.ReadInt("frac", i, Missing::Refuse));
    EXPECT_FALSE(r.ReadInt("two", i, Missing::Refuse));
    EXPECT_FALSE(r.ReadBool("flag", b, Missing::Refuse));
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(b);

    // The default in the text is the field's current value, here the 7 that f was given above.
    EXPECT_EQ(report.Warnings(), (std::vector<Problem>{{"root.absent", "missing, using the default 7"}}));
    EXPECT_EQ(report.Errors(), (std::vector<Problem>{
                                   {"root.absent", "missing"},
                                   {"root.bad", "must be a number, found string"},
                                   {"root.big", "must be a 32-bit integer, found 3000000000"},
                                   {"root.frac", "must be an integer, found 2.5"},
                                   {"root.two", "must be an integer, found 2.0"},
                                   {"root.flag", "must be true or false, found number"},
                               }));
}

TEST(JsonRecordTest, EnumsAreReadByNumberAndUnknownValuesRefused) {
    enum class Shape : std::int32_t { Line = 0, Ring = 1 };
    // The converter decides which numbers are known; an empty result becomes the "unknown shape"
    // error.
    auto fromInt = [](std::int32_t v) -> std::optional<Shape> {
        return v == 0 || v == 1 ? std::optional<Shape>(static_cast<Shape>(v)) : std::nullopt;
    };
    const Value doc = Value::parse(R"({"a": 1, "b": 2})");
    Report report;
    const ObjectReader r(doc, "", report);
    // b and c start with different values, so the checks can tell a field that was kept from one
    // that was overwritten. The warning for c shows its default by number, as 1.
    Shape a = Shape::Line, b = Shape::Line, c = Shape::Ring;
    EXPECT_TRUE(r.ReadEnum("a", a, Missing::Refuse, fromInt, "shape"));
    EXPECT_FALSE(r.ReadEnum("b", b, Missing::Refuse, fromInt, "shape"));
    EXPECT_FALSE(r.ReadEnum("c", c, Missing::Warn, fromInt, "shape"));
    EXPECT_EQ(a, Shape::Ring);
    EXPECT_EQ(b, Shape::Line);
    EXPECT_EQ(c, Shape::Ring);
    EXPECT_EQ(report.Errors(), (std::vector<Problem>{{"b", "unknown shape 2"}}));
    EXPECT_EQ(report.Warnings(), (std::vector<Problem>{{"c", "missing, using the default 1"}}));
}

TEST(JsonRecordTest, FloatsRoundTripExactlyThroughTheirShortestText) {
    // 16777217 is one more than a float can hold exactly here and is already rounded to 16777216
    // in the array, so the comparison is with the rounded value.
    const float values[] = {0.1f, -3.3333333f, 1e-7f, 359.99f, 5.0f, -0.0f, 16777217.0f,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    for (float v : values) {
        const std::string text = DumpCompact(ObjectWriter().WriteFloat("v", v).Take());
        Report report;
        // 123 is not among the values, so a read that left the field alone would be noticed.
        float back = 123.0f;
        ObjectReader(Value::parse(text), "", report).ReadFloat("v", back, Missing::Refuse);
        EXPECT_FALSE(report.HasErrors()) << text;
        // -0.0 equals 0.0, so only the sign bit shows that the minus survived.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
        EXPECT_EQ(back, v) << text;
    }
    // Widened to double first, this would print as 0.10000000149011612; the shortest text that
    // gives the same float back is enough.
    EXPECT_EQ(DumpCompact(FloatValue(0.1f)), "0.1");
    // The ".0" keeps a whole float distinct from an integer in the text.
    EXPECT_EQ(DumpCompact(FloatValue(5.0f)), "5.0");
    EXPECT_TRUE(FloatValue(std::nanf("")).is_null()) << "JSON has no NaN; the reader refuses null";
}

TEST(JsonRecordTest, WriterKeepsCallOrder) {
    // The names are deliberately not in alphabetical order, so a writer that sorted its keys would
    // fail.
    const Value v = ObjectWriter()
                        .WriteVector3("zeta", Vector3(1, 2.5f, -3))
                        .WriteInt("alpha", -4)
                        .WriteBool("mid", false)
                        .WriteString("name", "a\"b")
                        .WriteRecordArray("list", std::vector<int>{1, 2}, [](int n) {
                            // The callback turns one element into one record, so 1 and 2 become
                            // two objects.
                            return ObjectWriter().WriteInt("n", n).Take();
                        })
                        .Take();
    EXPECT_EQ(DumpCompact(v),
              R"({"zeta":{"x":1.0,"y":2.5,"z":-3.0},"alpha":-4,"mid":false,"name":"a\"b","list":[{"n":1},{"n":2}]})");
    // Pretty text is indented by two spaces unless told otherwise, keeps an empty array on one
    // line and ends with a newline.
    EXPECT_EQ(DumpPretty(Value::parse(R"({"b":1,"a":[]})")), "{\n  \"b\": 1,\n  \"a\": []\n}\n");
}

TEST(JsonRecordTest, ParseReportsWhereTheTextBreaksWithoutThrowing) {
    std::string error;
    EXPECT_FALSE(Parse("{\n  \"a\": [1, 2\n", error).has_value());
    EXPECT_EQ(error.rfind("at line 3, column 1: ", 0), 0u) << error;
    EXPECT_TRUE(Parse(R"({"a": 1})", error).has_value());
}

}  // namespace
}  // namespace Platform::Json

// ---- Outside text -------------------------------------------------------------------------

namespace Platform::Json {
namespace {

TEST(OutsideText, Utf8IsCheckedByTheStandardsRules) {
    struct Case {
        std::string text;
        bool valid;
        std::string repaired;
    };
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // In the repaired text each byte that belongs to no valid sequence becomes one U+FFFD: the
    // cut-off E2 82 gives two, not one for the pair. A NUL inside the text is valid and stays.
    const std::vector<Case> cases = {
        {"", true, ""},
        {"plain ascii", true, "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\xA4", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\xA4"},
        {"player\xFF", false, "player" + r},
        {"\xC0\xAF", false, r + r},                   // overlong "/"
        {"\xE0\x80\xAF", false, r + r + r},           // overlong, three bytes
        {"\xED\xA0\x80", false, r + r + r},           // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false, r + r + r + r},   // beyond U+10FFFF
        {"ab\xE2\x82", false, "ab" + r + r},          // cut short at the end
        {"\x80x", false, r + "x"},                    // a lone continuation byte
        {std::string("nul\0inside", 10), true, std::string("nul\0inside", 10)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUtf8(c.text), c.valid) << c.repaired;
        EXPECT_EQ(ToUtf8(c.text), c.repaired);
        // Repaired text has to pass the check itself, whatever went in.
        EXPECT_TRUE(IsUtf8(ToUtf8(c.text)));
    }
}

TEST(OutsideText, DumpsNeverThrowReplaceBadBytesAndLogOnce) {
    Engine::LogCapture log;
    // The message appears once per process, so a dump in an earlier test could already have used
    // it up.
    ResetReplacedTextLogForTests();
    // One bad byte is in a value and one in a key, since both end up in the text.
    Value ordered = {{"user_id", "player\xFF"}, {std::string("key\xFE"), 1}};
    // The dump functions accept the library's default json type as well, so both kinds go through
    // the same checks.
    nlohmann::json plain = {{"text", "a\xC0"}};
    std::string compact, pretty, plainCompact, plainPretty;
    ASSERT_NO_THROW(compact = DumpCompact(ordered));
    ASSERT_NO_THROW(pretty = DumpPretty(ordered, 2));
    ASSERT_NO_THROW(plainCompact = DumpCompact(plain));
    ASSERT_NO_THROW(plainPretty = DumpPretty(plain, 2));
    for (const std::string* text : {&compact, &pretty, &plainCompact, &plainPretty}) {
        EXPECT_TRUE(IsUtf8(*text)) << *text;
        // With false as its last argument the parser returns a discarded value instead of
        // throwing.
        EXPECT_FALSE(Value::parse(*text, nullptr, false).is_discarded()) << *text;
    }
    EXPECT_EQ(Value::parse(compact)["user_id"], "player\xEF\xBF\xBD");
    EXPECT_EQ(log.CountContaining("[Json] Text that is not valid UTF-8"), 1) << "logged once per run, not once per dump";
    EXPECT_TRUE(ReplacedTextLogged());

    // The flag is still set from the dumps above and would hide whether the clean one sets it.
    ResetReplacedTextLogForTests();
    DumpCompact(Value{{"clean", "caf\xC3\xA9"}});
    EXPECT_FALSE(ReplacedTextLogged()) << "clean text is written as it is, silently";
}

}  // namespace
}  // namespace Platform::Json
