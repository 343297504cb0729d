#include "app/friends/icloud_import_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/localized.h"
#include "app/look/plain_label.h"
#include "app/look/sheet_header.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_card.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

ICloudImportSheet::ICloudImportSheet(StudioSession& session, const QString& text, StudioSheet& sheet)
    : model_(session, text)
{
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    rows->addWidget(new SheetHeader(ui::localized("Add from an iCloud link"), std::nullopt, std::nullopt, body));
    QLabel* explanation = wrappingLabel(PlatformText::body(), StudioPalette::secondaryInk, body, "explanation");
    explanation->setText(ui::localized("Paste a link a friend sent: a Shared Album (Public Website) or an iCloud link "
                                       "from Photos. The photos come straight from Apple to this computer."));
    rows->addWidget(explanation);

    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(8);
    field_ = new QLineEdit(text, body);
    field_->setObjectName(QStringLiteral("linkField"));
    field_->setAccessibleName(ui::localized("iCloud link"));
    field_->setPlaceholderText(model_.examplePrompt());
    field_->setClearButtonEnabled(false);
    field_->installEventFilter(this);
    linkRow->addWidget(field_, 1);
    lookUp_ = new QPushButton(ui::localized("Look up"), body);
    lookUp_->setObjectName(QStringLiteral("lookUp"));
    lookUp_->setAutoDefault(false);
    linkRow->addWidget(lookUp_);
    rows->addLayout(linkRow);

    notALink_ = wrappingLabel(PlatformText::callout(), StudioPalette::secondaryInk, body, "notALink");
    rows->addWidget(notALink_);
    spinner_ = new BusySpinner(body);
    rows->addWidget(spinner_, 0, Qt::AlignLeft);

    card_ = new StudioCard(cardRadius, body);
    card_->setObjectName(QStringLiteral("albumCard"));
    auto* cardRows = new QVBoxLayout(card_);
    cardRows->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    cardRows->setSpacing(4);
    cardTitle_ = wrappingLabel(PlatformText::headline(), StudioPalette::ink, card_, "cardTitle");
    sharedBy_ = wrappingLabel(PlatformText::callout(), StudioPalette::secondaryInk, card_, "sharedBy");
    counts_ = wrappingLabel(PlatformText::callout(), StudioPalette::ink, card_, "counts");
    note_ = wrappingLabel(PlatformText::caption(), StudioPalette::secondaryInk, card_, "note");
    for (QLabel* label : {cardTitle_, sharedBy_, counts_, note_})
        cardRows->addWidget(label);
    rows->addWidget(card_);

    error_ = wrappingLabel(PlatformText::callout(), StudioPalette::red, body, "error");
    rows->addWidget(error_);

    progress_ = new QWidget(body);
    auto* progressRows = new QVBoxLayout(progress_);
    progressRows->setContentsMargins(0, 0, 0, 0);
    progressRows->setSpacing(4);
    bar_ = new QProgressBar(progress_);
    bar_->setObjectName(QStringLiteral("downloadProgress"));
    bar_->setTextVisible(false);
    progressRows->addWidget(bar_);
    progressLabel_ = wrappingLabel(PlatformText::callout(), StudioPalette::ink, progress_, "progressLabel");
    progressRows->addWidget(progressLabel_);
    rows->addWidget(progress_);

    scroll_ = new SheetScrollView(bodyHeight, body, this);
    scroll_->installEventFilter(this);
    stack->addWidget(scroll_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new QPushButton(ui::localized("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    add_ = new StudioFilledButton(ui::localized("Add"), this);
    add_->setObjectName(QStringLiteral("add"));
    add_->setDefault(true);
    buttons->addWidget(add_);
    stack->addLayout(buttons);

    connect(field_, &QLineEdit::textEdited, &model_, &ICloudImportModel::setText);
    connect(lookUp_, &QPushButton::clicked, &model_, &ICloudImportModel::lookUp);
    connect(cancel_, &QPushButton::clicked, &model_, &ICloudImportModel::cancel);
    connect(add_, &QPushButton::clicked, &model_, &ICloudImportModel::startDownload);
    connect(&model_, &ICloudImportModel::changed, this, &ICloudImportSheet::follow);
    connect(&model_, &ICloudImportModel::dismissed, &sheet, &StudioSheet::finish);
    // Escape is Cancel: it stops the download too, rather than only closing the sheet.
    sheet_ = &sheet;
    sheet.installEventFilter(this);
    follow();
}

QWidget* ICloudImportSheet::make(StudioSession& session, const QString& text, StudioSheet& sheet)
{
    return new ICloudImportSheet(session, text, sheet);
}

QPushButton& ICloudImportSheet::addButton() const
{
    return *add_;
}

void ICloudImportSheet::follow()
{
    const ICloudImportModel& model = model_;
    const bool downloading = model.progress().has_value();
    if (field_->text() != model.text())
        field_->setText(model.text());
    field_->setEnabled(!downloading);
    lookUp_->setEnabled(model.canLookUp());

    const auto notALink = model.notALinkMessage();
    notALink_->setText(notALink.value_or(QString()));
    notALink_->setVisible(notALink.has_value());
    spinner_->setVisible(model.loading());

    const auto card = model.card();
    card_->setVisible(card.has_value());
    if (card) {
        cardTitle_->setText(card->title);
        sharedBy_->setText(card->sharedBy.value_or(QString()));
        sharedBy_->setVisible(card->sharedBy.has_value());
        counts_->setText(card->counts);
        note_->setText(card->note);
    }
    error_->setText(model.error().value_or(QString()));
    error_->setVisible(model.error().has_value());

    progress_->setVisible(downloading);
    if (const auto& progress = model.progress()) {
        bar_->setRange(0, static_cast<int>(std::clamp<std::int64_t>(std::max<std::int64_t>(progress->total, 1), 1, INT32_MAX)));
        bar_->setValue(static_cast<int>(std::clamp<std::int64_t>(progress->done, 0, INT32_MAX)));
        progressLabel_->setText(model.progressText().value_or(QString()));
    }

    add_->setText(model.addTitle());
    add_->setEnabled(model.canAdd());
}

void ICloudImportSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_.appear();
}

bool ICloudImportSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sheet_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        model_.cancel();
        return true;
    }
    // Return in the link field looks the link up, and is not the sheet's default button.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            model_.lookUp();
            return true;
        }
    }
    // The body takes the height of its rows once it has measured them: the sheet follows.
    if (watched == scroll_ && event->type() == QEvent::Resize && window() != this)
        QMetaObject::invokeMethod(window(), &QWidget::adjustSize, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

}  // namespace rirazovar
