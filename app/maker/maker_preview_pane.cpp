#include "app/maker/maker_preview_pane.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/maker/maker_hairline.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_page_parts.h"
#include "app/maker/maker_size_step.h"
#include "app/maker/maker_wall.h"
#include "app/session/studio_session.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/error_text.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

// The shadow under the poster: black at 18 %, blurred over 14 points, 6 points down.
constexpr double shadowRadius = 14;
constexpr double shadowDrop = 6;
constexpr double shadowOpacity = 0.18;
// Room under the poster for the progress line, 6 points below its lower edge.
constexpr double lineRoom = 8;

}  // namespace

// --- The poster ---

MakerPosterBlock::MakerPosterBlock(QWidget* parent)
    : QWidget(parent), spinner_(new BusySpinner(this)), hairline_(new MakerHairline(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hairline_->hide();
    fadeAnimation_.setStartValue(0.0);
    fadeAnimation_.setEndValue(1.0);
    fadeAnimation_.setDuration(fadeMilliseconds);
    fadeAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&fadeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fade_ = value.toDouble();
        update();
    });
    connect(&fadeAnimation_, &QAbstractAnimation::finished, this, [this] {
        previous_ = QImage();
        update();
    });
    repaintOnAppearance(this);
}

void MakerPosterBlock::setPreview(const QImage& image, const QString& key, bool rendering,
                            const std::optional<QString>& error, bool portrait, bool sample)
{
    if (key != key_ || image.cacheKey() != image_.cacheKey()) {
        // A new preview fades in over the one before.
        if (!image_.isNull() && !image.isNull() && key != key_) {
            previous_ = image_;
            fade_ = 0;
            fadeAnimation_.stop();
            fadeAnimation_.start();
        }
        image_ = image;
        key_ = key;
    }
    error_ = error;
    portrait_ = portrait;
    hairline_->setVisible(rendering);
    setAccessibleName(sample ? ui::localized("The poster with your choices so far, on sample photos")
                             : ui::localized("The poster with your choices so far"));
    place();
    update();
}

QRectF MakerPosterBlock::fitted(QSizeF aspect) const
{
    const QSizeF room(width(), std::max(0.0, height() - lineRoom));
    if (aspect.isEmpty() || room.isEmpty())
        return {};
    const QSizeF size = aspect.scaled(room, Qt::KeepAspectRatio);
    // At the bottom, centred.
    return {(room.width() - size.width()) / 2, room.height() - size.height(), size.width(), size.height()};
}

QRectF MakerPosterBlock::posterRect() const
{
    if (!image_.isNull())
        return fitted(QSizeF(image_.size()));
    return fitted(portrait_ ? QSizeF(70, 99) : QSizeF(99, 70));
}

QString MakerPosterBlock::placeholderText() const
{
    if (!image_.isNull() || !error_)
        return {};
    return ErrorText::friendly(*error_);
}

void MakerPosterBlock::place()
{
    const QRectF poster = posterRect();
    const QSize spin = spinner_->sizeHint();
    spinner_->setGeometry(QRect(QPoint(static_cast<int>(poster.center().x() - spin.width() / 2.0),
                                       static_cast<int>(poster.center().y() - spin.height() / 2.0)),
                                spin));
    spinner_->setVisible(image_.isNull() && !error_);
    hairline_->setGeometry(0, static_cast<int>(std::lround(poster.bottom() + shadowDrop - MakerHairline::height)),
                           width(), MakerHairline::height);
}

void MakerPosterBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

const QImage& MakerPosterBlock::shadow(QSize size)
{
    if (shadowSize_ == size && !shadow_.isNull())
        return shadow_;
    // A soft shadow: the poster's shape in black, made small and large again, which blurs it.
    const int margin = static_cast<int>(shadowRadius * 2);
    QImage sharp(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    sharp.fill(Qt::transparent);
    {
        QPainter painter(&sharp);
        painter.fillRect(QRect(QPoint(margin, margin), size), QColor(0, 0, 0, static_cast<int>(255 * shadowOpacity)));
    }
    const QSize small = (QSizeF(sharp.size()) / shadowRadius * 2).toSize().expandedTo(QSize(1, 1));
    shadow_ = sharp.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shadowSize_ = size;
    return shadow_;
}

void MakerPosterBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF poster = posterRect();
    if (poster.isEmpty())
        return;
    if (image_.isNull()) {
        // The placeholder sheet, with the failure in the user's words (the spinner is a child).
        QPainterPath sheet;
        sheet.addRoundedRect(poster, 3, 3);
        painter.fillPath(sheet, StudioPalette::card.resolved());
        if (const QString text = placeholderText(); !text.isEmpty()) {
            painter.setFont(PlatformText::callout());
            painter.setPen(StudioPalette::secondaryInk.resolved());
            painter.drawText(poster.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, text);
        }
        return;
    }
    const QRect whole = poster.toRect();
    const int margin = static_cast<int>(shadowRadius * 2);
    painter.drawImage(QPointF(whole.left() - margin, whole.top() - margin + shadowDrop), shadow(whole.size()));
    if (!previous_.isNull()) {
        const QRectF before = fitted(QSizeF(previous_.size()));
        painter.drawImage(before, previous_);
        painter.setOpacity(fade_);
    }
    painter.drawImage(poster, image_);
}

