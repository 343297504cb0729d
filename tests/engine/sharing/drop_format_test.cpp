#include "engine/sharing/drop_format.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/base64.h"
#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "engine/sharing/link_key.h"
#include "tests/engine/sharing/drop_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = DropFormat::Failure::Kind;
using testing::DropFileRecipe;

Bytes bytesOfHex(std::string_view hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

Bytes Base64Key(const std::string& text)
{
    return Base64::decoded(text).value_or(Bytes());
}

// Standard Base64 of a key of this many bytes.
std::string Base64Text(std::size_t bytes)
{
    return Base64::encoded(Bytes(bytes, 0x07));
}

std::string describe(const DropFormat::Failure& failure)
{
    return std::string(failure.what()) + (failure.kind == Kind::badChunk ? "(" + std::to_string(failure.chunk) + ")" : "");
}

// The failure of a call, described, or "opened".
std::string outcome(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DropFormat::Failure& failure) {
        return describe(failure);
    }
    return "opened";
}

// The files of the independent writer beside the tests: their headers and contents as it recorded them.
TEST(DropFormatGolden, OpensTheIndependentWritersFilesByteForByte)
{
    const JSON expected = JSON::parseFile(testing::sourceData("engine/sharing/data/golden/expected.json"));
    const auto key = LinkKey::fromRaw(bytesOfHex(*expected["link_private_key"]->asString()));
    ASSERT_TRUE(key);
    EXPECT_EQ(DropFormat::base64url(key->publicKeyX963()), *expected["link_public_key"]->asString());
    const auto dropID = DropFormat::idBytes(*expected["drop_id"]->asString());
    ASSERT_TRUE(dropID);
    testing::TemporaryFolder folder;

    const JSON files = *expected["files"];
    ASSERT_EQ(files.asArray()->size(), 4u);
    for (const JSON& file : *files.asArray()) {
        const std::string name = *file["file"]->asString();
        const auto path = testing::sourceData("engine/sharing/data/golden/" + name);
        const Bytes bytes = fileContents(path);
        const auto fileID = DropFormat::idBytes(*file["file_id"]->asString());
        ASSERT_TRUE(fileID) << name;
        const JSON record = *file["header"];
        DropFormat::Header header;
        header.name = *record["name"]->asString();
        header.type = *record["type"]->asString();
        header.size = *record["size"]->asInt();
        header.modified = *record["modified"]->asInt();
        header.sender = record["sender"]->asString();
        header.message = record["message"]->asString();
        header.contentKey = Base64Key(*record["content_key"]->asString());
        header.chunkSize = *record["chunk_size"]->asInt();

        EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), *file["length"]->asInt()) << name;
        const auto decrypted = DropFormat::decrypt(bytes, *dropID, *fileID, *key);
        EXPECT_EQ(decrypted.header, header) << name;
        EXPECT_EQ(static_cast<std::int64_t>(decrypted.content.size()), *file["content_length"]->asInt()) << name;
        EXPECT_EQ(sha256Hex(decrypted.content), *file["content_sha256"]->asString()) << name;

        const auto prefix = std::span(bytes).first(std::min<std::size_t>(bytes.size(), 65536));
        const auto opened = DropFormat::header(prefix, *dropID, *fileID, *key);
        EXPECT_EQ(opened.header, header) << name;
        EXPECT_EQ(opened.prefixLength, *file["prefix_length"]->asInt()) << name;
        EXPECT_EQ(DropFormat::fileLength(opened), static_cast<std::int64_t>(bytes.size())) << name;

        const auto plain = folder / (name + ".plain");
        EXPECT_EQ(DropFormat::decryptFile(path, plain, *dropID, *fileID, *key), header) << name;
        EXPECT_EQ(sha256Hex(fileContents(plain)), *file["content_sha256"]->asString()) << name;
    }
}

