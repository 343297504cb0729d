#include "engine/shows/photo_model.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/localization.h"

namespace rirazovar::ShowData {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Vector = std::array<double, 3>;

// glTF's numbers for the component types and buffer targets.
constexpr int floatComponents = 5126;
constexpr int unsignedShortComponents = 5123;
constexpr int vertexTarget = 34962;
constexpr int indexTarget = 34963;

void appendLittleEndian(Bytes& bytes, std::uint32_t value, int size)
{
    for (int index = 0; index < size; ++index)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

// The constants are held in double precision and narrowed as they are written.
void appendFloats(Bytes& bytes, std::span<const double> values)
{
    for (const double value : values) {
        const auto narrowed = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &narrowed, sizeof bits);
        appendLittleEndian(bytes, bits, 4);
    }
}

void padToFour(Bytes& bytes, std::uint8_t fill)
{
    while (bytes.size() % 4 != 0)
        bytes.push_back(fill);
}

// Number texts: shortest round-trip digits, except that a colour component of 1 and a translation of 0
// are written as integers.
JSON real(double value) { return JSON(value); }
JSON colour(double value) { return value == 1.0 ? JSON(1) : JSON(value); }
JSON translation(double value) { return value == 0.0 ? JSON(0) : JSON(value); }

JSON reals(std::span<const double> values, JSON (*written)(double))
{
    JSON::Array elements;
    for (const double value : values)
        elements.push_back(written(value));
    return JSON(std::move(elements));
}

// The buffer and its views, each view starting at a multiple of four bytes.
struct Buffer {
    Bytes bytes;
    JSON::Array views;

    void addView(std::span<const std::uint8_t> data, std::optional<int> target)
    {
        padToFour(bytes, 0);
        JSON view = JSON::object({{"buffer", 0},
                                  {"byteOffset", static_cast<std::uint64_t>(bytes.size())},
                                  {"byteLength", static_cast<std::uint64_t>(data.size())}});
        if (target)
            view.set("target", *target);
        views.push_back(std::move(view));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
};

JSON accessor(int view, int componentType, int count, const char* type)
{
    return JSON::object({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
}

JSON boxMaterial(std::span<const double> baseColour)
{
    return JSON::object({{"pbrMetallicRoughness", JSON::object({{"baseColorFactor", reals(baseColour, colour)},
                                                                {"metallicFactor", real(0.15)},
                                                                {"roughnessFactor", real(0.7)}})}});
}

JSON mesh(JSON attributes, int indices, int material)
{
    return JSON::object({{"primitives", JSON::array({JSON::object(
                                            {{"attributes", std::move(attributes)}, {"indices", indices}, {"material", material}})})}});
}

JSON node(const char* name, int meshIndex, std::initializer_list<double> offset, std::initializer_list<double> scale)
{
    return JSON::object({{"name", name},
                         {"mesh", meshIndex},
                         {"translation", reals({offset.begin(), offset.size()}, translation)},
                         {"scale", reals({scale.begin(), scale.size()}, real)}});
}

// The unit cube centred at the origin, face by face: four corners, four normals and two triangles each.
struct Box {
    Bytes positions, normals, indices;

    Box()
    {
        struct Face {
            Vector normal;
            std::array<Vector, 4> corners;
        };
        const std::array<Face, 6> faces{{
            {{0, 0, 1}, {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}}},
            {{0, 0, -1}, {{{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}}},
            {{1, 0, 0}, {{{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}}},
            {{-1, 0, 0}, {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}}},
            {{0, 1, 0}, {{{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}}},
            {{0, -1, 0}, {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}}},
        }};
        std::uint32_t base = 0;
        for (const Face& face : faces) {
            for (const Vector& corner : face.corners) {
                appendFloats(positions, std::array{corner[0] * 0.5, corner[1] * 0.5, corner[2] * 0.5});
                appendFloats(normals, face.normal);
            }
            for (const std::uint32_t offset : {0u, 1u, 2u, 0u, 2u, 3u})
                appendLittleEndian(indices, base + offset, 2);
            base += 4;
        }
    }
};

void appendChunk(Bytes& file, const Bytes& data, const char (&type)[5])
{
    appendLittleEndian(file, static_cast<std::uint32_t>(data.size()), 4);
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
}

}  // namespace

std::vector<std::uint8_t> photoGLB(std::span<const std::uint8_t> jpeg)
{
    // The container counts in 32 bits; a screen photo is a few hundred kilobytes.
    constexpr std::size_t largestJPEG = std::numeric_limits<std::uint32_t>::max() - (1u << 20);
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg.size() > largestJPEG)
        throw EngineError(localized("A JPEG photograph is required."));

    Buffer buffer;
    Bytes data;
    appendFloats(data, std::array{-0.5, -0.5, 0.0, 0.5, -0.5, 0.0, 0.5, 0.5, 0.0, -0.5, 0.5, 0.0});
    buffer.addView(data, vertexTarget);
    data.clear();
    appendFloats(data, std::array{0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0});
    buffer.addView(data, vertexTarget);
    data.clear();
    appendFloats(data, std::array{0.0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0});
    buffer.addView(data, vertexTarget);
    data.clear();
    for (const std::uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u})
        appendLittleEndian(data, index, 2);
    buffer.addView(data, indexTarget);
    buffer.addView(jpeg, std::nullopt);

