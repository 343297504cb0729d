#include "app/friends/video_card.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/base/localized.h"
#include "app/friends/byte_count_text.h"
#include "app/look/studio_card.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "engine/core/confined_path.h"
#include "engine/core/json_members.h"

namespace rirazovar {

namespace {

// The largest magnitude a signed 64-bit count holds, as a double: 2^63.
constexpr double countLimit = 9223372036854775808.0;

// A whole number of the record's member, made by `whole` from its number; none when the member is
// missing, no number, not finite, or beyond a 64-bit count once whole.
std::optional<std::int64_t> wholeMember(const JSON& video, std::string_view key, double (*whole)(double))
{
    const JSON* member = video.find(key);
    const auto value = member ? member->asDouble() : std::nullopt;
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const double made = whole(*value);
    if (made < -countLimit || made >= countLimit)
        return std::nullopt;
    return static_cast<std::int64_t>(made);
}

// Minutes and two-digit seconds: 75 seconds read 1:15, an hour and five seconds 60:05.
QString minutesAndSeconds(std::int64_t seconds)
{
    // In unsigned arithmetic, so that the smallest count has a magnitude too.
    const auto count = static_cast<std::uint64_t>(seconds);
    const std::uint64_t magnitude = seconds < 0 ? 0 - count : count;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 60)
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QFont nameFont()
{
    QFont font = PlatformText::body();
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

VideoCard::VideoCard(StudioSession& session, JSON video) : session_(&session), video_(std::move(video)) {}

QString VideoCard::caption(const JSON& video)
{
    const auto seconds = wholeMember(video, "duration_seconds", [](double value) { return std::round(value); });
    const QString duration = seconds ? minutesAndSeconds(*seconds) : ui::localized("Duration unknown");
    const std::int64_t width = integerMember(video, "width").value_or(0);
    const std::int64_t height = integerMember(video, "height").value_or(0);
    const std::int64_t bytes = wholeMember(video, "bytes", [](double value) { return std::trunc(value); }).value_or(0);
    return ui::localized("%@ · %lld × %lld\n%@ · original file",
                         {duration, QString::number(width), QString::number(height),
                          byteCountText(bytes, ByteCountStyle::memory)});
}

QString VideoCard::name() const
{
    const auto filename = stringMember(video_, "filename");
    return filename ? QString::fromStdString(*filename) : ui::localized("Video");
}

std::optional<std::filesystem::path> VideoCard::storedFile() const
{
    const auto stored = stringMember(video_, "stored_name");
    if (!stored)
        return std::nullopt;
    return confinedPath(session_->store().data() / "videos", *stored);
}

QString VideoCard::suggestedName() const
{
    const auto filename = stringMember(video_, "filename");
    return filename ? QString::fromStdString(*filename) : QStringLiteral("video.mp4");
}

void VideoCard::saveVideoFile() const { session_->download(storedFile(), suggestedName()); }

QString VideoCard::accessibilityLabel() const
{
    return name() + QStringLiteral(", ") + caption(video_).split(QLatin1Char('\n')).join(QStringLiteral(", "));
}

double VideoCard::height()
{
    const double texts = QFontMetricsF(nameFont()).height() + lineSpacing +
                         2 * QFontMetricsF(PlatformText::caption()).lineSpacing() + lineSpacing +
                         QFontMetricsF(PlatformText::body()).height();
    return 2 * margin + std::max(symbolSide, texts);
}

VideoCard::Geometry VideoCard::geometry(const QRectF& bounds) const
{
    const QRectF inner = bounds.adjusted(margin, margin, -margin, -margin);
    Geometry geometry;
    geometry.symbol = QRectF(inner.topLeft(), QSizeF(symbolSide, symbolSide));
    const double left = geometry.symbol.right() + spacing;
    const double width = std::max(0.0, inner.right() - left);
    geometry.name = QRectF(left, inner.top(), width, QFontMetricsF(nameFont()).height());
    geometry.caption = QRectF(left, geometry.name.bottom() + lineSpacing, width,
                              2 * QFontMetricsF(PlatformText::caption()).lineSpacing());
    const QFontMetricsF link(PlatformText::body());
    geometry.link = QRectF(left, geometry.caption.bottom() + lineSpacing,
                           std::min(width, link.horizontalAdvance(ui::localized("Download original")) + 2), link.height());
    return geometry;
}

void VideoCard::paint(QPainter& painter, const QRectF& bounds, ButtonState link) const
{
    const Geometry parts = geometry(bounds);
    paintStudioCard(painter, bounds, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(parts.symbol.topLeft(),
                       SystemImage::pixmap("play.rectangle.fill", symbolSide, StudioPalette::coral.resolved(), ratio));

    const QFont nameText = nameFont();
    painter.setFont(nameText);
    painter.setPen(StudioPalette::primaryLabel.resolved());
    const QFontMetricsF nameMetrics(nameText);
    // The file name shortened in the middle: its start and its extension stay.
    painter.drawText(QPointF(parts.name.left(), parts.name.top() + nameMetrics.ascent()),
                     nameMetrics.elidedText(name(), Qt::ElideMiddle, parts.name.width()));

    const QFont captionText = PlatformText::caption();
    const QFontMetricsF captionMetrics(captionText);
    painter.setFont(captionText);
    painter.setPen(StudioPalette::secondaryInk.resolved());
    double baseline = parts.caption.top() + captionMetrics.ascent();
    for (const QString& line : caption(video_).split(QLatin1Char('\n'))) {
        painter.drawText(QPointF(parts.caption.left(), baseline),
                         captionMetrics.elidedText(line, Qt::ElideRight, parts.caption.width()));
        baseline += captionMetrics.lineSpacing();
    }

    const StudioLink::Look look = StudioLink::lookFor(link);
    QFont linkText = PlatformText::body();
    linkText.setUnderline(look.underlined);
    painter.setFont(linkText);
    painter.setOpacity(painter.opacity() * look.opacity);
    painter.setPen(look.colour.resolved());
    painter.drawText(parts.link.adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(linkText).elidedText(ui::localized("Download original"), Qt::ElideRight,
                                                        std::max(0.0, parts.link.width() - 2)));
    painter.restore();
}

}  // namespace rirazovar
