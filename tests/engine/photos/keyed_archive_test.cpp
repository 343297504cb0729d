#include "engine/photos/keyed_archive.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/photos_library_fixture.h"

namespace rirazovar {
namespace {

using KeyedArchive::Value;
using testing::KeyedArchiveBuilder;

// An archive of one object of every kind the decoder tells apart.
std::vector<std::uint8_t> sampleArchive(bool xml)
{
    KeyedArchiveBuilder builder;
    const auto name = builder.text("Kyoto");
    const auto list = builder.array({builder.text("a"), builder.text("b")}, "NSMutableArray");
    plist_t keys = plist_new_array();
    plist_array_append_item(keys, KeyedArchiveBuilder::reference(builder.text("k")));
    plist_t values = plist_new_array();
    plist_array_append_item(values, KeyedArchiveBuilder::reference(builder.text("v")));
    const auto dictionary = builder.object("NSDictionary", {{"NS.keys", keys}, {"NS.objects", values}});
    const auto string = builder.object("NSMutableString", {{"NS.string", plist_new_string("inside")}});
    plist_t plain = plist_new_dict();
    plist_dict_set_item(plain, "x", plist_new_real(1.5));
    plist_t inlineList = plist_new_array();
    plist_array_append_item(inlineList, plist_new_uint(7));
    const auto root = builder.object("Thing", {{"name", KeyedArchiveBuilder::reference(name)},
                                               {"list", KeyedArchiveBuilder::reference(list)},
                                               {"dictionary", KeyedArchiveBuilder::reference(dictionary)},
                                               {"string", KeyedArchiveBuilder::reference(string)},
                                               {"nothing", KeyedArchiveBuilder::reference(0)},
                                               {"plain", plain},
                                               {"inline", inlineList},
                                               {"flag", plist_new_bool(1)},
                                               {"count", plist_new_uint(42)}});
    return builder.archive(root, xml);
}

TEST(KeyedArchive, ResolvesObjectsArraysAndTexts)
{
    for (const bool xml : {false, true}) {
        const Value root = KeyedArchive::decode(sampleArchive(xml));
        ASSERT_EQ(root.kind(), Value::Kind::object) << xml;
        EXPECT_EQ(root.className(), "Thing");
        EXPECT_EQ(root.members().count("$class"), 0u);
        EXPECT_EQ(*root.member("name").text(), "Kyoto");

        const Value& list = root.member("list");
        ASSERT_EQ(list.kind(), Value::Kind::array);
        ASSERT_EQ(list.elements().size(), 2u);
        EXPECT_EQ(*list.elements()[1].text(), "b");

        // An archived dictionary keeps its keys and objects as two arrays.
        const Value& dictionary = root.member("dictionary");
        EXPECT_EQ(dictionary.kind(), Value::Kind::object);
        EXPECT_EQ(dictionary.className(), "NSDictionary");
        EXPECT_EQ(*dictionary.member("NS.keys").elements()[0].text(), "k");
        EXPECT_EQ(*dictionary.member("NS.objects").elements()[0].text(), "v");

        EXPECT_EQ(*root.member("string").text(), "inside");
        EXPECT_EQ(root.member("nothing").kind(), Value::Kind::null);
        EXPECT_EQ(root.member("plain").className(), "");
        EXPECT_EQ(root.member("plain").member("x").real(), 1.5);
        EXPECT_EQ(root.member("inline").elements()[0].integer(), 7);
        EXPECT_EQ(root.member("flag").integer(), 1);
        EXPECT_EQ(root.member("count").integer(), 42);
        EXPECT_EQ(root.member("missing").kind(), Value::Kind::null);
        EXPECT_EQ(root.member("name").member("x").kind(), Value::Kind::null);
    }
}

// An archive whose root object refers onwards through `length` objects, each by a reference.
std::vector<std::uint8_t> chain(int length)
{
    KeyedArchiveBuilder builder;
    std::uint64_t next = builder.object("Link", {});
    for (int i = 1; i < length; ++i)
        next = builder.object("Link", {{"next", KeyedArchiveBuilder::reference(next)}});
    return builder.archive(next);
}

// Nested plain arrays, `depth` deep, as the root.
std::vector<std::uint8_t> nested(int depth)
{
    KeyedArchiveBuilder builder;
    plist_t inner = plist_new_array();
    for (int i = 1; i < depth; ++i) {
        plist_t outer = plist_new_array();
        plist_array_append_item(outer, inner);
        inner = outer;
    }
    return builder.archive(builder.add(inner));
}

TEST(KeyedArchive, AllowsSixtyThreeNestedReferences)
{
    EXPECT_NO_THROW((void)KeyedArchive::decode(chain(63)));
    EXPECT_THROW((void)KeyedArchive::decode(chain(64)), KeyedArchive::DecodeError);
    EXPECT_NO_THROW((void)KeyedArchive::decode(nested(200)));
    EXPECT_THROW((void)KeyedArchive::decode(nested(2000)), KeyedArchive::DecodeError);
}

TEST(KeyedArchive, RefusesStructuralFaults)
{
    using Make = std::function<std::vector<std::uint8_t>()>;
    auto withTop = [](std::function<void(plist_t)> change) {
        plist_t whole = plist_new_dict();
        plist_t objects = plist_new_array();
        plist_array_append_item(objects, plist_new_string("$null"));
        plist_array_append_item(objects, plist_new_string("text"));
        plist_dict_set_item(whole, "$objects", objects);
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(1));
        plist_dict_set_item(whole, "$top", top);
        change(whole);
        return testing::propertyListBytes(whole);
    };
    const struct {
        const char* fault;
        Make make;
    } cases[] = {
        {"top is an array", [] { return testing::propertyListBytes(plist_new_array()); }},
        {"no $objects", [&] { return withTop([](plist_t w) { plist_dict_remove_item(w, "$objects"); }); }},
        {"$objects is text",
         [&] { return withTop([](plist_t w) { plist_dict_set_item(w, "$objects", plist_new_string("x")); }); }},
        {"no $top", [&] { return withTop([](plist_t w) { plist_dict_remove_item(w, "$top"); }); }},
        {"$top is an array",
         [&] { return withTop([](plist_t w) { plist_dict_set_item(w, "$top", plist_new_array()); }); }},
        {"no root",
         [&] { return withTop([](plist_t w) { plist_dict_remove_item(plist_dict_get_item(w, "$top"), "root"); }); }},
        {"root outside the table",
         [&] {
             return withTop([](plist_t w) { plist_dict_set_item(plist_dict_get_item(w, "$top"), "root", plist_new_uid(2)); });
         }},
        {"member outside the table",
         [] {
             KeyedArchiveBuilder builder;
             return builder.archive(builder.object("Thing", {{"far", KeyedArchiveBuilder::reference(99)}}));
         }},
        {"class outside the table",
         [] {
             KeyedArchiveBuilder builder;
             plist_t entry = plist_new_dict();
             plist_dict_set_item(entry, "$class", plist_new_uid(1000));
             return builder.archive(builder.add(entry));
         }},
        {"root refers to itself",
         [] {
             KeyedArchiveBuilder builder;
             plist_t entry = plist_new_dict();
             plist_dict_set_item(entry, "me", plist_new_uid(1));
             return builder.archive(builder.add(entry));
         }},
        {"an array that holds itself",
         [] {
             KeyedArchiveBuilder builder;
             const auto list = builder.array({2});  // entry 1 is the class, entry 2 the array itself
             return builder.archive(list);
         }},
    };
    for (const auto& c : cases)
        EXPECT_THROW((void)KeyedArchive::decode(c.make()), KeyedArchive::DecodeError) << c.fault;
}

TEST(KeyedArchive, BytesThatAreNoPropertyListFailAsSuch)
{
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        {'b', 'p', 'l', 'i', 's', 't', '0', '0'},
        {'<', '?', 'x', 'm', 'l'},
    };
    for (const auto& bytes : inputs)
        EXPECT_THROW((void)KeyedArchive::decode(bytes), KeyedArchive::PropertyListError) << bytes.size();
}

