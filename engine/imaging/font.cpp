#include "engine/imaging/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"

namespace rirazovar {

// Each font owns its own library: FreeType libraries are not safe to share between threads that
// open faces, and a font is loaded once per use, never in a hot loop.
struct Font::Shared {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Data data;  // the bytes a face made from memory reads; kept while the face lives

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

FT_Fixed fixed(double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); }

// The axes of a face with their current values; empty when the face has no variations.
struct Variations {
    std::vector<Font::Axis> axes;
    std::vector<FT_Fixed> coordinates;
};

Variations variationsOf(FT_Library library, FT_Face face)
{
    Variations result;
    if (!FT_HAS_MULTIPLE_MASTERS(face))
        return result;
    FT_MM_Var* master = nullptr;
    if (FT_Get_MM_Var(face, &master) != 0 || !master)
        return result;
    for (FT_UInt i = 0; i < master->num_axis; ++i) {
        const auto& axis = master->axis[i];
        result.axes.push_back({static_cast<std::uint32_t>(axis.tag), axis.minimum / 65536.0, axis.def / 65536.0,
                               axis.maximum / 65536.0});
    }
    result.coordinates.resize(master->num_axis);
    if (FT_Get_Var_Design_Coordinates(face, master->num_axis, result.coordinates.data()) != 0)
        for (FT_UInt i = 0; i < master->num_axis; ++i)
            result.coordinates[i] = master->axis[i].def;
    FT_Done_MM_Var(library, master);
    return result;
}

// WOFF and WOFF2 files start with these tags; FreeType unpacks them each time it opens a face.
bool isPacked(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'w' && bytes[1] == 'O' && bytes[2] == 'F' && (bytes[3] == 'F' || bytes[3] == '2');
}

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value);
}

void fontPut32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    put16(out, at, value >> 16);
    put16(out, at + 2, value & 0xFFFF);
}

// The face's tables written out as a plain sfnt file: the header, the table records sorted by tag and
// each table on a four-byte boundary. Empty when a table cannot be read.
std::vector<std::uint8_t> sfntOf(FT_Face face)
{
    FT_ULong count = 0;
    if (FT_Sfnt_Table_Info(face, 0, nullptr, &count) != 0 || count == 0)
        return {};
    struct Table {
        FT_ULong tag = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Table> tables;
    for (FT_UInt index = 0; index < count; ++index) {
        Table table;
        FT_ULong length = 0;
        if (FT_Sfnt_Table_Info(face, index, &table.tag, &length) != 0)
            return {};
        table.bytes.resize(length);
        if (length > 0 && FT_Load_Sfnt_Table(face, table.tag, 0, table.bytes.data(), &length) != 0)
            return {};
        tables.push_back(std::move(table));
    }
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

    const auto tableCount = static_cast<std::uint32_t>(tables.size());
    std::uint32_t power = 1;
    std::uint32_t log2 = 0;
    while (power * 2 <= tableCount) {
        power *= 2;
        ++log2;
    }
    const bool cff = std::any_of(tables.begin(), tables.end(), [](const Table& table) {
        return table.tag == FT_MAKE_TAG('C', 'F', 'F', ' ') || table.tag == FT_MAKE_TAG('C', 'F', 'F', '2');
    });
    std::vector<std::uint8_t> out(12 + 16 * tables.size());
    fontPut32(out, 0, cff ? FT_MAKE_TAG('O', 'T', 'T', 'O') : 0x00010000u);
    put16(out, 4, tableCount);
    put16(out, 6, power * 16);
    put16(out, 8, log2);
    put16(out, 10, tableCount * 16 - power * 16);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        auto& bytes = tables[i].bytes;
        const auto length = static_cast<std::uint32_t>(bytes.size());
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        std::uint32_t checksum = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 4)
            checksum += (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
                        (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
        const std::size_t record = 12 + 16 * i;
        fontPut32(out, record, static_cast<std::uint32_t>(tables[i].tag));
        fontPut32(out, record + 4, checksum);
        fontPut32(out, record + 8, static_cast<std::uint32_t>(out.size()));
        fontPut32(out, record + 12, length);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Sizes the face and sets the variations given; false when FreeType refuses.
bool prepare(FT_Library library, FT_Face face, double size,
             std::span<const Font::Variation> variations)
{
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0)), 72, 72) != 0)
        return false;
    if (variations.empty())
        return true;
    auto current = variationsOf(library, face);
    bool changed = false;
    for (const auto& variation : variations)
        for (std::size_t i = 0; i < current.axes.size(); ++i)
            if (current.axes[i].tag == variation.tag) {
                current.coordinates[i] = fixed(variation.value);
                changed = true;
            }
    // FreeType clamps each coordinate to its axis's range.
    return !changed || FT_Set_Var_Design_Coordinates(face, static_cast<FT_UInt>(current.coordinates.size()),
                                                     current.coordinates.data()) == 0;
}

}  // namespace

Font Font::load(const std::filesystem::path& file, double size, std::span<const Variation> variations)
{
    const auto notFound = [&] { return EngineError(localized("Font not found: ") + file.filename().string()); };
    auto shared = std::make_shared<Shared>();
    if (FT_Init_FreeType(&shared->library) != 0)
        throw notFound();
    if (FT_New_Face(shared->library, file.c_str(), 0, &shared->face) != 0)
        throw notFound();
    if (!prepare(shared->library, shared->face, size, variations))
        throw notFound();
    return Font(std::move(shared), size);
}

Font Font::load(Data data, double size, std::span<const Variation> variations)
{
    const auto notFound = [] { return EngineError(localized("Font not found: ")); };
    if (!data || data->empty())
        throw notFound();
    auto shared = std::make_shared<Shared>();
    shared->data = std::move(data);
    if (FT_Init_FreeType(&shared->library) != 0)
        throw notFound();
    if (FT_New_Memory_Face(shared->library, shared->data->data(), static_cast<FT_Long>(shared->data->size()), 0,
                           &shared->face) != 0)
        throw notFound();
    if (!prepare(shared->library, shared->face, size, variations))
        throw notFound();
    return Font(std::move(shared), size);
}

Font::Data Font::read(const std::filesystem::path& file)
{
    const auto notFound = [&] { return EngineError(localized("Font not found: ") + file.filename().string()); };
    std::vector<std::uint8_t> bytes;
    try {
        bytes = fileContents(file);
    } catch (const std::filesystem::filesystem_error&) {
        throw notFound();
    }
    // Opening a face checks the data; a packed file is written out unpacked from that face.
    Shared check;
    if (FT_Init_FreeType(&check.library) != 0 || bytes.empty() ||
        FT_New_Memory_Face(check.library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &check.face) != 0)
        throw notFound();
    if (!isPacked(bytes))
        return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    auto unpacked = sfntOf(check.face);
    if (unpacked.empty())
        throw notFound();
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(unpacked));
}

FT_FaceRec_* Font::face() const { return shared_->face; }

std::vector<Font::Axis> Font::axes() const { return variationsOf(shared_->library, shared_->face).axes; }

std::vector<double> Font::coordinates() const
{
    std::vector<double> result;
    for (const auto value : variationsOf(shared_->library, shared_->face).coordinates)
        result.push_back(value / 65536.0);
    return result;
}

}  // namespace rirazovar