// A damaged file gives the same failure whether it is opened in memory or streamed from disk.
TEST(DropFormat, TellsEveryDamageApart)
{
    const testing::DropLinkFixture link;
    const auto fileID = testing::randomId();
    const auto otherLink = LinkKey::generate();
    const auto otherID = testing::randomId();
    const auto differentKey = [](DropFileRecipe& recipe) {
        // A key whose standard Base64 holds "+" and "/", which the URL alphabet writes otherwise.
        recipe.contentKey.emplace();
        recipe.contentKey->fill(0xFB);
        (*recipe.contentKey)[1] = 0xFF;
    };
    const auto record = [](std::function<void(JSON&)> edit) {
        return [edit](DropFileRecipe& recipe) { recipe.editRecord = edit; };
    };
    enum class Opener { right, otherDrop, otherFile, otherKey };
    const struct {
        const char* name;
        std::function<void(DropFileRecipe&)> recipe;
        std::int64_t size;
        std::function<void(Bytes&)> damage;
        Opener opener;
        const char* failure;
    } cases[] = {
        {"too short", {}, 40, [](Bytes& file) { file.resize(5); }, Opener::right, "notADropFile"},
        {"the magic and three bytes", {}, 40, [](Bytes& file) { file.resize(9); }, Opener::right, "notADropFile"},
        {"another magic", {}, 40, [](Bytes& file) { file[5] = '2'; }, Opener::right, "notADropFile"},
        {"L of 92", [](DropFileRecipe& r) { r.headerLength = 92; }, 40, {}, Opener::right, "badHeader"},
        {"L of 93, nothing encrypted", [](DropFileRecipe& r) { r.recordText = ""; }, 40, {}, Opener::right, "badHeader"},
        {"L beyond the file", [](DropFileRecipe& r) { r.headerLength = 1000000; }, 40, {}, Opener::right, "badHeader"},
        {"header cut off", {}, 0, [](Bytes& file) { file.resize(100); }, Opener::right, "badHeader"},
        {"record not JSON", [](DropFileRecipe& r) { r.recordText = "{\"name\": "; }, 40, {}, Opener::right, "badHeader"},
        {"record an array", [](DropFileRecipe& r) { r.recordText = "[]"; }, 40, {}, Opener::right, "badHeader"},
        {"name missing", record([](JSON& j) { j.remove("name"); }), 40, {}, Opener::right, "badHeader"},
        {"name a number", record([](JSON& j) { j.set("name", 5); }), 40, {}, Opener::right, "badHeader"},
        {"size missing", record([](JSON& j) { j.remove("size"); }), 40, {}, Opener::right, "badHeader"},
        {"size a string", record([](JSON& j) { j.set("size", "40"); }), 40, {}, Opener::right, "badHeader"},
        {"size -1", record([](JSON& j) { j.set("size", -1); }), 40, {}, Opener::right, "badHeader"},
        {"size 2147483649", record([](JSON& j) { j.set("size", 2147483649); }), 40, {}, Opener::right, "badHeader"},
        {"size 40.5", record([](JSON& j) { j.set("size", 40.5); }), 40, {}, Opener::right, "badHeader"},
        {"content key missing", record([](JSON& j) { j.remove("content_key"); }), 40, {}, Opener::right, "badHeader"},
        {"content key in base64url",
         [&](DropFileRecipe& r) {
             differentKey(r);
             r.editRecord = [](JSON& j) {
                 std::string text = *j["content_key"]->asString();
                 std::replace(text.begin(), text.end(), '+', '-');
                 std::replace(text.begin(), text.end(), '/', '_');
                 j.set("content_key", text);
             };
         },
         40, {}, Opener::right, "badHeader"},
        {"content key of 31 bytes", record([](JSON& j) { j.set("content_key", Base64Text(31)); }), 40, {}, Opener::right,
         "badHeader"},
        {"content key of 33 bytes", record([](JSON& j) { j.set("content_key", Base64Text(33)); }), 40, {}, Opener::right,
         "badHeader"},
        {"content key with a line break", record([](JSON& j) { j.set("content_key", *j["content_key"]->asString() + "\n"); }),
         40, {}, Opener::right, "badHeader"},
        {"chunk size missing", record([](JSON& j) { j.remove("chunk_size"); }), 40, {}, Opener::right, "badHeader"},
        {"chunk size 15", record([](JSON& j) { j.set("chunk_size", 15); }), 40, {}, Opener::right, "badHeader"},
        {"chunk size 16777217", record([](JSON& j) { j.set("chunk_size", 16777217); }), 40, {}, Opener::right,
         "badHeader"},
        {"header byte altered", {}, 40, [](Bytes& file) { file[10 + 65 + 12 + 3] ^= 0x10; }, Opener::right, "badHeader"},
        {"L altered", {}, 40, [](Bytes& file) { file[9] ^= 0x01; }, Opener::right, "badHeader"},
        {"writer's key off the curve", {}, 40, [](Bytes& file) { file[10 + 40] ^= 0x01; }, Opener::right, "badHeader"},
        {"writer's key compressed", {}, 40, [](Bytes& file) { file[10] = 0x02; }, Opener::right, "badHeader"},
        {"another drop id", {}, 40, {}, Opener::otherDrop, "badHeader"},
        {"another file id", {}, 40, {}, Opener::otherFile, "badHeader"},
        {"another private key", {}, 40, {}, Opener::otherKey, "badHeader"},
        {"chunk 0 altered", [](DropFileRecipe& r) { r.alteredChunk = 0; }, 100, {}, Opener::right, "badChunk(0)"},
        {"chunk 1 altered", [](DropFileRecipe& r) { r.alteredChunk = 1; }, 100, {}, Opener::right, "badChunk(1)"},
        {"chunk 2 altered", [](DropFileRecipe& r) { r.alteredChunk = 2; }, 100, {}, Opener::right, "badChunk(2)"},
        {"chunk 3 altered", [](DropFileRecipe& r) { r.alteredChunk = 3; }, 100, {}, Opener::right, "badChunk(3)"},
        {"chunk 4 altered", [](DropFileRecipe& r) { r.alteredChunk = 4; }, 100, {}, Opener::right, "badChunk(4)"},
        {"chunk 5 altered", [](DropFileRecipe& r) { r.alteredChunk = 5; }, 100, {}, Opener::right, "badChunk(5)"},
        {"short last chunk altered", [](DropFileRecipe& r) { r.alteredChunk = 6; }, 100, {}, Opener::right,
         "badChunk(6)"},
        {"tag of chunk 2 altered",
         [](DropFileRecipe& r) {
             r.alteredChunk = 2;
             r.alterTag = true;
         },
         100, {}, Opener::right, "badChunk(2)"},
        {"tag of an empty content altered", [](DropFileRecipe& r) { r.alteredChunk = 0; }, 0, {}, Opener::right,
         "badChunk(0)"},
        {"chunks 1 and 3 swapped", [](DropFileRecipe& r) { r.swappedChunks = {{1, 3}}; }, 100, {}, Opener::right,
         "badChunk(1)"},
        {"cut in chunks of another size", [](DropFileRecipe& r) { r.writtenChunkSize = 20; }, 32, {}, Opener::right,
         "badChunk(0)"},
        {"fewer chunks than the record says", [](DropFileRecipe& r) { r.writtenChunkSize = 32; }, 100, {}, Opener::right,
         "sizeMismatch"},
        {"one byte appended", [](DropFileRecipe& r) { r.appendedBytes = 1; }, 100, {}, Opener::right, "sizeMismatch"},
        {"last byte missing", {}, 100, [](Bytes& file) { file.pop_back(); }, Opener::right, "sizeMismatch"},
        {"size says one byte more", record([](JSON& j) { j.set("size", 101); }), 100, {}, Opener::right, "sizeMismatch"},
    };
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        DropFileRecipe recipe = link.recipe(fileID);
        if (c.recipe)
            c.recipe(recipe);
        Bytes file = testing::dropFile(recipe, testing::patternContent(c.size));
        if (c.damage)
            c.damage(file);
        const auto dropID = c.opener == Opener::otherDrop ? otherID : link.dropID;
        const auto openedFile = c.opener == Opener::otherFile ? otherID : fileID;
        const LinkKey& key = c.opener == Opener::otherKey ? otherLink : link.key;

        EXPECT_EQ(outcome([&] { static_cast<void>(DropFormat::decrypt(file, dropID, openedFile, key)); }), c.failure)
            << c.name;
        writeBytes(folder / "source", file);
        EXPECT_EQ(outcome([&] {
                      static_cast<void>(DropFormat::decryptFile(folder / "source", folder / "plain.jpg", dropID,
                                                                openedFile, key));
                  }),
                  c.failure)
            << c.name << " (from disk)";
        EXPECT_EQ(testing::folderEntries(folder.path()), std::vector<std::string>{"source"}) << c.name;
    }
}