// --- The badge ---

MakerPhotoBadge::MakerPhotoBadge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnAppearance(this);
}

namespace {

QFont badgeFont()
{
    QFont font = PlatformText::caption();
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

void MakerPhotoBadge::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize MakerPhotoBadge::sizeHint() const
{
    const QFontMetrics metrics(badgeFont());
    return {metrics.horizontalAdvance(text_) + 20 + 1, metrics.height() + 6};
}

void MakerPhotoBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = area.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(area, radius, radius);
    painter.fillPath(capsule, StudioPalette::card.resolved());
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.drawPath(capsule);
    painter.setFont(badgeFont());
    painter.setPen(StudioPalette::secondaryInk.resolved());
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

// --- The pane ---

QString MakerPreviewPane::badgeText(const ChosenSubject& subject, bool sample)
{
    const QString name = QString::fromStdString(subject.name);
    if (!sample)
        return ui::localized("Photos of %@", {name});
    if (!subject.subject.isAlbum() && !name.isEmpty())
        return ui::localized("Sample photos until %@’s are ready", {name});
    return ui::localized("Sample photos until yours are ready");
}

MakerPreviewPane::Status MakerPreviewPane::statusOf(const std::optional<QString>& buildError,
                                                    const std::optional<MakerStudio::Gathering>& gathering,
                                                    bool sample)
{
    // A failure after the gathering finished is the building screen's to show.
    if (buildError && !(gathering && gathering->done))
        return Status::failure;
    if (sample && gathering)
        return Status::gathering;
    return Status::none;
}

QString MakerPreviewPane::gatheringText(const MakerStudio::BuildProgress& build)
{
    if (build.total < 1)
        return ui::localized("Gathering their photos…");
    return ui::localized("Gathering their photos: %lld of %lld",
                         {QString::number(build.done), QString::number(build.total)});
}

QString MakerPreviewPane::failureText(const QString& buildError)
{
    return ErrorText::friendly(StudioSession::friendlyLoadError(buildError));
}

std::vector<std::string> MakerPreviewPane::wallPapers(bool us) { return MakerSizeStep::offeredSizes(us); }

bool MakerPreviewPane::isPortrait(const MakerChoices& choices)
{
    return Shapes::shape(choices.occasionWord()).has_value();
}

MakerPreviewPane::MakerPreviewPane(MakerStudio& studio, MakerModel& maker, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      maker_(maker),
      wallBlock_(new QWidget(this)),
      poster_(new MakerPosterBlock(this)),
      badge_(new MakerPhotoBadge(this)),
      statusRow_(new QWidget(this)),
      warning_(new QLabel(statusRow_)),
      statusSpinner_(new BusySpinner(statusRow_)),
      statusText_(MakerPage::secondaryLine(PlatformText::callout(), new QLabel(statusRow_))),
      chooseAgain_(new StudioLink(ui::localized("Choose again"), statusRow_))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(14);

    // The wall block of the size page.
    auto* wallColumn = new QVBoxLayout(wallBlock_);
    wallColumn->setContentsMargins(0, 0, 0, 0);
    wallColumn->setSpacing(14);
    auto* scaleNote = MakerPage::secondaryLine(PlatformText::callout(), new QLabel(wallBlock_));
    scaleNote->setText(ui::localized("To scale, beside a person of 1.70 m. Click a poster or a size."));
    scaleNote->setWordWrap(true);
    scaleNote->setAlignment(Qt::AlignHCenter);
    wallColumn->addWidget(scaleNote);

    // The status row.
    auto* row = new QHBoxLayout(statusRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    warning_->setPixmap(SystemImage::pixmap("exclamationmark.triangle", 14, StudioPalette::secondaryInk.resolved(),
                                            devicePixelRatioF()));
    statusText_->setWordWrap(true);
    chooseAgain_->setFont(PlatformText::callout());
    connect(chooseAgain_, &QAbstractButton::clicked, this, [this] { studio_.showSubjectChooser(); });
    row->addWidget(warning_, 0, Qt::AlignTop);
    row->addWidget(statusSpinner_, 0, Qt::AlignVCenter);
    row->addWidget(statusText_, 1);
    row->addWidget(chooseAgain_, 0, Qt::AlignTop);

    column->addStretch(0);
    column->addWidget(wallBlock_);
    column->addWidget(poster_, 1);
    column->addWidget(badge_, 0, Qt::AlignHCenter);
    column->addWidget(statusRow_, 0, Qt::AlignHCenter);
    column->addStretch(0);

    MakerPreviews& previews = maker_.previews();
    for (auto signal : {&MakerPreviews::imageChanged, &MakerPreviews::renderingChanged, &MakerPreviews::errorChanged,
                        &MakerPreviews::sampleChanged})
        connect(&previews, signal, this, &MakerPreviewPane::refresh);
    connect(&maker_, &MakerModel::stepChanged, this, &MakerPreviewPane::refresh);
    connect(&maker_, &MakerModel::choicesChanged, this, &MakerPreviewPane::refresh);
    connect(&maker_, &MakerModel::subjectChanged, this, &MakerPreviewPane::refresh);
    for (auto change : {MakerStudio::Change::build, MakerStudio::Change::buildError, MakerStudio::Change::gathering})
        studio_.whenChanged(change, this, [this] { refreshStatus(); });
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        warning_->setPixmap(SystemImage::pixmap("exclamationmark.triangle", 14,
                                                StudioPalette::secondaryInk.resolved(), devicePixelRatioF()));
        update();
    });
    refresh();
}

void MakerPreviewPane::refresh()
{
    const MakerPreviews& previews = maker_.previews();
    const MakerChoices& choices = maker_.choices();
    const bool portrait = isPortrait(choices);
    const bool onSize = maker_.step() == MakerStep::size;
    if (onSize) {
        const auto papers = wallPapers(PaperSystem::current() == PaperSystem::us);
        if (wall_ == nullptr) {
            wall_ = new MakerWall(choices.paper, portrait, papers, previews.image(), [this](const std::string& paper) {
                maker_.changeChoices([&paper](MakerChoices& edited) { edited.paper = paper; });
            }, wallBlock_);
            static_cast<QVBoxLayout*>(wallBlock_->layout())->insertWidget(0, wall_);
        } else {
            wall_->setPapers(papers);
            wall_->setPaper(choices.paper);
            wall_->setPortrait(portrait);
            wall_->setImage(previews.image());
        }
    } else if (wall_ != nullptr) {
        // Leaving the size page brings the poster back.
        wall_->hide();
        wall_->deleteLater();
        wall_ = nullptr;
    }
    wallBlock_->setVisible(onSize);
    poster_->setVisible(!onSize);
    poster_->setPreview(previews.image(), previews.imageKey(), previews.rendering(), previews.error(), portrait,
                  previews.sample());
    badge_->setText(badgeText(maker_.subject(), previews.sample()));
    refreshStatus();
}

void MakerPreviewPane::refreshStatus()
{
    status_ = statusOf(studio_.buildError(), studio_.gathering(), maker_.previews().sample());
    statusRow_->setVisible(status_ != Status::none);
    warning_->setVisible(status_ == Status::failure);
    chooseAgain_->setVisible(status_ == Status::failure);
    statusSpinner_->setVisible(status_ == Status::gathering);
    if (status_ == Status::failure) {
        statusText_->setFont(PlatformText::callout());
        statusText_->setText(failureText(*studio_.buildError()));
        statusRow_->setMaximumWidth(480);
    } else if (status_ == Status::gathering) {
        statusText_->setFont(PlatformText::caption());
        statusText_->setText(gatheringText(studio_.build()));
        statusRow_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (status_ == Status::none)
        return;
    // The centred row takes its size hint, which knows nothing of the wrapped text's height: the text gets
    // the width of its one line, up to what the row leaves it, and the height of its lines at that width.
    int room = QWIDGETSIZE_MAX;
    if (status_ == Status::failure) {
        const int spacing = static_cast<QBoxLayout*>(statusRow_->layout())->spacing();
        room = statusRow_->maximumWidth() - warning_->sizeHint().width() - chooseAgain_->sizeHint().width() -
               2 * spacing;
    }
    const QFontMetrics metrics(statusText_->font());
    const QString text = statusText_->text();
    const int line = metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::TextSingleLine, text).width();
    const int textWidth = std::max(1, std::min(room, line + 1));
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, textWidth, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::TextWordWrap, text).height();
    statusText_->setFixedSize(textWidth, textHeight);
}

void MakerPreviewPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::wall.withOpacity(0.55).resolved());
}

}  // namespace rirazovar
