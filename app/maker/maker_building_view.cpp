#include "app/maker/maker_building_view.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPaintEvent>
#include <QShortcut>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_page_parts.h"
#include "app/maker/maker_section_label.h"
#include "app/studio/error_text_view.h"

namespace rirazovar {

namespace {

// A label kept to one line: its text cut with an ellipsis at whatever width it has.
class OneLineLabel : public QLabel {
public:
    using QLabel::QLabel;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QLabel* quietLabel(const QFont& font, QWidget* parent, bool oneLine = false)
{
    return MakerPage::secondaryLine(font, oneLine ? new OneLineLabel(parent) : new QLabel(parent));
}

}  // namespace

// --- The faces ---

double MakerFacesGrid::sideFor(QSizeF area, std::int64_t faces, std::int64_t total)
{
    const auto n = static_cast<double>(std::max<std::int64_t>({faces, total, 1}));
    const double fill = std::sqrt(std::max(0.0, area.width() * area.height()) / n) - spacing;
    return std::max(16.0, std::min(72.0, fill));
}

int MakerFacesGrid::columnsFor(double width, double side)
{
    return std::max(1, static_cast<int>(std::floor((width + spacing) / (side + spacing))));
}

MakerFacesGrid::MakerFacesGrid(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    clock_.start();
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, [this] {
        update();
        const qint64 now = clock_.elapsed();
        const bool moving = std::any_of(arrived_.cbegin(), arrived_.cend(),
                                        [now](qint64 at) { return now - at < arrivalMilliseconds; });
        if (!moving)
            frames_.stop();
    });
}

void MakerFacesGrid::setFaces(const std::vector<MakerStudio::BuildProgress::Face>& faces, std::int64_t total)
{
    if (faces == faces_ && total == total_)
        return;
    faces_ = faces;
    total_ = total;
    // New faces start arriving now; faces that left are forgotten.
    QHash<QString, qint64> arrived;
    const qint64 now = clock_.elapsed();
    for (const auto& face : faces_)
        arrived.insert(face.id, arrived_.value(face.id, now));
    arrived_ = std::move(arrived);
    if (!ReducedMotion::shared().isReduced() && isVisible() && !frames_.isActive())
        frames_.start();
    update();
}

double MakerFacesGrid::arrival(const QString& id) const
{
    if (ReducedMotion::shared().isReduced() || !arrived_.contains(id))
        return 1;
    const double t = static_cast<double>(clock_.elapsed() - arrived_.value(id)) / arrivalMilliseconds;
    // Eased out.
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

double MakerFacesGrid::side() const
{
    return sideFor(QSizeF(size()), static_cast<std::int64_t>(faces_.size()), total_);
}

std::vector<QRectF> MakerFacesGrid::squares() const
{
    const double s = side();
    const int columns = columnsFor(width(), s);
    const double gridWidth = columns * s + (columns - 1) * spacing;
    const double left = std::max(0.0, (width() - gridWidth) / 2);
    std::vector<QRectF> squares;
    squares.reserve(faces_.size());
    for (std::size_t index = 0; index < faces_.size(); ++index) {
        const auto row = static_cast<double>(index / static_cast<std::size_t>(columns));
        const auto column = static_cast<double>(index % static_cast<std::size_t>(columns));
        squares.emplace_back(left + column * (s + spacing), row * (s + spacing), s, s);
    }
    return squares;
}

const QPixmap& MakerFacesGrid::scaledFace(const MakerStudio::BuildProgress::Face& face, double side, double ratio)
{
    if (side != scaledSide_) {
        // A new side: every face is scaled again, once.
        scaledFaces_.clear();
        scaledSide_ = side;
    }
    auto found = scaledFaces_.find(face.id);
    if (found == scaledFaces_.end()) {
        const int pixels = std::max(1, static_cast<int>(std::lround(side * ratio)));
        const QImage filled =
            face.image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmap square = QPixmap::fromImage(
            filled.copy((filled.width() - pixels) / 2, (filled.height() - pixels) / 2, pixels, pixels));
        square.setDevicePixelRatio(ratio);
        ++scaled_;
        found = scaledFaces_.insert(face.id, square);
    }
    return *found;
}

void MakerFacesGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side();
    const double radius = std::max(2.0, s / 12);
    const auto places = squares();
    for (std::size_t index = 0; index < faces_.size(); ++index) {
        const QRectF& square = places[index];
        if (!event->rect().intersects(square.toAlignedRect()))
            continue;
        const auto& face = faces_[index];
        if (face.image.isNull())
            continue;
        const double arrived = arrival(face.id);
        QPainterPath clip;
        clip.addRoundedRect(square, radius, radius);
        painter.save();
        if (arrived < 1) {
            // Growing from 0.6 about its centre as it fades in.
            const double scale = 0.6 + 0.4 * arrived;
            painter.translate(square.center());
            painter.scale(scale, scale);
            painter.translate(-square.center());
            painter.setOpacity(arrived);
        }
        painter.setClipPath(clip);
        painter.drawPixmap(square.topLeft(), scaledFace(face, s, devicePixelRatioF()));
        painter.restore();
    }
}

// --- The screen ---

QString MakerBuildingView::titleText(const std::optional<QString>& buildError, bool gatheringDone,
                                     const QString& subjectName, const QString& name)
{
    if (buildError)
        return ui::localized("The mosaic could not be made.");
    if (gatheringDone)
        return ui::localized("Making %@’s poster…", {name});
    return ui::localized("Gathering %@’s photos…", {subjectName});
}

QString MakerBuildingView::countText(const MakerStudio::BuildProgress& build, bool gatheringDone)
{
    // A space keeps the row's height while there is nothing to count.
    if (build.total < 1 || gatheringDone)
        return QStringLiteral(" ");
    return ui::localizedCount("%lld of %lld photos", build.total, {QString::number(build.done), QString::number(build.total)});
}

MakerBuildingView::MakerBuildingView(MakerStudio& studio, QString name, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      name_(std::move(name)),
      title_(new StudioLabel),
      progressPart_(new QWidget),
      bar_(new QProgressBar),
      count_(quietLabel(PlatformText::callout(), nullptr)),
      cancel_(new StudioQuietButton(ui::localized("Cancel"))),
      stage_(quietLabel(PlatformText::callout(), nullptr, true)),
      errorPart_(new QWidget),
      errorColumn_(nullptr),
      back_(new StudioFilledButton(ui::localized("Back to who it's for"))),
      tryAgain_(new StudioQuietButton(ui::localized("Try again"))),
      facesArea_(new QWidget),
      faces_(new MakerFacesGrid)
{
    setFocusPolicy(Qt::TabFocus);

    // The card.
    auto* card = new QWidget(this);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(44, 34, 44, 22);
    cardColumn->setSpacing(12);
    cardColumn->addWidget(sectionLabelView(ui::localized("Caption"), card));
    title_->setHeading(true);
    cardColumn->addWidget(title_);

    // Without a failure: the bar, the count and Cancel; the stage; the privacy note.
    auto* progressColumn = new QVBoxLayout(progressPart_);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(12);
    auto* progressRow = new QHBoxLayout;
    progressRow->setSpacing(16);
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(420);
    bar_->setMinimumWidth(120);
    bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cancel_->setToolTip(ui::localized("Back to the caption; the photos keep gathering"));
    // Esc is Cancel, Return the failure's default button: shortcuts of their own click at once.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (cancel_->isVisibleTo(this))
            cancel_->click();
    });
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (back_->isVisibleTo(this))
                back_->click();
        });
    }
    connect(cancel_, &QAbstractButton::clicked, this, [this] { studio_.returnToMaker(); });
    progressRow->addWidget(bar_, 1);
    progressRow->addWidget(count_);
    progressRow->addStretch(1);
    progressRow->addWidget(cancel_);
    progressColumn->addLayout(progressRow);
    progressColumn->addWidget(stage_);
    auto* privacy = quietLabel(PlatformText::caption(), progressPart_);
    privacy->setWordWrap(true);
    privacy->setText(ui::localized(
        "Only previews already on this computer are used. Nothing is downloaded and nothing leaves it."));
    progressColumn->addWidget(privacy);
    cardColumn->addWidget(progressPart_);

    // With a failure: its text, "Back to who it's for" and, once gathered, "Try again".
    auto* errorColumn = new QVBoxLayout(errorPart_);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->setSpacing(12);
    errorColumn_ = errorColumn;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    connect(back_, &QAbstractButton::clicked, this, [this] { studio_.leaveMaker(); });
    connect(tryAgain_, &QAbstractButton::clicked, this, [this] {
        studio_.returnToMaker();
        studio_.finishMaker();
    });
    for (QPushButton* button : {static_cast<QPushButton*>(back_), static_cast<QPushButton*>(tryAgain_)}) {
        button->setMinimumHeight(30);
        button->setMinimumWidth(button->sizeHint().width() + 24);
    }
    buttons->addWidget(back_);
    buttons->addWidget(tryAgain_);
    buttons->addStretch(1);
    errorColumn->addLayout(buttons);
    cardColumn->addWidget(errorPart_);

    // The faces, below the card.
    auto* facesLayout = new QVBoxLayout(facesArea_);
    facesLayout->setContentsMargins(44, 0, 44, 30);
    facesLayout->addWidget(faces_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card, 0);
    column->addWidget(facesArea_, 1);
    column->addStretch(0);

    for (auto change : {MakerStudio::Change::maker, MakerStudio::Change::build, MakerStudio::Change::buildError,
                        MakerStudio::Change::gathering})
        studio_.whenChanged(change, this, [this] { refresh(); });
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { refresh(); });
    refresh();
    setFocus();
}

