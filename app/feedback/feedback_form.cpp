#include "app/feedback/feedback_form.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_texts.h"
#include "app/look/appearance.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/look/wrapped_lines.h"
#include "engine/core/overloaded.h"

namespace rirazovar {

namespace {

// The corner radius of the field boxes and the preview.
constexpr double boxRadius = 6;

QVBoxLayout* column(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A field's label: the callout at medium weight.
QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    QFont font = PlatformText::callout();
    font.setWeight(QFont::Medium);
    return plainLabel(text, font, parent);
}

// A label in a text style and colour, wrapping.
QLabel* mutedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    QLabel* label = plainLabel(text, font, parent);
    keepTextColour(*label, StudioPalette::secondaryInk);
    return label;
}

// A kind of feedback in the quiet look at the small control size: the caption's size of text with a
// little room round it, never cut short.
class Chip : public StudioQuietButton {
public:
    static constexpr int padding = 8;

    Chip(const QString& text, QWidget* parent) : StudioQuietButton(text, false, parent)
    {
        setFont(PlatformText::subheadline());
        setCheckable(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        return {metrics.horizontalAdvance(text()) + 2 * padding, metrics.height() + 10};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
};

// The chips side by side when they fit, else two by two: the first two above the last two.
class ChipRow : public QWidget {
public:
    ChipRow(const std::vector<StudioQuietButton*>& chips, QWidget* parent) : QWidget(parent), chips_(chips)
    {
        for (StudioQuietButton* chip : chips_)
            chip->setParent(this);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return FeedbackForm::chipsFitOneRow(widths(), width) ? rowHeight()
                                                              : 2 * rowHeight() + FeedbackForm::chipSpacing;
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        const auto all = widths();
        int width = 0;
        for (const int each : all)
            width += each;
        width += FeedbackForm::chipSpacing * static_cast<int>(all.size() - 1);
        return {width, rowHeight()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        const auto all = widths();
        const int pairs = std::max(all[0] + all[1], all[2] + all[3]) + FeedbackForm::chipSpacing;
        return {pairs, heightForWidth(pairs)};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const auto all = widths();
        const bool oneRow = FeedbackForm::chipsFitOneRow(all, width());
        int x = 0;
        int y = 0;
        for (std::size_t index = 0; index < chips_.size(); ++index) {
            if (!oneRow && index == 2) {
                x = 0;
                y = rowHeight() + FeedbackForm::chipSpacing;
            }
            const int height = chips_[index]->sizeHint().height();
            chips_[index]->setGeometry(x, y + (rowHeight() - height) / 2, all[index], height);
            x += all[index] + FeedbackForm::chipSpacing;
        }
    }

private:
    [[nodiscard]] std::vector<int> widths() const
    {
        std::vector<int> all;
        for (const StudioQuietButton* chip : chips_)
            all.push_back(chip->sizeHint().width());
        return all;
    }
    [[nodiscard]] int rowHeight() const
    {
        int height = 0;
        for (const StudioQuietButton* chip : chips_)
            height = std::max(height, chip->sizeHint().height());
        return height;
    }

    std::vector<StudioQuietButton*> chips_;
};

// The box round a text field: paper under it, and an edge drawn inside that shows where the keyboard is.
class FieldBox : public QWidget {
public:
    FieldBox(QWidget* field, int minimumHeight, QWidget* parent) : QWidget(parent), field_(field)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(7, 5, 7, 5);
        layout->addWidget(field);
        setMinimumHeight(minimumHeight);
        field->installEventFilter(this);
        repaintOnAppearance(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioPalette::paper.resolved());
        painter.drawRoundedRect(box, boxRadius, boxRadius);
        const AdaptiveColour edge = field_->hasFocus() ? keyboardFocusColour : StudioPalette::strongHairline;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(edge.resolved(), 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), boxRadius - 0.5, boxRadius - 0.5);
    }

private:
    QWidget* field_;
};

// The message: as tall as its text, from three lines to eight, then it scrolls. Return sends; a line
// break is Shift+Return.
class WordsField : public QTextEdit {
public:
    explicit WordsField(std::function<void()> submit, QWidget* parent) : QTextEdit(parent), submit_(std::move(submit))
    {
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateGeometry(); });
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const int line = fontMetrics().lineSpacing();
        const int text = static_cast<int>(std::ceil(document()->size().height()));
        const int shown = std::clamp(text, FeedbackForm::minimumLines * line, FeedbackForm::maximumLines * line);
        return {QTextEdit::sizeHint().width(), shown};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
            submit_();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

private:
    std::function<void()> submit_;
};

// The picture of the window as it will be sent, in a rounded frame.
class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent) : QWidget(parent)
    {
        setAccessibleName(ui::localized("The picture that will be sent"));
        repaintOnAppearance(this);
    }

    void setPicture(const QImage& picture)
    {
        picture_ = picture;
        const double ratio = picture.isNull() ? 1 : picture.devicePixelRatio();
        const QSizeF size = FeedbackForm::previewSize(QSizeF(picture.size()) / ratio);
        setFixedSize(static_cast<int>(std::round(size.width())), static_cast<int>(std::round(size.height())));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        QPainterPath shape;
        shape.addRoundedRect(bounds, boxRadius, boxRadius);
        painter.save();
        painter.setClipPath(shape);
        painter.drawImage(bounds, picture_);
        painter.restore();
        painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), boxRadius - 0.5, boxRadius - 0.5);
    }

