#include "engine/imaging/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/engine_error.h"
#include "engine/imaging/glyph_outline.h"
#include "tests/support/assets.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

std::filesystem::path fontFile(const char* name) { return testing::assetsFolder() / "fonts" / name; }

constexpr Font::Variation boldAndSmall[] = {{Font::tag("wght"), 700}, {Font::tag("opsz"), 12}};

// The outline of one glyph, for comparing two faces.
OutlinePath outlineOf(const Font& font, char32_t character)
{
    OutlinePath path;
    appendGlyphOutline(path, font, FT_Get_Char_Index(font.face(), character), 0, 0);
    return path;
}

TEST(FontData, MakesTheSameFaceAsTheFile)
{
    for (const char* name : {"Fraunces-Latin.woff2", "Fraunces-Italic-Latin.woff2", "ArchivoBlack-Regular.ttf"}) {
        const auto data = Font::read(fontFile(name));
        const auto fromFile = Font::load(fontFile(name), 40, boldAndSmall);
        const auto fromData = Font::load(data, 40, boldAndSmall);
        EXPECT_EQ(fromData.face()->num_glyphs, fromFile.face()->num_glyphs) << name;
        EXPECT_EQ(fromData.face()->units_per_EM, fromFile.face()->units_per_EM) << name;
        EXPECT_EQ(fromData.coordinates(), fromFile.coordinates()) << name;
        for (const char32_t character : {U'g', U'R', U'&', U'é'})
            EXPECT_EQ(outlineOf(fromData, character).elements().size(), outlineOf(fromFile, character).elements().size())
                << name << ": glyph of U+" << std::hex << static_cast<std::uint32_t>(character);
        // Equal outlines, point for point, at the chosen weight.
        const auto a = outlineOf(fromData, U'g'), b = outlineOf(fromFile, U'g');
        EXPECT_TRUE(std::equal(a.elements().begin(), a.elements().end(), b.elements().begin(), b.elements().end())) << name;
    }
}

TEST(FontData, UnpacksWebFontsOnceAndKeepsOtherFilesAsTheyAre)
{
    const auto woff2 = Font::read(fontFile("Fraunces-Latin.woff2"));
    ASSERT_GE(woff2->size(), 12u);
    // A plain TrueType file: version 1.0, then its table count.
    EXPECT_EQ((*woff2)[0], 0);
    EXPECT_EQ((*woff2)[1], 1);
    EXPECT_GT(woff2->size(), std::filesystem::file_size(fontFile("Fraunces-Latin.woff2")));

    const auto ttf = Font::read(fontFile("ArchivoBlack-Regular.ttf"));
    EXPECT_EQ(ttf->size(), std::filesystem::file_size(fontFile("ArchivoBlack-Regular.ttf")));
}

TEST(FontData, RefusesWhatHoldsNoFace)
{
    testing::TemporaryFolder folder;
    const auto notAFont = folder.path() / "notes.woff2";
    std::ofstream(notAFont) << "wOF2 but nothing after it";
    for (const auto& file : {notAFont, folder.path() / "missing.ttf"}) {
        try {
            (void)Font::read(file);
            ADD_FAILURE() << file << " was read";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.message, "Font not found: " + file.filename().string());
        }
    }
    EXPECT_THROW((void)Font::load(Font::Data{}, 12), EngineError);
}

TEST(GlyphOutline, PlacesTheGlyphAtItsOriginWithYDown)
{
    const auto font = Font::load(fontFile("ArchivoBlack-Regular.ttf"), 100);
    OutlinePath path;
    appendGlyphOutline(path, font, FT_Get_Char_Index(font.face(), U'H'), 30, 200);
    const auto box = path.bounds();
    ASSERT_TRUE(box);
    // A capital stands on the baseline and rises above it, to the right of the origin.
    EXPECT_NEAR(box->bottom, 200, 0.5);
    EXPECT_LT(box->top, 200 - 60);
    EXPECT_GE(box->left, 30);
    EXPECT_EQ(path.elements().back().verb, OutlinePath::Verb::close);

    OutlinePath space;
    appendGlyphOutline(space, font, FT_Get_Char_Index(font.face(), U' '), 0, 0);
    EXPECT_TRUE(space.elements().empty());
}

}  // namespace
}  // namespace rirazovar