// The sizes at the edges of the chunking, and the record's optional members read with their defaults.
TEST(DropFormat, OpensTheEdgesOfTheFormat)
{
    const testing::DropLinkFixture link;
    const auto fileID = testing::randomId();
    const struct {
        const char* name;
        std::int64_t size;
        std::int64_t chunkSize;
        std::function<void(JSON&)> edit;
        std::int64_t chunks;
        std::string type;
        std::int64_t modified;
        std::optional<std::string> sender;
        std::optional<std::string> message;
    } cases[] = {
        {"empty: one chunk that is only its tag", 0, 16, {}, 1, "image/heic", 1714566605250, "Anna", std::nullopt},
        {"exactly one chunk", 16, 16, {}, 1, "image/heic", 1714566605250, "Anna", std::nullopt},
        {"one byte more: a second chunk", 17, 16, {}, 2, "image/heic", 1714566605250, "Anna", std::nullopt},
        {"the largest chunk size", 100, 16777216, {}, 1, "image/heic", 1714566605250, "Anna", std::nullopt},
        {"optional members of other types",
         40,
         16,
         [](JSON& j) {
             j.set("modified", "1714566605250");
             j.set("sender", 12);
             j.set("message", JSON());
             j.remove("type");
         },
         3,
         "",
         0,
         std::nullopt,
         std::nullopt},
        {"the last of a repeated member counts, a whole float is an integer",
         40,
         16,
         [](JSON& j) {
             JSON repeated = JSON(JSON::Object{{"message", "first"}});
             for (const auto& [key, value] : *j.asObject())
                 repeated = repeated.merging(JSON::object({{key, value}}));
             JSON::Object members(repeated.asObject()->begin(), repeated.asObject()->end());
             members.emplace_back("message", "last");
             members.emplace_back("modified", 1000.0);
             j = JSON(std::move(members));
         },
         3,
         "image/heic",
         1000,
         "Anna",
         "last"},
    };
    for (const auto& c : cases) {
        DropFileRecipe recipe = link.recipe(fileID, c.chunkSize);
        recipe.editRecord = c.edit;
        const Bytes content = testing::patternContent(c.size);
        const Bytes file = testing::dropFile(recipe, content);
        const auto opened = DropFormat::header(file, link.dropID, fileID, link.key);
        EXPECT_EQ(static_cast<std::int64_t>(file.size()), opened.prefixLength + c.size + 16 * c.chunks) << c.name;
        const auto decrypted = DropFormat::decrypt(file, link.dropID, fileID, link.key);
        EXPECT_EQ(decrypted.content, content) << c.name;
        EXPECT_EQ(decrypted.header.size, c.size) << c.name;
        EXPECT_EQ(decrypted.header.chunkSize, c.chunkSize) << c.name;
        EXPECT_EQ(decrypted.header.name, "IMG_0001.HEIC") << c.name;
        EXPECT_EQ(decrypted.header.type, c.type) << c.name;
        EXPECT_EQ(decrypted.header.modified, c.modified) << c.name;
        EXPECT_EQ(decrypted.header.sender, c.sender) << c.name;
        EXPECT_EQ(decrypted.header.message, c.message) << c.name;
    }

    // The largest size a header may declare opens: the header alone is read.
    DropFileRecipe largest = link.recipe(fileID);
    largest.editRecord = [](JSON& j) { j.set("size", 2147483648); };
    const Bytes file = testing::dropFile(largest, testing::patternContent(20));
    EXPECT_EQ(DropFormat::header(file, link.dropID, fileID, link.key).header.size, 2147483648);
    EXPECT_EQ(outcome([&] { static_cast<void>(DropFormat::decrypt(file, link.dropID, fileID, link.key)); }),
              "sizeMismatch");
}