private:
    QImage picture_;
};

// The form's sections above its actions: as tall as they are where the host gives room (the popover), and
// scrolling where it gives less (the panel), so that Send stays in view. The column keeps its width: the
// scroll bar stands in the padding at the trailing edge, over no text.
class FormBody : public QScrollArea {
public:
    FormBody(QWidget* page, QWidget* parent) : QScrollArea(parent), bar_(new QScrollBar(Qt::Vertical, this))
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
        // The page is as tall as its sections at its width: never the taller minimum of its wrapping texts
        // at some narrower width, which would spread the sections apart.
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        page->installEventFilter(this);
        setWidget(page);
        // The area's own bar, hidden, keeps the range and the position; the one in the padding shows them.
        QScrollBar* own = verticalScrollBar();
        connect(own, &QScrollBar::rangeChanged, bar_, [this](int minimum, int maximum) {
            bar_->setRange(minimum, maximum);
            bar_->setPageStep(verticalScrollBar()->pageStep());
            bar_->setVisible(maximum > minimum);
        });
        connect(own, &QScrollBar::valueChanged, bar_, &QScrollBar::setValue);
        connect(bar_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
        bar_->hide();
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QWidget* page = widget();
        const int height = page->hasHeightForWidth() ? page->heightForWidth(FeedbackForm::formWidth)
                                                     : page->sizeHint().height();
        return {FeedbackForm::formWidth, height};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {FeedbackForm::formWidth, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        const int extent = std::min(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_),
                                    FeedbackForm::padding - 4);
        bar_->setGeometry(width() - extent - 2, 0, extent, height());
        bar_->raise();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The page grew or shrank (a picture, the facts): the form's host follows.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QScrollBar* bar_;
};

QString valueText(const FeedbackValue& value)
{
    return std::visit(Overloaded{
                          [](const std::string& text) { return QString::fromStdString(text); },
                          [](std::int64_t number) { return QString::number(number); },
                          [](bool flag) { return flag ? ui::localized("Yes") : ui::localized("No"); },
                      },
                      value.value());
}

}  // namespace

