#include "app/look/studio_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QScreen>
#include <algorithm>
#include <atomic>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "app/base/app_folders.h"
#include "app/look/painter_paths.h"
#include "engine/composition/shaped_line.h"
#include "engine/core/engine_error.h"
#include "engine/imaging/glyph_outline.h"

namespace rirazovar {

namespace {

std::atomic<std::int64_t> facesMadeCount{0};
std::atomic<std::int64_t> filesReadCount{0};

std::optional<Font::Data> readFontData(const std::filesystem::path& file)
{
    ++filesReadCount;
    try {
        return Font::read(file);
    } catch (const EngineError&) {
        return std::nullopt;
    }
}

double defaultDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

StudioFont::Outline desktopOutline(QFont font, QStringView text, double tracking)
{
    StudioFont::Outline result;
    result.path.setFillRule(Qt::WindingFill);
    if (text.isEmpty())
        return result;
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    const QString string = text.toString();
    result.path.addText(0, 0, font, string);
    result.path.setFillRule(Qt::WindingFill);
    // Qt spaces after the last character too; the studio's tracking stops before it.
    result.advance = QFontMetricsF(font).horizontalAdvance(string) - tracking;
    return result;
}

StudioFont::Outline shapedOutline(const Font& face, QStringView text, double tracking)
{
    StudioFont::Outline result;
    result.path.setFillRule(Qt::WindingFill);
    const QByteArray utf8 = text.toUtf8();
    const ShapedLine line(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), face, tracking);
    OutlinePath glyphs;
    for (std::size_t i = 0; i < line.glyphs.size(); ++i)
        appendGlyphOutline(glyphs, face, line.glyphs[i], line.positions[i].x, -line.positions[i].y);
    appendOutline(result.path, glyphs);
    result.advance = line.width;
    return result;
}

std::filesystem::path appFontsFolder() { return appResourcesFolder() / "assets" / "fonts"; }

void registerAppFonts()
{
    for (const char* name : {"ArchivoBlack-Regular.ttf", "PlayfairDisplay-Italic-Variable.ttf", "Fraunces-Latin.woff2",
                             "Fraunces-Italic-Latin.woff2"}) {
        // A font that is not registered leaves the views that name it with the desktop's substitute.
        (void)QFontDatabase::addApplicationFont(QString::fromStdString((appFontsFolder() / name).string()));
    }
}

QFont archivoBlackFont(double size) { return PlatformText::sized(QFont(QStringLiteral("Archivo Black")), size); }

QFont playfairDisplayItalicFont(double size)
{
    QFont font(QStringLiteral("Playfair Display"));
    font.setItalic(true);
    return PlatformText::sized(font, size);
}

FrauncesFaces::FrauncesFaces(const std::filesystem::path& folder)
    : upright_(readFontData(folder / "Fraunces-Latin.woff2")), italic_(readFontData(folder / "Fraunces-Italic-Latin.woff2"))
{
}

const FrauncesFaces& FrauncesFaces::shared()
{
    static const FrauncesFaces faces(appFontsFolder());
    return faces;
}

StudioFont StudioFont::fraunces(double size, double weight, bool italic)
{
    return FrauncesFaces::shared().font(size, weight, italic);
}

StudioFont FrauncesFaces::font(double size, double weight, bool italic) const
{
    StudioFont font;
    font.size_ = size;
    QFont serif;
    serif.setFamilies({QStringLiteral("serif")});
    serif.setStyleHint(QFont::Serif);
    serif.setWeight(QFont::DemiBold);
    serif.setItalic(italic);
    font.fallback_ = PlatformText::sized(serif, size);

    const auto& data = italic ? italic_ : upright_;
    if (data) {
        std::vector<Font::Variation> variations{{Font::tag("wght"), weight}};
        // The italic face gets no optical size.
        if (!italic)
            variations.push_back({Font::tag("opsz"), std::clamp(size, 9.0, 144.0)});
        try {
            font.face_ = Font::load(*data, size, variations);
            ++facesMadeCount;
        } catch (const EngineError&) {
            font.face_.reset();
        }
    }
    if (font.face_) {
        const FT_Face face = font.face_->face();
        const double scale = size / face->units_per_EM;
        font.ascent_ = face->ascender * scale;
        font.descent_ = -face->descender * scale;
        font.leading_ = std::max(0.0, (face->height - face->ascender + face->descender) * scale);
    } else {
        const QFontMetricsF metrics(font.fallback_);
        font.ascent_ = metrics.ascent();
        font.descent_ = metrics.descent();
        font.leading_ = metrics.leading();
    }
    return font;
}

StudioFont StudioFont::system(const QFont& qfont)
{
    StudioFont font;
    font.fallback_ = qfont;
    font.size_ = PlatformText::pixels(qfont);
    const QFontMetricsF metrics(qfont);
    font.ascent_ = metrics.ascent();
    font.descent_ = metrics.descent();
    font.leading_ = metrics.leading();
    return font;
}

const StudioFont& StudioFont::studioSmallTitle()
{
    static const StudioFont font = fraunces(15, 600, false);
    return font;
}

const StudioFont& StudioFont::studioTitle()
{
    static const StudioFont font = fraunces(22, 600, false);
    return font;
}

const StudioFont& StudioFont::studioLargeTitle()
{
    static const StudioFont font = fraunces(28, 600, false);
    return font;
}

std::int64_t StudioFont::facesMade() { return facesMadeCount; }
std::int64_t StudioFont::filesRead() { return filesReadCount; }

StudioFont::Outline StudioFont::outline(QStringView text, double tracking) const
{
    if (!face_)
        return desktopOutline(fallback_, text, tracking);
    // Characters the face lacks (Fraunces holds the Latin letters) come from the desktop's serif, in
    // runs between those it has.
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    const FT_Face face = face_->face();
    const auto hasGlyph = [face](char32_t scalar) { return FT_Get_Char_Index(face, scalar) != 0; };
    const QList<uint> scalars = composed.toUcs4();
    Outline result;
    result.path.setFillRule(Qt::WindingFill);
    qsizetype start = 0;
    while (start < scalars.size()) {
        const bool covered = hasGlyph(scalars[start]);
        qsizetype end = start + 1;
        while (end < scalars.size() && hasGlyph(scalars[end]) == covered)
            ++end;
        const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData() + start), end - start);
        if (start > 0)
            result.advance += tracking;
        const Outline part = covered ? shapedOutline(*face_, piece, tracking) : desktopOutline(fallback_, piece, tracking);
        result.path.addPath(part.path.translated(result.advance, 0));
        result.advance += part.advance;
        start = end;
    }
    return result;
}

