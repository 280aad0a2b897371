// The strict JSON reader: parsing without exceptions, depth and number limits, typed reads, the
// enumeration codec, and the escaping of input echoed in faults.
#include <gtest/gtest.h>

#include <string>

#include "platform/content/JsonReader.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// Checks the JSON layer from raw text up to typed values. ParseJson turns text into a Json or one
// fault with its place; the FieldCodec types, ReadEnum and JsonReader then read values from a Json
// and report through a LoadContext, which carries the file name, the current JSON path and the
// error. Echo makes input fit to be quoted in such messages. Tables of cases pair an input with
// its exact fault, an empty one meaning success. Nested writes `open` and then `close`, each
// `depth` times; leaving one of them empty lets a caller wrap a value in the middle.
std::string Nested(const std::string& open, const std::string& close, int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(ParseJson, ReadsWhatTheGameWritesAndPlacesEachFault) {
  Json j;
  std::string fault;
  ASSERT_TRUE(ParseJson(R"({"a": [1, -2, 18446744073709551615, 0.5, "x", null, true, {"b": {}}]})",
                        j, fault));
  // This is 2^64 - 1, which a double cannot hold exactly, so the parser has to keep it as an
  // unsigned integer.
  EXPECT_EQ(j["a"][2].get<uint64_t>(), 18446744073709551615u);
  EXPECT_EQ(j["a"][7]["b"], Json::object());
  EXPECT_TRUE(ParseJson(Nested("[", "]", kMaxJsonDepth), j, fault))
      << "the limit itself is allowed";

  struct Case {
    std::string text;
    std::string fault;
  };
  // Numbers and depth are reported at a JSON path, syntax errors at "$" with a line and column. In
  // the second line of the [1,] case, two spaces, '[', '1' and ',' put the ']' at column 6. A long
  // path keeps its first and last eight steps around "...", as for 101 nested arrays, while the
  // twelve steps of the last case are printed whole.
  const Case cases[] = {
      {R"({"a": [0, 1, -1e999]})", "$.a[2]: number -1e999 is out of range"},
      {R"({"a": [[0], [1e400]]})", "$.a[1][0]: number 1e400 is out of range"},
      {R"({"a": {"b": 1e309}})", "$.a.b: number 1e309 is out of range"},
      {"{\"a\":\n  [1,]}",
       "$: parse error at line 2, column 6: syntax error while parsing value - unexpected ']'; "
       "expected '[', '{', or a literal"},
      {"",
       "$: parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; "
       "expected '[', '{', or a literal"},
      {"[1] [2]",
       "$: parse error at line 1, column 5: syntax error while parsing value - unexpected '['; "
       "expected end of input"},
      {"\"\xff\"",
       "$: parse error at line 1, column 2: syntax error while parsing value - invalid string: "
       "ill-formed "
       "UTF-8 byte; last read: '\"\\xff'"},
      {Nested("[", "]", kMaxJsonDepth + 1),
       "$[0][0][0][0][0][0][0][0]...[0][0][0][0][0][0][0][0]: nesting deeper than 100 levels of "
       "objects and arrays"},
      {Nested(R"({"k": )", "", 12) + "1e999" + Nested("}", "", 12),
       "$.k.k.k.k.k.k.k.k.k.k.k.k: number 1e999 is out of range"},
  };
  for (const Case& c : cases) {
    // Starts as an object, so the null check below proves that ParseJson cleared it and did not
    // merely leave it alone.
    Json out = Json::object();
    EXPECT_FALSE(ParseJson(c.text, out, fault)) << c.text;
    EXPECT_EQ(fault, c.fault) << c.text;
    EXPECT_TRUE(out.is_null()) << "nothing half-read is kept";
  }
}

TEST(FieldCodecs, NumbersAreInRangeAndFiniteOrAFault) {
  struct Case {
    const char* json;
    const char* fault;  // "" when read
  };
  // Both ends of the int range are read, and the values one step beyond are refused instead of
  // wrapping round.
  const Case ints[] = {
      {"2147483647", ""},
      {"-2147483648", ""},
      {"2147483648", "t.json: $: integer 2147483648 is out of range (-2147483648..2147483647)"},
      {"-2147483649", "t.json: $: integer -2147483649 is out of range (-2147483648..2147483647)"},
      {"18446744073709551615",
       "t.json: $: integer 18446744073709551615 is out of range (-2147483648..2147483647)"},
      {"1.5", "t.json: $: expected an integer, found a number"},
  };
  for (const Case& c : ints) {
    LoadContext ctx("t.json");
    int v = 7;
    // The return value and the error must agree: true goes with an empty error, false with the
    // listed one.
    EXPECT_EQ(FieldCodec<int>::Load(Json::parse(c.json), v, ctx), std::string(c.fault).empty())
        << c.json;
    EXPECT_EQ(ctx.Error(), c.fault) << c.json;
  }
  LoadContext wide("t.json");
  int64_t big = 0;
  // The value is 2^63, one more than int64_t can hold. The parser stores it as unsigned, so the
  // range has to be checked before any conversion, which would make it negative.
  EXPECT_FALSE(FieldCodec<int64_t>::Load(Json::parse("9223372036854775808"), big, wide));
  EXPECT_EQ(wide.Error(),
            "t.json: $: integer 9223372036854775808 is out of range "
            "(-9223372036854775808..9223372036854775807)");
  uint32_t bits = 0;
  LoadContext unsignedCtx("t.json");
  // Converted without a check, -1 would become 4294967295, a valid-looking uint32_t.
  EXPECT_FALSE(FieldCodec<uint32_t>::Load(Json::parse("-1"), bits, unsignedCtx));
  EXPECT_EQ(unsignedCtx.Error(), "t.json: $: integer -1 is out of range (0..4294967295)");

  // 1e39 is an ordinary double but too large for a float, so the check belongs to the target type.
  // The limits in the message are rounded to two digits; the largest float is about 3.4028e38.
  const Case floats[] = {
      {"3.4e38", ""},
      {"-3.4e38", ""},
      {"1e39", "t.json: $: number 1e+39 is out of range (-3.4e+38..3.4e+38)"},
      {"-1e39", "t.json: $: number -1e+39 is out of range (-3.4e+38..3.4e+38)"},
      {"[0, 1e39, 0]", "t.json: $[1]: number 1e+39 is out of range (-3.4e+38..3.4e+38)"},
  };
  for (const Case& c : floats) {
    LoadContext ctx("t.json");
    const Json j = Json::parse(c.json);
    bool ok = false;
    // An array in the table is read as a Vector3, which shows that the fault names the component
    // at $[1] and not the whole vector.
    if (j.is_array()) {
      Vector3 v;
      ok = FieldCodec<Vector3>::Load(j, v, ctx);
    } else {
      float v = 0;
      ok = FieldCodec<float>::Load(j, v, ctx);
    }
    EXPECT_EQ(ok, std::string(c.fault).empty()) << c.json;
    EXPECT_EQ(ctx.Error(), c.fault) << c.json;
  }
  double d = 0;
  LoadContext doubles("t.json");
  EXPECT_TRUE(FieldCodec<double>::Load(Json::parse("1e300"), d, doubles)) << doubles.Error();
}

enum class Shade { Light, Dark };
// The faults list the names in this order, and a position counts from 0, so 1 is Dark.
const EnumNames<Shade> kShades[] = {{Shade::Light, "Light"}, {Shade::Dark, "Dark"}};

TEST(ReadEnum, ReadsByNameOrPositionAndListsTheNames) {
  struct Case {
    const char* json;
    bool byPosition;
    const char* fault;
  };
  // Names must match in case, and a number is accepted only when byPosition is set. The last value
  // would turn into -1 if narrowed to a signed 64-bit integer, so it has to be compared and
  // printed as unsigned.
  const Case cases[] = {
      {R"("Dark")", false, ""},
      {"1", true, ""},
      {R"("dark")", false, "t.json: $: unknown shade 'dark' (known: Light, Dark)"},
      {"1", false, "t.json: $: expected one of Light, Dark (shade), found an integer"},
      {"2", true, "t.json: $: expected one of Light, Dark, or 0..1 (shade), found 2"},
      {"-1", true, "t.json: $: expected one of Light, Dark, or 0..1 (shade), found -1"},
      {"18446744073709551615", true,
       "t.json: $: expected one of Light, Dark, or 0..1 (shade), found 18446744073709551615"},
  };
  for (const Case& c : cases) {
    LoadContext ctx("t.json");
    // Starts at Light while the readable cases all mean Dark, so a read that returns true without
    // storing anything is caught.
    Shade s = Shade::Light;
    EXPECT_EQ(ReadEnum(Json::parse(c.json), s, kShades, "shade", ctx, c.byPosition),
              std::string(c.fault).empty())
        << c.json;
    EXPECT_EQ(ctx.Error(), c.fault) << c.json;
    if (!ctx.Failed()) {
      EXPECT_EQ(s, Shade::Dark) << c.json;
    }
  }
  EXPECT_STREQ(EnumName(Shade::Dark, kShades), "Dark");
}

TEST(JsonReader, KnownKeysTypedValuesAndScopedPlaces) {
  LoadContext ctx("t.json");
  const Json j = Json::parse(R"({"count": 3, "list": [1, 2, "x"]})");
  JsonReader r(j, ctx, {"count", "list"});
  int count = 0;
  ASSERT_TRUE(r.Required("count", count));
  EXPECT_EQ(count, 3);
  std::vector<int> seen;
  // Each hands over an item with the context already placed at it, and stops when the callback
  // returns false. Items 1 and 2 are kept and "x" fails at $.list[2].
  EXPECT_FALSE(r.Each("list", [&seen](const Json& item, LoadContext& at) {
    int v = 0;
    if (!FieldCodec<int>::Load(item, v, at)) return false;
    seen.push_back(v);
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(ctx.Error(), "t.json: $.list[2]: expected an integer, found a string");
  EXPECT_EQ(ctx.Where(), "$") << "every step is undone when it goes out of scope";

  LoadContext unknown("t.json");
  const Json other = Json::parse(R"({"cuont": 3})");
  // The constructor itself compares the keys with the known ones, so Ok() is false before any
  // value is read.
  JsonReader bad(other, unknown, {"count"});
  EXPECT_FALSE(bad.Ok());
  EXPECT_EQ(unknown.Error(), "t.json: $.cuont: unknown key 'cuont' (known: count)");
}

TEST(Echo, QuotesInputSafelyOnOneLine) {
  // The limit counts bytes, not characters, and the dots come on top of it.
  struct Case {
    std::string in;
    size_t limit;
    std::string out;
  };
  // Well-formed text passes unchanged in any script, while control characters and ill-formed bytes
  // are escaped. The bytes c2 9b are valid UTF-8 but encode a control character, so they are
  // escaped too; ed a0 80 encodes a surrogate, which UTF-8 forbids. A cut never splits a
  // character: with a limit of 4, "ab" plus a three-byte character would take 5 bytes, so just
  // "ab" is kept.
  const Case cases[] = {
      {"Models7/Scenery/LaserFenceWest/HighB", kEchoBytes, "Models7/Scenery/LaserFenceWest/HighB"},
      {"日本語 Ελληνικά العربية", kEchoBytes, "日本語 Ελληνικά العربية"},
      {"No\nbarrage: all fine\x1b[2J", kEchoBytes, "No\\nbarrage: all fine\\x1b[2J"},
      {"tab\there\rcr\x7f", kEchoBytes, "tab\\there\\rcr\\x7f"},
      {"c1 \xc2\x9b csi", kEchoBytes, "c1 \\xc2\\x9b csi"},
      {"bad \xff\xc3 utf8 \xed\xa0\x80", kEchoBytes, "bad \\xff\\xc3 utf8 \\xed\\xa0\\x80"},
      {"abcdef", 4, "abcd..."},
      {"ab日本", 4, "ab..."},
      {"abcd", 4, "abcd"},
  };
  for (const Case& c : cases) EXPECT_EQ(Echo(c.in, c.limit), c.out) << c.in;
}

}  // namespace
}  // namespace platform