FeedbackForm::FeedbackForm(FeedbackCenter& center, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), center_(center), onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("feedbackForm"));
    setFixedWidth(formWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tintWithInk(*this, StudioPalette::card);
    repaintOnAppearance(this);
    auto* layout = column(this, 0);
    composing_ = makeComposing();
    thanks_ = makeThanks();
    // Where the host gives more height than the form needs (a panel), the form keeps to the top and the
    // thanks stand in the middle (showState()).
    layout->addWidget(composing_);
    layout->addWidget(thanks_);
    layout->addStretch(1);

    connect(&center_, &FeedbackCenter::thankedChanged, this, &FeedbackForm::showState);
    connect(&center_, &FeedbackCenter::tagChanged, this, &FeedbackForm::showTag);
    connect(&center_, &FeedbackCenter::wordsChanged, this, &FeedbackForm::showWords);
    connect(&center_, &FeedbackCenter::emailChanged, this, &FeedbackForm::showEmail);
    connect(&center_, &FeedbackCenter::includePictureChanged, this, &FeedbackForm::showPicture);
    connect(&center_, &FeedbackCenter::pictureChanged, this, &FeedbackForm::showPicture);
    connect(&center_, &FeedbackCenter::showingDetailsChanged, this, &FeedbackForm::showDetails);
    connect(&center_, &FeedbackCenter::contextChanged, this, &FeedbackForm::showFacts);
    connect(&center_, &FeedbackCenter::screenChanged, this, &FeedbackForm::showFacts);
    connect(&center_, &FeedbackCenter::canSendChanged, this, &FeedbackForm::showSendState);
    connect(&center_, &FeedbackCenter::sendErrorChanged, this, &FeedbackForm::showSendState);
    showState();
    showTag();
    showWords();
    showEmail();
    showPicture();
    showDetails();
    showFacts();
    showSendState();
}

