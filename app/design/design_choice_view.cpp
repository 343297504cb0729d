#include "app/design/design_choice_view.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/error_text.h"
#include "app/studio/studio_divider.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

namespace {

constexpr double captionGap = 6;    // between the framed preview and its caption
constexpr double ringRadius = 6;
constexpr double ringWidth = 2;
constexpr int fadeMilliseconds = 180;

// The footer's ground, reaching the sheet's edges.
class FooterBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StudioPalette::card.resolved());
    }
};

// A plain-text label in the callout font and the secondary ink.
QLabel* mutedLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformText::callout());
    label->setWordWrap(true);
    keepTextColour(*label, StudioPalette::secondaryInk);
    return label;
}

// The text in at most `lines` lines of the width, the last one cut short with an ellipsis when more
// would follow; each line with its width.
std::vector<std::pair<QString, double>> wrapped(const QString& text, const QFont& font, double width, int lines)
{
    std::vector<std::pair<QString, double>> result;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetricsF metrics(font);
    for (int number = 0; number < lines; ++number) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        const bool more = line.textStart() + line.textLength() < text.size();
        if (number == lines - 1 && more)
            part = metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
        result.emplace_back(part, metrics.horizontalAdvance(part));
    }
    layout.endLayout();
    return result;
}

}  // namespace

// --- One card ---

DesignCard::DesignCard(DesignChoice& choice, std::int64_t index, QWidget* parent)
    : QAbstractButton(parent), choice_(choice), index_(index), caption_(choice.caption(index))
{
    setObjectName(QStringLiteral("designCard%1").arg(index));
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setText(caption_);
    setAccessibleName(caption_);
    setAccessibleDescription(ui::localized("Choose this design"));
    setCursor(Qt::PointingHandCursor);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(fadeMilliseconds);
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&fade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        choice_.setSelected(index_);
        // The model decides what is selected, also when this card was selected already.
        setChecked(isSelectedDesign());
    });
    setChecked(isSelectedDesign());
    follow();
}

bool DesignCard::isSelectedDesign() const { return choice_.selected() == index_; }

void DesignCard::place(const QRectF& card, QSizeF preview, double rowPreviewHeight, const DesignGrid::Spacing& spacing)
{
    preview_ = preview;
    rowPreviewHeight_ = rowPreviewHeight;
    spacing_ = spacing;
    setGeometry(card.toAlignedRect());
    update();
}

QRectF DesignCard::previewRect() const
{
    // The framed previews of a row stand on one line: each sits at the bottom of its row's height.
    const double left = (width() - preview_.width()) / 2;
    const double top = spacing_.ring + rowPreviewHeight_ - preview_.height();
    return {left, top, preview_.width(), preview_.height()};
}

void DesignCard::follow()
{
    const auto found = choice_.images().find(index_);
    const QImage image = found == choice_.images().end() ? QImage() : found->second;
    if (image.cacheKey() == image_.cacheKey())
        return;
    const bool arriving = image_.isNull() && !image.isNull();
    image_ = image;
    if (arriving && isVisible())
        fade_.start();
    update();
}