TEST(DropFormat, ReadsTheHeaderFromTheFirst64KiB)
{
    const testing::DropLinkFixture link;
    const auto fileID = testing::randomId();
    const Bytes file = testing::dropFile(link.recipe(fileID, 65536), testing::patternContent(200000));
    const auto whole = DropFormat::header(file, link.dropID, fileID, link.key);
    const auto prefix = DropFormat::header(std::span(file).first(65536), link.dropID, fileID, link.key);
    EXPECT_EQ(prefix.header, whole.header);
    EXPECT_EQ(prefix.prefixLength, whole.prefixLength);
    // The header block needs only its own bytes.
    EXPECT_EQ(DropFormat::header(std::span(file).first(static_cast<std::size_t>(whole.prefixLength)), link.dropID,
                                 fileID, link.key)
                  .header,
              whole.header);
    EXPECT_EQ(outcome([&] {
                  static_cast<void>(DropFormat::header(std::span(file).first(static_cast<std::size_t>(whole.prefixLength) - 1),
                                                       link.dropID, fileID, link.key));
              }),
              "badHeader");

    // A header that runs past the first 64 KiB opens in memory, but not from disk, where only those are read.
    DropFileRecipe longHeader = link.recipe(fileID);
    longHeader.message = std::string(70000, 'x');
    const Bytes longFile = testing::dropFile(longHeader, testing::patternContent(10));
    EXPECT_EQ(DropFormat::decrypt(longFile, link.dropID, fileID, link.key).header.message, longHeader.message);
    testing::TemporaryFolder folder;
    writeBytes(folder / "source", longFile);
    EXPECT_EQ(outcome([&] {
                  static_cast<void>(
                      DropFormat::decryptFile(folder / "source", folder / "plain", link.dropID, fileID, link.key));
              }),
              "badHeader");
}