    JSON screenAccessor = accessor(0, floatComponents, 4, "VEC3");
    screenAccessor.set("min", JSON::array({real(-0.5), real(-0.5), 0}));
    screenAccessor.set("max", JSON::array({real(0.5), real(0.5), 0}));
    JSON::Array accessors{std::move(screenAccessor), accessor(1, floatComponents, 4, "VEC3"),
                          accessor(2, floatComponents, 4, "VEC2"), accessor(3, unsignedShortComponents, 6, "SCALAR")};
    // The photo shows by its own light on a black base, at full brightness from either side.
    JSON::Array materials{JSON::object(
        {{"doubleSided", true},
         {"emissiveTexture", JSON::object({{"index", 0}})},
         {"emissiveFactor", JSON::array({1, 1, 1})},
         {"pbrMetallicRoughness", JSON::object({{"baseColorFactor", JSON::array({0, 0, 0, 1})},
                                                {"metallicFactor", 0},
                                                {"roughnessFactor", 1}})}})};
    JSON::Array meshes{mesh(JSON::object({{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}), 3, 0)};

    const Box box;
    buffer.addView(box.positions, vertexTarget);
    buffer.addView(box.normals, vertexTarget);
    buffer.addView(box.indices, indexTarget);
    JSON boxAccessor = accessor(5, floatComponents, 24, "VEC3");
    boxAccessor.set("min", reals(std::array{-0.5, -0.5, -0.5}, real));
    boxAccessor.set("max", reals(std::array{0.5, 0.5, 0.5}, real));
    accessors.push_back(std::move(boxAccessor));
    accessors.push_back(accessor(6, floatComponents, 24, "VEC3"));
    accessors.push_back(accessor(7, unsignedShortComponents, 36, "SCALAR"));

    constexpr std::array<std::array<double, 4>, 3> boxColours{{
        {0.43, 0.25, 0.12, 1},  // timber
        {0.04, 0.09, 0.11, 1},  // dark
        {0.92, 0.62, 0.26, 1},  // brass
    }};
    int material = 1;
    for (const auto& baseColour : boxColours) {
        materials.push_back(boxMaterial(baseColour));
        meshes.push_back(mesh(JSON::object({{"POSITION", 4}, {"NORMAL", 5}}), 6, material));
        ++material;
    }

    JSON::Array nodes{JSON::object({{"mesh", 0}}),
                      node("Timber pontoon", 1, {0, -0.61, 0}, {1.12, 0.06, 4.2}),
                      node("Buoyant hull", 2, {0, -0.665, 0}, {1.06, 0.07, 3.8}),
                      node("Screen support", 2, {-0.35, -0.54, 0}, {0.016, 0.14, 0.18}),
                      node("Screen support", 2, {0.35, -0.54, 0}, {0.016, 0.14, 0.18}),
                      node("Screen backing", 2, {0, 0, -0.1}, {1.025, 1.025, 0.16}),
                      node("Brass frame", 3, {-0.51, 0, 0.025}, {0.012, 1.04, 0.07}),
                      node("Brass frame", 3, {0.51, 0, 0.025}, {0.012, 1.04, 0.07}),
                      node("Brass frame", 3, {0, -0.51, 0.025}, {1.03, 0.012, 0.07}),
                      node("Brass frame", 3, {0, 0.51, 0.025}, {1.03, 0.012, 0.07})};
    JSON::Array sceneNodes;
    for (std::size_t index = 0; index < nodes.size(); ++index)
        sceneNodes.push_back(static_cast<std::uint64_t>(index));

    padToFour(buffer.bytes, 0);
    const JSON document = JSON::object({
        {"asset", JSON::object({{"version", "2.0"}, {"generator", "Vidudu local photo billboard"}})},
        {"scene", 0},
        {"scenes", JSON::array({JSON::object({{"nodes", JSON(std::move(sceneNodes))}})})},
        {"nodes", JSON(std::move(nodes))},
        {"buffers", JSON::array({JSON::object({{"byteLength", static_cast<std::uint64_t>(buffer.bytes.size())}})})},
        {"bufferViews", JSON(std::move(buffer.views))},
        {"accessors", JSON(std::move(accessors))},
        {"images", JSON::array({JSON::object({{"bufferView", 4}, {"mimeType", "image/jpeg"}})})},
        {"textures", JSON::array({JSON::object({{"source", 0}})})},
        {"materials", JSON(std::move(materials))},
        {"meshes", JSON(std::move(meshes))},
    });
    const std::string text = document.pythonCompactText();
    Bytes json(text.begin(), text.end());
    padToFour(json, ' ');

    Bytes file;
    file.reserve(28 + json.size() + buffer.bytes.size());
    file.insert(file.end(), {'g', 'l', 'T', 'F'});
    appendLittleEndian(file, 2, 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(28 + json.size() + buffer.bytes.size()), 4);
    appendChunk(file, json, "JSON");
    appendChunk(file, buffer.bytes, "BIN\0");
    return file;
}

}  // namespace rirazovar::ShowData