TEST(KeyedArchive, KeysHoldingANulCharacterAreRefused)
{
    // The property-list library would stop the process reading such a key.
    auto withKey = [](bool xml) {
        KeyedArchiveBuilder builder;
        return builder.archive(builder.object("Thing", {{"zz@zz", plist_new_uint(1)}}), xml);
    };
    auto binary = withKey(false);
    const std::string_view marker = "zz@zz";
    const auto at = std::search(binary.begin(), binary.end(), marker.begin(), marker.end());
    ASSERT_NE(at, binary.end());
    at[2] = 0;
    EXPECT_THROW((void)KeyedArchive::decode(binary), KeyedArchive::PropertyListError);

    const auto xmlBytes = withKey(true);
    std::string xml(xmlBytes.begin(), xmlBytes.end());
    for (const char* reference : {"&#0;", "&#x00;"}) {
        std::string damaged = xml;
        damaged.replace(damaged.find("zz@zz") + 2, 1, reference);
        EXPECT_THROW((void)KeyedArchive::decode(std::vector<std::uint8_t>(damaged.begin(), damaged.end())),
                     KeyedArchive::PropertyListError)
            << reference;
    }
    EXPECT_EQ(KeyedArchive::decode(withKey(false)).member("zz@zz").integer(), 1);
}

TEST(KeyedArchive, DamagedArchivesFailCleanly)
{
    // Every cut of a real-shaped archive fails with one of the two errors (a short archive never passes
    // for a whole one), and a flipped byte at every position either decodes or fails the same way; the
    // sanitiser build checks that nothing is read out of bounds.
    const auto whole = sampleArchive(false);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            (void)KeyedArchive::decode(cut);
            ADD_FAILURE() << "an archive cut to " << length << " bytes decoded";
        } catch (const KeyedArchive::DecodeError&) {
        } catch (const KeyedArchive::PropertyListError&) {
        }
    }
    for (std::size_t i = 8; i < whole.size(); ++i) {
        auto damaged = whole;
        damaged[i] ^= 0x5A;
        try {
            (void)KeyedArchive::decode(damaged);
        } catch (const KeyedArchive::DecodeError&) {
        } catch (const KeyedArchive::PropertyListError&) {
        }
    }
}

}  // namespace
}  // namespace rirazovar
