#include "engine/core/json.h"

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace rirazovar {
namespace {

JSON pairs(std::initializer_list<JSON::Member> members) { return JSON::object(members); }

TEST(JSONValue, ConstructorsMakeTheDocumentedCases)
{
    EXPECT_EQ(JSON().kind(), JSON::Kind::null);
    EXPECT_EQ(JSON(nullptr).kind(), JSON::Kind::null);
    EXPECT_EQ(JSON(true).kind(), JSON::Kind::boolean);
    EXPECT_EQ(JSON("text").kind(), JSON::Kind::string);
    EXPECT_EQ(JSON(std::string("text")).kind(), JSON::Kind::string);
    EXPECT_EQ(JSON::array({1, "x"}).kind(), JSON::Kind::array);
    EXPECT_EQ(JSON::object().kind(), JSON::Kind::object);
    const std::vector<std::string> texts{"b", "a", "b"};
    EXPECT_EQ(JSON::strings(texts), JSON::array({"b", "a", "b"}));
    EXPECT_EQ(JSON::strings({}), JSON::array());
    EXPECT_EQ(JSON::orNull(std::optional<std::string>("x")), JSON("x"));
    EXPECT_EQ(JSON::orNull(std::optional<std::int64_t>(2019)).numberText(), "2019");
    EXPECT_TRUE(JSON::orNull(std::optional<double>()).isNull());

    const struct {
        JSON value;
        const char* text;
    } numbers[] = {
        {JSON(0), "0"},
        {JSON(-12), "-12"},
        {JSON::fromInt(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {JSON::fromInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {JSON(std::uint64_t{18446744073709551615ULL}), "18446744073709551615"},
        {JSON(1.0), "1.0"},
        {JSON(0.1), "0.1"},
        {JSON::fromDouble(1e16), "1e+16"},
        {JSON::fromDouble(-0.0), "-0.0"},
        {JSON::fromDouble(HUGE_VAL), "Infinity"},
        {JSON::fromDouble(-HUGE_VAL), "-Infinity"},
        {JSON::fromDouble(std::nan("")), "NaN"},
        {JSON::number("1.50"), "1.50"},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.value.numberText(), n.text) << n.text;
}

TEST(JSONValue, LastPairWinsOnReadingAndFirstPairOnSet)
{
    JSON value = pairs({{"a", 1}, {"a", 2}});
    EXPECT_EQ(value["a"], JSON(2));
    value.set("a", 3);
    EXPECT_EQ(value, pairs({{"a", 3}, {"a", 2}}));
    EXPECT_EQ(value["a"], JSON(2));
    value.set("b", true);
    EXPECT_EQ(value.keys(), (std::vector<std::string>{"a", "a", "b"}));
    value.remove("a");
    EXPECT_EQ(value, pairs({{"b", true}}));
    value.remove("b");
    EXPECT_EQ(value.asObject()->size(), 0u);
}

TEST(JSONValue, ChangesOnAnythingButAnObjectDoNothing)
{
    for (JSON value : {JSON::array({1, 2}), JSON(5), JSON(), JSON("s"), JSON(false)}) {
        const JSON before = value;
        value.set("a", 1);
        value.remove("a");
        EXPECT_EQ(value, before) << before.pythonCanonicalText();
        EXPECT_EQ(value.merging(pairs({{"a", 1}})), before);
    }
}

TEST(JSONValue, MergingIsShallowAndKeepsTheReceiversOrder)
{
    const JSON base = JSON::parse(R"({"x": {"p": 1}, "z": 0})");
    const JSON merged = base.merging(JSON::parse(R"({"x": {"q": 2}, "y": true})"));
    EXPECT_EQ(merged.pythonFileText(), JSON::parse(R"({"x": {"q": 2}, "z": 0, "y": true})").pythonFileText());
    EXPECT_EQ(base.merging(JSON::object()), base);
    EXPECT_EQ(base.merging(JSON::array({1})), base);
    EXPECT_EQ(base["x"], JSON::parse(R"({"p": 1})")) << "merging changed the original";
}

TEST(JSONValue, AccessorsGiveNothingForTheWrongCase)
{
    const JSON array = JSON::array({10, 20});
    EXPECT_EQ(array[0], JSON(10));
    EXPECT_EQ(array[1], JSON(20));
    EXPECT_FALSE(array[-1].has_value());
    EXPECT_FALSE(array[2].has_value());
    EXPECT_FALSE(array["a"].has_value());
    EXPECT_TRUE(array.keys().empty());
    const JSON object = pairs({{"a", 1}});
    EXPECT_FALSE(object[0].has_value());
    EXPECT_FALSE(object["b"].has_value());
    EXPECT_EQ(object.find("b"), nullptr);

    EXPECT_FALSE(JSON(1).asString().has_value()) << "a number is not given as a string";
    EXPECT_FALSE(JSON("1").asInt().has_value());
    EXPECT_FALSE(JSON("true").asBool().has_value());
    EXPECT_FALSE(JSON(1).asBool().has_value());
    const JSON null;
    EXPECT_FALSE(null.asArray().has_value());
    EXPECT_FALSE(array.asObject().has_value());
    EXPECT_TRUE(JSON().isNull());
    EXPECT_FALSE(JSON(false).isNull());
}

TEST(JSONValue, IntegerAndRealReadingsOfNumberTexts)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> integer;
        std::optional<double> real;
    } cases[] = {
        {"42", 42, 42.0},
        {"+7", 7, 7.0},
        {"007", 7, 7.0},
        {"1e3", 1000, 1000.0},
        {"2.0", 2, 2.0},
        {"-0.0", 0, -0.0},
        {"2.5", std::nullopt, 2.5},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0},
        {"9223372036854775808", std::nullopt, 9223372036854775808.0},
        {"9.3e18", std::nullopt, 9.3e18},
        {"9.19e18", 9190000000000000000, 9.19e18},
        {".5", std::nullopt, 0.5},
        {"5.", 5, 5.0},
        {"1E+2", 100, 100.0},
        {"Infinity", std::nullopt, HUGE_VAL},
        {"-Infinity", std::nullopt, -HUGE_VAL},
        {"1e400", std::nullopt, HUGE_VAL},
        {"1e-400", 0, 0.0},
        {"0x10", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const JSON number = JSON::number(c.text);
        EXPECT_EQ(number.asInt(), c.integer) << c.text;
        EXPECT_EQ(number.asDouble(), c.real) << c.text;
    }
    EXPECT_TRUE(std::isnan(*JSON::number("NaN").asDouble()));
    EXPECT_FALSE(JSON::number("NaN").asInt().has_value());
}

TEST(JSONValue, Truthiness)
{
    const struct {
        JSON value;
        bool truthy;
    } cases[] = {
        {JSON(true), true},          {JSON(false), false},          {JSON(""), false},
        {JSON(" "), true},           {JSON::number("0"), false},    {JSON::number("0.0"), false},
        {JSON::number("-0.0"), false}, {JSON::number("0e5"), false}, {JSON::number("NaN"), true},
        {JSON::number("2"), true},   {JSON::number("x"), false},    {JSON::array(), false},
        {JSON::array({0}), true},    {JSON::object(), false},       {pairs({{"a", false}}), true},
        {JSON(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.truthy(), c.truthy) << c.value.pythonCanonicalText();
}

TEST(JSONValue, Equality)
{
    const struct {
        JSON a, b;
        bool equal;
    } cases[] = {
        {JSON::fromInt(1), JSON::fromDouble(1.0), false},
        {JSON::number("1"), JSON::number("01"), true},
        {JSON::number("1.0"), JSON::number("1.00"), true},
        {JSON::number("1.0"), JSON::number("1e0"), true},
        {JSON::number("0.0"), JSON::number("-0.0"), true},
        {JSON::number("NaN"), JSON::number("NaN"), true},
        {JSON::number("NaN"), JSON::number("nan"), false},
        {JSON::number("Infinity"), JSON::number("inf"), true},  // same value, both words count as integer form
        {JSON::number("Infinity"), JSON::number("1e400"), false},
        {JSON::number("x"), JSON::number("y"), true},            // neither reads, both in integer form
        {JSON::number("1"), JSON::number("x"), false},
        {JSON::number("1"), JSON("1"), false},
        {JSON(), JSON(), true},
        {JSON::array(), JSON::array(), true},
        {JSON::array({1, 2}), JSON::array({1}), false},
        {pairs({{"a", 1}, {"b", 2}}), pairs({{"b", 2}, {"a", 1}}), false},
        {pairs({{"a", 1}}), pairs({{"a", 1}}), true},
        {JSON("\xC3\xA9"), JSON("e\xCC\x81"), true},    // é composed and decomposed
        {JSON("\xE2\x84\xAA"), JSON("K"), true},        // the Kelvin sign is canonically K
        {JSON("e"), JSON("\xC3\xA9"), false},
        {JSON(true), JSON(false), false},
        {JSON(false), JSON(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.pythonCanonicalText() << " vs " << c.b.pythonCanonicalText();
        EXPECT_EQ(c.b == c.a, c.equal) << "symmetry: " << c.a.pythonCanonicalText();
    }
}

TEST(JSONValue, KeysMatchUnderCanonicalEquivalence)
{
    JSON value = pairs({{"caf\xC3\xA9", 1}});
    EXPECT_EQ(value["cafe\xCC\x81"], JSON(1));
    value.set("cafe\xCC\x81", 2);
    EXPECT_EQ(value.keys(), std::vector<std::string>{"caf\xC3\xA9"}) << "set must replace, not append";
    value.remove("cafe\xCC\x81");
    EXPECT_TRUE(value.keys().empty());
}

TEST(JSONValue, CopiesNeverShowEachOthersChanges)
{
    JSON original = JSON::parse(R"({"a": {"b": [1, 2]}, "c": 1})");
    const std::string before = original.pythonCanonicalText();
    JSON copy = original;
    copy.set("c", 2);
    copy.remove("a");
    EXPECT_EQ(original.pythonCanonicalText(), before);

    JSON nested = *original["a"];
    nested.set("b", "changed");
    EXPECT_EQ(original.pythonCanonicalText(), before);

    // Copies changed on several threads at once stay independent.
    std::vector<std::thread> threads;
    std::vector<JSON> results(8, original);
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] {
            for (int k = 0; k < 200; ++k)
                results[t].set("k" + std::to_string(k % 10), JSON::fromInt(static_cast<std::int64_t>(t)));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(original.pythonCanonicalText(), before);
    for (std::size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t]["k3"], JSON::fromInt(static_cast<std::int64_t>(t)));
}

TEST(JSONValue, StringViewsShowTheTextOfStringsOnly)
{
    const JSON text("Zo\xC3\xAB");
    EXPECT_EQ(text.asStringView(), std::optional<std::string_view>("Zo\xC3\xAB"));
    EXPECT_EQ(JSON("").asStringView(), std::optional<std::string_view>(""));
    EXPECT_FALSE(JSON(1).asStringView().has_value()) << "a number is not given as a string";
    EXPECT_FALSE(JSON().asStringView().has_value());
    EXPECT_FALSE(JSON::array({"a"}).asStringView().has_value());
}

}  // namespace
}  // namespace rirazovar