bool MakerBuildingView::gatheringDone() const
{
    const auto& gathering = studio_.gathering();
    return gathering && gathering->done;
}

void MakerBuildingView::refresh()
{
    const auto& error = studio_.buildError();
    const auto& build = studio_.build();
    const bool done = gatheringDone();
    const MakerModel* maker = studio_.maker();
    const QString subjectName = maker != nullptr ? QString::fromStdString(maker->subject().name) : name_;

    static const StudioFont titleFont = StudioFont::fraunces(22, 600, false);
    title_->setText({StyledRun{titleText(error, done, subjectName, name_), titleFont, StudioPalette::headlineInk}});

    // The bar in the screen's ink.
    QPalette tinted = bar_->palette();
    tinted.setColor(QPalette::Highlight, StudioPalette::headlineInk.resolved());
    bar_->setPalette(tinted);

    progressPart_->setVisible(!error);
    errorPart_->setVisible(error.has_value());
    facesArea_->setVisible(!error);
    if (error) {
        if (error_ == nullptr || error_->raw() != *error) {
            delete error_;
            error_ = new ErrorTextView(*error, errorPart_);
            errorColumn_->insertWidget(0, error_);
        }
        tryAgain_->setVisible(done);
        return;
    }
    delete error_;
    error_ = nullptr;
    // The poster being made, or nothing counted yet: the bar only says that work goes on.
    if (done || build.total < 1) {
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, static_cast<int>(std::min<std::int64_t>(build.total, 1'000'000'000)));
        bar_->setValue(static_cast<int>(std::clamp<std::int64_t>(build.done, 0, build.total)));
    }
    count_->setText(countText(build, done));
    stage_->setText(build.stage);
    stage_->setToolTip(build.stage);
    stage_->setAccessibleName(build.stage);
    faces_->setFaces(build.faces, build.total);
}

}  // namespace rirazovar