// The destination comes into being only whole: a failure leaves it as it was, and no partial file.
TEST(DropFormat, DecryptFileReplacesTheDestinationOnlyWhenWhole)
{
    const testing::DropLinkFixture link;
    const auto fileID = testing::randomId();
    testing::TemporaryFolder folder;
    const auto destination = folder / "IMG 1.HEIC";
    writeBytes(destination, Bytes{'o', 'l', 'd'});
    // A partial file left by an earlier attempt, and a link planted in its place to a file elsewhere.
    writeBytes(folder / "elsewhere", Bytes{'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink(folder / "elsewhere", folder / ".IMG 1.HEIC.partial");

    DropFileRecipe damaged = link.recipe(fileID);
    damaged.alteredChunk = 3;
    writeBytes(folder / "damaged", testing::dropFile(damaged, testing::patternContent(100)));
    EXPECT_EQ(outcome([&] {
                  static_cast<void>(DropFormat::decryptFile(folder / "damaged", destination, link.dropID, fileID, link.key));
              }),
              "badChunk(3)");
    EXPECT_EQ(fileContents(destination), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(testing::folderEntries(folder.path()), (std::vector<std::string>{"IMG 1.HEIC", "damaged", "elsewhere"}));

    std::filesystem::create_symlink(folder / "elsewhere", folder / ".IMG 1.HEIC.partial");
    writeBytes(folder / "good", testing::dropFile(link.recipe(fileID), testing::patternContent(100)));
    const auto header = DropFormat::decryptFile(folder / "good", destination, link.dropID, fileID, link.key);
    EXPECT_EQ(header.size, 100);
    EXPECT_EQ(fileContents(destination), testing::patternContent(100));
    EXPECT_EQ(fileContents(folder / "elsewhere"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(std::filesystem::exists(folder / "good")) << "the source stays";
    struct stat status {};
    ASSERT_EQ(::stat(destination.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(testing::folderEntries(folder.path()),
              (std::vector<std::string>{"IMG 1.HEIC", "damaged", "elsewhere", "good"}));

    // A source that cannot be read is the file system's error.
    EXPECT_THROW(static_cast<void>(DropFormat::decryptFile(folder / "missing", destination, link.dropID, fileID, link.key)),
                 std::filesystem::filesystem_error);
}

TEST(DropFormat, ReadsIdsAndBase64url)
{
    Bytes sixteen(16);
    for (std::size_t i = 0; i < sixteen.size(); ++i)
        sixteen[i] = static_cast<std::uint8_t>(0xF0 + i);  // its Base64 holds "+" and "/"
    const std::string id = DropFormat::base64url(sixteen);
    EXPECT_EQ(id, "8PHy8_T19vf4-fr7_P3-_w");
    std::string standard = id;
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {id, true},
        {id + "==", true},
        {standard, true},
        {standard + "==", true},
        {DropFormat::base64url(Bytes(15, 1)), false},
        {DropFormat::base64url(Bytes(17, 1)), false},
        {id + "=", true},  // padded on to a multiple of four like any other text
        {id.substr(0, 21), false},
        {id.substr(0, 10) + "." + id.substr(11), false},
        {id.substr(0, 10) + " " + id.substr(11), false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto bytes = DropFormat::idBytes(c.text);
        EXPECT_EQ(bytes.has_value(), c.accepted) << c.text;
        if (bytes && c.accepted) {
            EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), sixteen.begin())) << c.text;
        }
    }
    EXPECT_EQ(DropFormat::base64url(Bytes(65, 0xFF)).size(), 87u);
    EXPECT_EQ(DropFormat::base64url(Bytes(65, 0xFF)).find_first_of("=+/"), std::string::npos);
    EXPECT_EQ(DropFormat::base64urlDecode(DropFormat::base64url(Bytes(65, 0xFB))), Bytes(65, 0xFB));
    EXPECT_EQ(DropFormat::base64urlDecode(""), Bytes());
    EXPECT_FALSE(DropFormat::base64urlDecode("a"));
}

TEST(LinkKey, TakesOnlyScalarsOfTheGroup)
{
    const auto scalar = [](std::string_view hex) { return bytesOfHex(hex); };
    const struct {
        const char* name;
        Bytes raw;
        bool accepted;
    } cases[] = {
        {"zero", Bytes(32, 0), false},
        {"one", scalar("0000000000000000000000000000000000000000000000000000000000000001"), true},
        {"n - 1", scalar("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632550"), true},
        {"n", scalar("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551"), false},
        {"above n", Bytes(32, 0xFF), false},
        {"31 bytes", Bytes(31, 0x11), false},
        {"33 bytes", Bytes(33, 0x11), false},
    };
    for (const auto& c : cases) {
        const auto key = LinkKey::fromRaw(c.raw);
        EXPECT_EQ(key.has_value(), c.accepted) << c.name;
        if (key) {
            EXPECT_EQ(key->raw(), c.raw) << c.name;
        }
    }
    // 1 × G is the group's generator.
    EXPECT_EQ(DropFormat::base64url(LinkKey::fromRaw(cases[1].raw)->publicKeyX963()),
              DropFormat::base64url(bytesOfHex("046B17D1F2E12C4247F8BCE6E563A440F277037D812DEB33A0F4A13945D898C296"
                                               "4FE342E2FE1A7F9B8EE7EB4A7C0F9E162BCE33576B315ECECBB6406837BF51F5")));
}

TEST(LinkKey, AgreesOnOneSecretWithItsPeer)
{
    const LinkKey link = LinkKey::generate();
    const LinkKey writer = LinkKey::generate();
    EXPECT_NE(link.raw(), writer.raw());
    const auto restored = LinkKey::fromRaw(link.raw());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->publicKeyX963(), link.publicKeyX963());
    const auto secret = link.sharedSecret(writer.publicKeyX963());
    ASSERT_TRUE(secret);
    EXPECT_EQ(writer.sharedSecret(link.publicKeyX963()), secret);
    EXPECT_EQ(restored->sharedSecret(writer.publicKeyX963()), secret);

    Bytes offCurve = writer.publicKeyX963();
    offCurve[64] ^= 0x01;
    Bytes compressed = writer.publicKeyX963();
    compressed[0] = 0x02;
    for (const Bytes& peer : {offCurve, compressed, Bytes(65, 0), Bytes(64, 4)})
        EXPECT_FALSE(link.sharedSecret(peer));
}

}  // namespace
}  // namespace rirazovar
