#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shows/photo_model.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t littleEndian32(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

float float32(const Bytes& bytes, std::size_t at)
{
    const std::uint32_t bits = littleEndian32(bytes, at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A "JPEG" of that many bytes: the start of image, then a counting pattern (the model never decodes it).
Bytes jpegOf(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    return bytes;
}

// The two chunks of a model file, checked against its header as they are split.
struct Model {
    Bytes file;
    std::string json;
    Bytes buffer;

    explicit Model(const Bytes& jpeg) : file(ShowData::photoGLB(jpeg))
    {
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "glTF");
        EXPECT_EQ(littleEndian32(file, 4), 2u);
        EXPECT_EQ(littleEndian32(file, 8), file.size()) << "the header's total is the file's size";
        const std::uint32_t jsonLength = littleEndian32(file, 12);
        EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "JSON");
        json.assign(file.begin() + 20, file.begin() + 20 + jsonLength);
        const std::size_t bin = 20 + jsonLength;
        const std::uint32_t binLength = littleEndian32(file, bin);
        EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(bin) + 4, file.begin() + static_cast<std::ptrdiff_t>(bin) + 8),
                  std::string("BIN\0", 4));
        buffer.assign(file.begin() + static_cast<std::ptrdiff_t>(bin) + 8, file.end());
        EXPECT_EQ(buffer.size(), binLength);
        EXPECT_EQ(jsonLength % 4, 0u);
        EXPECT_EQ(binLength % 4, 0u);
    }

    [[nodiscard]] JSON document() const { return JSON::parse(json); }
};

TEST(PhotoModel, LaysOutTheBufferAroundTheJPEG)
{
    const struct {
        std::size_t jpeg;
        std::int64_t box, boxNormals, boxIndices, length;
        std::size_t padding;
    } cases[] = {
        {1000, 1140, 1428, 1716, 1788, 0},
        {1001, 1144, 1432, 1720, 1792, 3},
        {2, 144, 432, 720, 792, 2},
    };
    for (const auto& c : cases) {
        const Bytes jpeg = jpegOf(c.jpeg);
        const Model model(jpeg);
        const JSON document = model.document();
        const auto views = *document["bufferViews"]->asArray();
        ASSERT_EQ(views.size(), 8u);
        const std::int64_t offsets[] = {0, 48, 96, 128, 140, c.box, c.boxNormals, c.boxIndices};
        const std::int64_t lengths[] = {48, 48, 32, 12, static_cast<std::int64_t>(c.jpeg), 288, 288, 72};
        for (std::size_t v = 0; v < 8; ++v) {
            EXPECT_EQ(views[v]["byteOffset"]->asInt(), offsets[v]) << c.jpeg << " view " << v;
            EXPECT_EQ(views[v]["byteLength"]->asInt(), lengths[v]) << c.jpeg << " view " << v;
            EXPECT_EQ(views[v]["buffer"]->asInt(), 0);
        }
        EXPECT_EQ((*document["buffers"])[0]->pythonCompactText(), R"({"byteLength":)" + std::to_string(c.length) + "}");
        EXPECT_EQ(static_cast<std::int64_t>(model.buffer.size()), c.length);
        // The JPEG unchanged at 140, zero bytes up to the box.
        EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), model.buffer.begin() + 140)) << c.jpeg;
        EXPECT_EQ(static_cast<std::size_t>(c.box) - 140 - c.jpeg, c.padding);
        for (std::size_t i = 140 + c.jpeg; i < static_cast<std::size_t>(c.box); ++i)
            EXPECT_EQ(model.buffer[i], 0) << c.jpeg;
    }
}

TEST(PhotoModel, PadsTheJSONChunkWithSpacesAfterTheDocument)
{
    for (std::size_t size = 1000; size < 1004; ++size) {
        const Model model(jpegOf(size));
        const std::size_t end = model.json.rfind('}');
        EXPECT_LT(model.json.size() - end - 1, 4u);
        EXPECT_EQ(model.json.find_first_not_of(' ', end + 1), std::string::npos);
        EXPECT_EQ(model.json.find(' '), model.json.find("local photo billboard") - 1) << "no space but in texts";
    }
}