void DesignCard::paintEvent(QPaintEvent* /*event*/)
{
    using namespace StudioPalette;
    const bool selected = isSelectedDesign();
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF preview = previewRect();

    // A soft shadow, 2 points down, around the preview only: a placeholder is nearly clear.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(preview.toAlignedRect())));
    painter.setPen(Qt::NoPen);
    for (int spread = 6; spread >= 1; --spread) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.12 * 0.3 * (1.0 - spread / 7.0));
        painter.setBrush(shade);
        painter.drawRoundedRect(preview.translated(0, 2).adjusted(-spread, -spread, spread, spread), spread, spread);
    }
    painter.restore();

    painter.fillRect(preview, faintFill.resolved(dark));
    if (!image_.isNull()) {
        const double opacity = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
        painter.setOpacity(opacity);
        QSizeF fitted = QSizeF(image_.size()).scaled(preview.size(), Qt::KeepAspectRatio);
        const QRectF target(preview.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, image_);
        painter.setOpacity(1);
    }
    if (dark) {
        QColor hairline(255, 255, 255);
        hairline.setAlphaF(0.28);
        painter.setPen(QPen(hairline, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(preview.adjusted(0.25, 0.25, -0.25, -0.25));
    }
    if (selected) {
        const QRectF ring = preview.adjusted(-spacing_.ring, -spacing_.ring, spacing_.ring, spacing_.ring)
                                .adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
        painter.setPen(QPen(coral.resolved(dark), ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, ringRadius, ringRadius);
    }

    // The caption under the framed preview, two lines at most.
    QFont font = PlatformText::callout();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen((selected ? coral : secondaryInk).resolved(dark));
    const QFontMetricsF metrics(font);
    double baseline = spacing_.ring * 2 + rowPreviewHeight_ + captionGap + metrics.ascent();
    for (const auto& [line, lineWidth] : wrapped(caption_, font, width(), 2)) {
        painter.drawText(QPointF((width() - lineWidth) / 2, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

// --- The sheet ---

DesignChoiceView::DesignChoiceView(StudioSession& session, std::shared_ptr<DesignChoice> choice,
                                   const DesignGrid::Spacing& spacing, QWidget* parent)
    : QWidget(parent), session_(session), choice_(std::move(choice)), spacing_(spacing)
{
    setObjectName(QStringLiteral("designChoiceView"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(minimumSheet);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(24, 18, 24, 0);
    headerColumn->setSpacing(4);
    auto* title = new StudioLabel({{ui::localized("Design ideas"), StudioFont::studioTitle(), StudioPalette::headlineInk}},
                                  header);
    title->setObjectName(QStringLiteral("title"));
    title->setHeading(true);
    title->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(title);
    auto* subtitle = mutedLabel(header);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setText(ui::localized("Six designs made from this poster. Use one, then change anything you like."));
    subtitle->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(subtitle);
    column->addWidget(header);

    // The grid area; the cards are placed by hand, from its size.
    auto* areaBox = new QWidget(this);
    auto* areaMargins = new QVBoxLayout(areaBox);
    areaMargins->setContentsMargins(28, 14, 28, 10);
    area_ = new QWidget(areaBox);
    area_->setObjectName(QStringLiteral("gridArea"));
    area_->installEventFilter(this);
    areaMargins->addWidget(area_);
    column->addWidget(areaBox, 1);

    waiting_ = new QWidget(area_);
    waiting_->setObjectName(QStringLiteral("waiting"));
    auto* waitingColumn = new QVBoxLayout(waiting_);
    waitingColumn->setSpacing(10);
    waitingColumn->addStretch(1);
    auto* spinner = new BusySpinner(waiting_);
    waitingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* making = mutedLabel(waiting_);
    making->setText(ui::localized("Making the designs…"));
    making->setAlignment(Qt::AlignHCenter);
    waitingColumn->addWidget(making);
    waitingColumn->addStretch(1);

    failed_ = new QWidget(area_);
    failed_->setObjectName(QStringLiteral("failed"));
    auto* failedColumn = new QVBoxLayout(failed_);
    failedColumn->setSpacing(10);
    failedColumn->addStretch(1);
    auto* notMade = new QLabel(ui::localized("The designs could not be made."), failed_);
    notMade->setObjectName(QStringLiteral("notMade"));
    notMade->setTextFormat(Qt::PlainText);
    QFont medium = PlatformText::body();
    medium.setWeight(QFont::Medium);
    notMade->setFont(medium);
    notMade->setAlignment(Qt::AlignHCenter);
    keepTextColour(*notMade, StudioPalette::ink);
    failedColumn->addWidget(notMade);
    failureText_ = mutedLabel(failed_);
    failureText_->setObjectName(QStringLiteral("failureText"));
    failureText_->setAlignment(Qt::AlignHCenter);
    failedColumn->addWidget(failureText_);
    failedColumn->addStretch(1);

    column->addWidget(new StudioDivider(this));

    // Footer.
    auto* footer = new FooterBar(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    noticeRow_ = new QWidget(footer);
    noticeRow_->setObjectName(QStringLiteral("notice"));
    auto* noticeLine = new QHBoxLayout(noticeRow_);
    noticeLine->setContentsMargins(0, 0, 0, 0);
    noticeLine->setSpacing(6);
    auto* warning = new QLabel(noticeRow_);
    warning->setPixmap(SystemImage::icon("exclamationmark.triangle", StudioPalette::secondaryInk).pixmap(14, 14));
    noticeLine->addWidget(warning, 0, Qt::AlignTop);
    noticeText_ = mutedLabel(noticeRow_);
    noticeText_->setObjectName(QStringLiteral("noticeText"));
    noticeText_->setMaximumHeight(static_cast<int>(std::ceil(2 * QFontMetricsF(noticeText_->font()).lineSpacing())));
    noticeLine->addWidget(noticeText_, 1);
    // The notice takes the room it needs first; the spacer keeps the buttons at the trailing end.
    row->addWidget(noticeRow_, 100);
    row->addStretch(1);
    applyingSpinner_ = new BusySpinner(footer);
    applyingSpinner_->setObjectName(QStringLiteral("applying"));
    row->addWidget(applyingSpinner_);
    cancel_ = new QPushButton(ui::localized("Cancel"), footer);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancel_->setAutoDefault(false);
    row->addWidget(cancel_);
    use_ = new StudioFilledButton(ui::localized("Use this design"), footer);
    use_->setObjectName(QStringLiteral("use"));
    use_->setFocusPolicy(Qt::NoFocus);
    use_->setAutoDefault(false);
    row->addWidget(use_);
    column->addWidget(footer);

    connect(cancel_, &QPushButton::clicked, this, &DesignChoiceView::cancel);
    connect(use_, &QPushButton::clicked, this, &DesignChoiceView::use);

    DesignChoice* model = choice_.get();
    connect(model, &DesignChoice::designsChanged, this, &DesignChoiceView::rebuildCards);
    connect(model, &DesignChoice::aspectChanged, this, &DesignChoiceView::layOutGrid);
    connect(model, &DesignChoice::imagesChanged, this, [this] {
        for (DesignCard* card : cards_)
            card->follow();
    });
    connect(model, &DesignChoice::selectedChanged, this, [this] {
        for (DesignCard* card : cards_) {
            card->setChecked(card->isSelectedDesign());
            card->update();
        }
        follow();
    });
    connect(model, &DesignChoice::failureChanged, this, &DesignChoiceView::follow);
    connect(model, &DesignChoice::applyingChanged, this, &DesignChoiceView::follow);
    connect(&session_, &StudioSession::jobChanged, this, &DesignChoiceView::follow);
    connect(&session_, &StudioSession::noticeChanged, this, &DesignChoiceView::follow);
    repaintOnAppearance(this);
    rebuildCards();
}

QWidget* DesignChoiceView::makeSheet(StudioSession& session, std::shared_ptr<DesignChoice> choice, StudioSheet& sheet)
{
    auto* view = new DesignChoiceView(session, std::move(choice));
    sheet.setMinimumSize(minimumSheet);
    sheet.resize(idealSheet);
    return view;
}

QPushButton* DesignChoiceView::useButton() const { return use_; }

void DesignChoiceView::rebuildCards()
{
    for (DesignCard* card : cards_)
        delete card;
    cards_.clear();
    const auto count = static_cast<std::int64_t>(choice_->designs().size());
    for (std::int64_t index = 0; index < count; ++index) {
        auto* card = new DesignCard(*choice_, index, area_);
        card->show();
        cards_.push_back(card);
    }
    layOutGrid();
    follow();
}

void DesignChoiceView::layOutGrid()
{
    waiting_->setGeometry(area_->rect());
    failed_->setGeometry(area_->rect());
    std::vector<bool> portrait;
    for (const PosterDesign& design : choice_->designs())
        portrait.push_back(design.portrait());
    grid_ = DesignGrid::measure(QSizeF(area_->size()), portrait, spacing_, choice_->aspect());
    for (const DesignGrid::Row& row : grid_.rows) {
        for (const std::int64_t index : row.designs) {
            const auto at = static_cast<std::size_t>(index);
            cards_[at]->place(grid_.cards[at], grid_.previewSize(portrait[at]), row.previewHeight, spacing_);
        }
    }
}

void DesignChoiceView::follow()
{
    const bool none = choice_->designs().empty();
    const auto& failure = choice_->failure();
    waiting_->setVisible(none && !failure);
    failed_->setVisible(none && failure.has_value());
    if (failure)
        failureText_->setText(ErrorText::friendly(*failure));

    const auto& notice = session_.notice();
    const bool showsNotice = notice && notice->isError;
    noticeRow_->setVisible(showsNotice);
    noticeText_->setText(showsNotice ? notice->text : QString());
    applyingSpinner_->setVisible(choice_->applying());
    use_->setEnabled(choice_->selectedDesign().has_value() && !choice_->applying() && !session_.job().busy);
}

void DesignChoiceView::cancel() { session_.setDesignChoice(nullptr); }

void DesignChoiceView::use()
{
    if (use_->isEnabled())
        session_.applyDesignChoice();
}

void DesignChoiceView::keyPressEvent(QKeyEvent* event)
{
    const auto columns = static_cast<std::int64_t>(std::max(spacing_.columns, 1));
    switch (event->key()) {
    case Qt::Key_Left: choice_->move(-1); break;
    case Qt::Key_Right: choice_->move(1); break;
    case Qt::Key_Up: choice_->move(-columns); break;
    case Qt::Key_Down: choice_->move(columns); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: use(); break;
    case Qt::Key_Escape: cancel(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Handled, also without designs and with the button disabled.
    event->accept();
}

void DesignChoiceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!focusedOnce_) {
        focusedOnce_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void DesignChoiceView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::paper.resolved());
}

bool DesignChoiceView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize)
        layOutGrid();
    return QWidget::eventFilter(watched, event);
}

}  // namespace rirazovar