QWidget* FeedbackForm::makeComposing()
{
    auto* composing = new QWidget(this);
    composing->setObjectName(QStringLiteral("feedbackComposing"));
    auto* parts = column(composing, 0);
    auto* form = new QWidget;
    auto* sections = column(form, sectionSpacing);
    sections->setContentsMargins(padding, padding, padding, 0);

    // Header.
    auto* header = new QWidget(form);
    auto* headerColumn = column(header, 4);
    auto* heading = new StudioLabel(
        StyledText{{ui::localized("How is it going?"), StudioFont::studioSmallTitle(), StudioPalette::headlineInk}}, header);
    heading->setHeading(true);
    headerColumn->addWidget(heading);
    headerColumn->addWidget(mutedLabel(ui::localized("We read every message."), PlatformText::callout(), header));
    sections->addWidget(header);

    // The kinds of feedback.
    for (const FeedbackTag tag : allFeedbackTags) {
        auto* chip = new Chip(title(tag), nullptr);
        chip->setObjectName(QStringLiteral("feedbackChip-") + QString::fromUtf8(rawValue(tag)));
        connect(chip, &QAbstractButton::clicked, this, [this, tag] {
            center_.setTag(tag);
            showTag();
        });
        chips_.push_back(chip);
    }
    chipRow_ = new ChipRow(chips_, form);
    chipRow_->setObjectName(QStringLiteral("feedbackChips"));
    sections->addWidget(chipRow_);

    // The message.
    auto* message = new QWidget(form);
    auto* messageColumn = column(message, 4);
    messageColumn->addWidget(fieldLabel(ui::localized("A few words"), message));
    words_ = new WordsField([this] { center_.send(); }, nullptr);
    words_->setObjectName(QStringLiteral("feedbackWords"));
    words_->setAccessibleName(ui::localized("A few words"));
    connect(words_, &QTextEdit::textChanged, this, [this] { center_.setWords(words_->toPlainText()); });
    messageColumn->addWidget(new FieldBox(words_, wordsBoxHeight, message));
    sections->addWidget(message);

    // The reply address.
    auto* reply = new QWidget(form);
    auto* replyColumn = column(reply, 4);
    replyColumn->addWidget(fieldLabel(ui::localized("Your email, if we may reply"), reply));
    email_ = new QLineEdit;
    email_->setObjectName(QStringLiteral("feedbackEmail"));
    email_->setFrame(false);
    email_->setPlaceholderText(QStringLiteral("name@example.com"));
    email_->setAccessibleName(ui::localized("Your email, if we may reply"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    {
        // The field lies on its box's paper.
        QPalette colours = email_->palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        email_->setPalette(colours);
    }
    connect(email_, &QLineEdit::textEdited, this, [this](const QString& text) { center_.setEmail(text); });
    connect(email_, &QLineEdit::returnPressed, this, [this] { center_.send(); });
    replyColumn->addWidget(new FieldBox(email_, 0, reply));
    sections->addWidget(reply);

    // The picture of the window.
    auto* picture = new QWidget(form);
    auto* pictureColumn = column(picture, 6);
    pictureBox_ = new StudioCheckbox(ui::localized("Include a picture of this window"), picture);
    pictureBox_->setObjectName(QStringLiteral("feedbackPictureBox"));
    connect(pictureBox_, &QCheckBox::toggled, this, [this](bool on) { center_.setIncludePicture(on); });
    pictureColumn->addWidget(pictureBox_);
    preview_ = new QWidget(picture);
    preview_->setObjectName(QStringLiteral("feedbackPreview"));
    auto* previewColumn = column(preview_, 6);
    previewPicture_ = new PicturePreview(preview_);
    previewColumn->addWidget(previewPicture_, 0, Qt::AlignLeft);
    previewColumn->addWidget(
        mutedLabel(ui::localized("It shows what’s on screen, your photos too."), PlatformText::caption(), preview_));
    pictureColumn->addWidget(preview_);
    sections->addWidget(picture);

    // What we send.
    auto* sent = new QWidget(form);
    auto* sentColumn = column(sent, 0);
    disclosure_ = new QToolButton(sent);
    disclosure_->setObjectName(QStringLiteral("feedbackDetailsDisclosure"));
    disclosure_->setText(ui::localized("What we send"));
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setAutoRaise(true);
    disclosure_->setFont(PlatformText::callout());
    disclosure_->setIconSize(QSize(10, 10));
    connect(disclosure_, &QToolButton::clicked, this, [this] { center_.setShowingDetails(!center_.showingDetails()); });
    sentColumn->addWidget(disclosure_, 0, Qt::AlignLeft);
    details_ = new QWidget(sent);
    details_->setObjectName(QStringLiteral("feedbackDetails"));
    auto* detailsColumn = column(details_, 6);
    detailsColumn->setContentsMargins(0, 6, 0, 0);
    factGrid_ = new QWidget(details_);
    factGrid_->setObjectName(QStringLiteral("feedbackFacts"));
    auto* grid = new QGridLayout(factGrid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(3);
    detailsColumn->addWidget(factGrid_);
    detailsColumn->addWidget(mutedLabel(ui::localized("Never sent: names, the words on your artwork, your photos, "
                                                      "places or your address. The picture only if you tick the box."),
                                        PlatformText::caption(), details_));
    sentColumn->addWidget(details_);
    sections->addWidget(sent);
    // Where the body is taller than the sections, the room stays under them.
    sections->addStretch(1);
    body_ = new FormBody(form, composing);
    body_->setObjectName(QStringLiteral("feedbackBody"));
    parts->addWidget(body_, 1);

    // Send, where a build without a service says what becomes of the report, and why a report could not
    // be kept: always in view, under the sections.
    actions_ = new QWidget(composing);
    actions_->setObjectName(QStringLiteral("feedbackActions"));
    auto* actionsColumn = column(actions_, 6);
    actionsColumn->setContentsMargins(padding, sectionSpacing, padding, padding);
    auto* sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(0, 0, 0, 0);
    sendRow->setSpacing(10);
    keptNote_ = mutedLabel(keptText(), PlatformText::caption(), actions_);
    keptNote_->setObjectName(QStringLiteral("feedbackKeptNote"));
    sendRow->addWidget(keptNote_, 10);
    sendRow->addStretch(1);
    send_ = new StudioFilledButton(ui::localized("Send"), actions_);
    send_->setObjectName(QStringLiteral("feedbackSend"));
    connect(send_, &QAbstractButton::clicked, this, [this] { center_.send(); });
    sendRow->addWidget(send_, 0, Qt::AlignVCenter);
    actionsColumn->addLayout(sendRow);
    sendError_ = plainLabel(QString(), PlatformText::callout(), actions_);
    sendError_->setObjectName(QStringLiteral("feedbackSendError"));
    keepTextColour(*sendError_, StudioPalette::red);
    actionsColumn->addWidget(sendError_);
    parts->addWidget(actions_);
    return composing;
}

QString FeedbackForm::keptText()
{
    return ui::localized("Your message is kept on this computer and sent once a feedback service is set up.");
}

QWidget* FeedbackForm::makeThanks()
{
    auto* thanks = new QWidget(this);
    thanks->setObjectName(QStringLiteral("feedbackThanks"));
    // Read as one: the title, and the line under it as its description.
    thanks->setAccessibleName(ui::localized("Thank you"));
    thanks->setAccessibleDescription(ui::localized("We read every message."));
    auto* stack = column(thanks, 10);
    stack->setContentsMargins(padding, padding + 24, padding, padding + 24);
    stack->addStretch(1);
    auto* mark = new QLabel(thanks);
    mark->setAccessibleName(QString());
    const auto drawMark = [mark] {
        mark->setPixmap(SystemImage::pixmap("checkmark.circle", 26, StudioPalette::coral.resolved(), mark->devicePixelRatioF()));
    };
    drawMark();
    connect(&Appearance::shared(), &Appearance::changed, mark, drawMark);
    stack->addWidget(mark, 0, Qt::AlignHCenter);
    auto* heading = new StudioLabel(
        StyledText{{ui::localized("Thank you"), StudioFont::studioSmallTitle(), StudioPalette::headlineInk}}, thanks);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setHeading(true);
    stack->addWidget(heading, 0, Qt::AlignHCenter);
    // Without a service the report waits here: the thanks say so instead.
    thanksLine_ = mutedLabel(ui::localized("We read every message."), PlatformText::callout(), thanks);
    thanksLine_->setObjectName(QStringLiteral("feedbackThanksLine"));
    thanksLine_->setAlignment(Qt::AlignHCenter);
    stack->addWidget(thanksLine_);
    stack->addStretch(1);
    return thanks;
}

QSize FeedbackForm::sizeHint() const
{
    const QLayout* stack = layout();
    return {formWidth, stack->hasHeightForWidth() ? stack->totalHeightForWidth(formWidth) : stack->totalSizeHint().height()};
}

QSize FeedbackForm::minimumSizeHint() const
{
    // The sections may scroll; the actions, or the thanks, stay whole.
    const QWidget& shown = center_.thanked() ? *thanks_ : *actions_;
    return {formWidth, shown.minimumSizeHint().height()};
}

std::vector<FeedbackForm::Fact> FeedbackForm::facts() const
{
    const FeedbackApp app = FeedbackCenter::app();
    std::vector<Fact> rows{
        {ui::localized("App"), QStringLiteral("Rirazovar %1 (%2)").arg(QString::fromStdString(app.version),
                                                                     QString::fromStdString(app.build))},
        {ui::localized("System"), QString::fromStdString(app.os) + QStringLiteral(" \u00B7 ") +
                                      QString::fromStdString(app.device)},
        {ui::localized("Language"), QString::fromStdString(app.language)},
        {ui::localized("Screen"), center_.screen()},
    };
    for (const FeedbackContext::Key key : FeedbackContext::allKeys)
        if (const auto value = center_.context()[key])
            rows.push_back({label(key), valueText(*value)});
    return rows;
}

QSizeF FeedbackForm::previewSize(QSizeF picture)
{
    return {picture.width() * previewHeight / std::max(1.0, picture.height()), previewHeight};
}

bool FeedbackForm::chipsFitOneRow(const std::vector<int>& widths, int width)
{
    int total = 0;
    for (const int each : widths)
        total += each;
    total += chipSpacing * std::max(0, static_cast<int>(widths.size()) - 1);
    return total <= width;
}

void FeedbackForm::showState()
{
    const bool thanked = center_.thanked();
    const bool waits = !center_.hasService();
    keptNote_->setVisible(waits);
    thanksLine_->setText(waits ? keptText() : ui::localized("We read every message."));
    thanks_->setAccessibleDescription(thanksLine_->text());
    composing_->setVisible(!thanked);
    thanks_->setVisible(thanked);
    auto* column = static_cast<QBoxLayout*>(layout());
    column->setStretch(1, thanked ? 1 : 0);
    column->setStretch(2, thanked ? 0 : 1);
    // Back to composing: the words take the keyboard, so that the user can type at once.
    if (!thanked && isVisible())
        words_->setFocus(Qt::OtherFocusReason);
}

void FeedbackForm::showTag()
{
    for (std::size_t index = 0; index < chips_.size(); ++index) {
        const bool chosen = allFeedbackTags[index] == center_.tag();
        chips_[index]->setChosen(chosen);
        chips_[index]->setChecked(chosen);
    }
    words_->setPlaceholderText(prompt(center_.tag()));
}

void FeedbackForm::showWords()
{
    if (words_->toPlainText() != center_.words())
        words_->setPlainText(center_.words());
}

void FeedbackForm::showEmail()
{
    if (email_->text() != center_.email())
        email_->setText(center_.email());
}

void FeedbackForm::showPicture()
{
    const bool hasPicture = !center_.picture().isNull();
    pictureBox_->setEnabled(hasPicture);
    pictureBox_->setChecked(center_.includePicture());
    static_cast<PicturePreview*>(previewPicture_)->setPicture(center_.picture());
    preview_->setVisible(hasPicture && center_.includePicture());
}

void FeedbackForm::showDetails()
{
    const bool open = center_.showingDetails();
    disclosure_->setIcon(SystemImage::icon(open ? "chevron.down" : "chevron.right"));
    details_->setVisible(open);
}

void FeedbackForm::showFacts()
{
    auto* grid = static_cast<QGridLayout*>(factGrid_->layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<Fact> rows = facts();
    const QFont font = PlatformText::caption();
    const QFontMetrics metrics(font);
    int labelWidth = 0;
    for (const Fact& row : rows)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(row.label));
    const int valueWidth = std::max(1, columnWidth - labelWidth - grid->horizontalSpacing());
    int line = 0;
    for (const Fact& row : rows) {
        QLabel* name = mutedLabel(row.label, font, factGrid_);
        name->setWordWrap(false);
        QLabel* value = plainLabel(wrappedLines(row.value, font, valueWidth, 2).join(QLatin1Char('\n')), font, factGrid_);
        value->setWordWrap(false);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        grid->addWidget(name, line, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, line, 1, Qt::AlignLeft | Qt::AlignTop);
        ++line;
    }
    grid->setColumnStretch(1, 1);
}

void FeedbackForm::showSendState()
{
    send_->setEnabled(center_.canSend());
    const auto& error = center_.sendError();
    sendError_->setText(error.value_or(QString()));
    sendError_->setVisible(error.has_value());
}

void FeedbackForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        onClose_();
        return;
    }
    // Send is the form's default button: Return sends from wherever the keyboard is (the centre sends
    // only what it can).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !center_.thanked()) {
        center_.send();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FeedbackForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::card.resolved());
}

void FeedbackForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!center_.thanked())
        words_->setFocus(Qt::OtherFocusReason);
}

}  // namespace rirazovar