namespace PlatformText {

double pixels(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * defaultDpi() / 72.0;
}

QFont sized(QFont font, double pixels)
{
    font.setPointSizeF(pixels * 72.0 / defaultDpi());
    return font;
}

namespace {

constexpr double bodyPoints = 13;
constexpr Style styles[] = {
    {Kind::body, "body", 13, QFont::Normal},
    {Kind::headline, "headline", 13, QFont::Bold},
    {Kind::subheadline, "subheadline", 11, QFont::Normal},
    {Kind::callout, "callout", 12, QFont::Normal},
    {Kind::caption, "caption", 10, QFont::Normal},
    {Kind::caption2, "caption2", 10, QFont::Normal},
    {Kind::title3, "title3", 15, QFont::Normal},
};

}  // namespace

std::span<const Style> table() { return styles; }

QFont font(Kind kind)
{
    const Style& style = styles[static_cast<std::size_t>(kind)];
    const QFont base = QApplication::font();
    if (style.points == bodyPoints && style.weight == QFont::Normal)
        return base;
    QFont font = sized(base, pixels(base) * style.points / bodyPoints);
    font.setWeight(style.weight);
    return font;
}

QFont body() { return font(Kind::body); }
QFont headline() { return font(Kind::headline); }
QFont subheadline() { return font(Kind::subheadline); }
QFont callout() { return font(Kind::callout); }
QFont caption() { return font(Kind::caption); }
QFont caption2() { return font(Kind::caption2); }
QFont title3() { return font(Kind::title3); }

}  // namespace PlatformText

}  // namespace rirazovar