TEST(PhotoModel, WritesTheNumbersAsTheirTexts)
{
    const Model model(jpegOf(1000));
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"head", R"({"asset":{"version":"2.0","generator":"Vidudu local photo billboard"},"scene":0,"scenes":[{"nodes":[0,1,2,3,4,5,6,7,8,9]}],"nodes":[{"mesh":0},)"},
        {"pontoon", R"({"name":"Timber pontoon","mesh":1,"translation":[0,-0.61,0],"scale":[1.12,0.06,4.2]})"},
        {"hull", R"({"name":"Buoyant hull","mesh":2,"translation":[0,-0.665,0],"scale":[1.06,0.07,3.8]})"},
        {"backing", R"({"name":"Screen backing","mesh":2,"translation":[0,0,-0.1],"scale":[1.025,1.025,0.16]})"},
        {"last frame", R"({"name":"Brass frame","mesh":3,"translation":[0,0.51,0.025],"scale":[1.03,0.012,0.07]}],"buffers")"},
        {"screen views", R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48,"target":34962},{"buffer":0,"byteOffset":48,"byteLength":48,"target":34962},{"buffer":0,"byteOffset":96,"byteLength":32,"target":34962},{"buffer":0,"byteOffset":128,"byteLength":12,"target":34963},{"buffer":0,"byteOffset":140,"byteLength":1000},)"},
        {"accessors", R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-0.5,-0.5,0],"max":[0.5,0.5,0]},{"bufferView":1,"componentType":5126,"count":4,"type":"VEC3"},{"bufferView":2,"componentType":5126,"count":4,"type":"VEC2"},{"bufferView":3,"componentType":5123,"count":6,"type":"SCALAR"},{"bufferView":5,"componentType":5126,"count":24,"type":"VEC3","min":[-0.5,-0.5,-0.5],"max":[0.5,0.5,0.5]},{"bufferView":6,"componentType":5126,"count":24,"type":"VEC3"},{"bufferView":7,"componentType":5123,"count":36,"type":"SCALAR"}],)"},
        {"image and texture", R"("images":[{"bufferView":4,"mimeType":"image/jpeg"}],"textures":[{"source":0}],)"},
        {"materials", R"("materials":[{"doubleSided":true,"emissiveTexture":{"index":0},"emissiveFactor":[1,1,1],"pbrMetallicRoughness":{"baseColorFactor":[0,0,0,1],"metallicFactor":0,"roughnessFactor":1}},{"pbrMetallicRoughness":{"baseColorFactor":[0.43,0.25,0.12,1],"metallicFactor":0.15,"roughnessFactor":0.7}},{"pbrMetallicRoughness":{"baseColorFactor":[0.04,0.09,0.11,1],"metallicFactor":0.15,"roughnessFactor":0.7}},{"pbrMetallicRoughness":{"baseColorFactor":[0.92,0.62,0.26,1],"metallicFactor":0.15,"roughnessFactor":0.7}}],)"},
        {"meshes", R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3,"material":0}]},{"primitives":[{"attributes":{"POSITION":4,"NORMAL":5},"indices":6,"material":1}]},{"primitives":[{"attributes":{"POSITION":4,"NORMAL":5},"indices":6,"material":2}]},{"primitives":[{"attributes":{"POSITION":4,"NORMAL":5},"indices":6,"material":3}]}]})"},
    };
    for (const auto& c : cases)
        EXPECT_NE(model.json.find(c.text), std::string::npos) << c.name << "\n" << model.json;
    EXPECT_TRUE(model.json.starts_with(cases[0].text));
    EXPECT_EQ(model.document()["nodes"]->asArray()->size(), 10u);
    EXPECT_EQ(model.json.find("samplers"), std::string::npos);
}

TEST(PhotoModel, StoresTheGeometryAsFloatsAndShortIndices)
{
    const Model model(jpegOf(1000));
    const Bytes& b = model.buffer;
    const float screen[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(float32(b, 4 * i), screen[i]) << "screen position " << i;
    const float uv[] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(float32(b, 96 + 4 * i), uv[i]) << "texture coordinate " << i;
    EXPECT_EQ(Bytes(b.begin() + 128, b.begin() + 140), (Bytes{0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0}));
    // The box's last face (−Y): its corners, its normal and its indices from 20.
    const float lastFace[] = {-0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f};
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(float32(b, 1140 + 240 + 4 * i), lastFace[i]) << "box position " << i;
        EXPECT_EQ(float32(b, 1428 + 240 + 4 * i), i % 3 == 1 ? -1.0f : 0.0f) << "box normal " << i;
    }
    EXPECT_EQ(Bytes(b.begin() + 1716 + 60, b.begin() + 1788), (Bytes{20, 0, 21, 0, 22, 0, 20, 0, 22, 0, 23, 0}));
}

TEST(PhotoModel, RefusesAnythingButAJPEG)
{
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0xFF}},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"the bytes reversed", {0xD8, 0xFF, 0xE0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::engineErrorOf([&] { (void)ShowData::photoGLB(c.bytes); }), "A JPEG photograph is required.") << c.name;
    EXPECT_EQ(Model(Bytes{0xFF, 0xD8}).buffer.size(), 792u) << "nothing past the two bytes is checked";
}

}  // namespace
}  // namespace rirazovar
