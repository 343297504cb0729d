#include "app/design/wording_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/base/shape_noun.h"
#include "app/design/wording_field.h"
#include "app/look/brand_marks.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/occasion_section.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_settings.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

constexpr const char* textTag = "text";

// Whether the typed occasion is another than the poster's (a poster without one has none to keep).
bool differs(const std::optional<std::string>& poster, const QString& occasion)
{
    return !poster || qtext(*poster) != occasion;
}

QLineEdit* field(const QString& label, const QString& prompt, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(prompt);
    return edit;
}

// A group: its label in the callout font at medium weight, 5 above its content.
QVBoxLayout* group(const QString& label, QVBoxLayout& into, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, parent);
    title->setTextFormat(Qt::PlainText);
    QFont font = PlatformText::callout();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    column->addWidget(title);
    into.addLayout(column);
    return column;
}

}  // namespace

QString WordingSheet::namePrompt()
{
    return ui::localized("For example: Anna, Grandma or the Millers");
}

QString WordingSheet::cleanedOccasion(const QString& typed)
{
    QString compact;
    for (const QChar c : typed)
        if (!c.isSpace())
            compact += c;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, compact);
    qsizetype end = 0;
    for (int count = 0; count < 5; ++count) {
        const qsizetype next = characters.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return QLocale().toUpper(compact.left(end));
}

WordingSheet::WordingSheet(StudioSession& session, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), session_(&session), dismiss_(std::move(dismiss))
{
    setObjectName(QStringLiteral("wordingSheet"));
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);

    auto* title = new QLabel(ui::localized("Name, shape and caption"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(PlatformText::body());
    column->addWidget(title);

    name_ = field(ui::localized("Name"), namePrompt(), this);
    name_->setObjectName(QStringLiteral("name"));
    group(ui::localized("Name on the poster"), *column, this)->addWidget(name_);

    auto* shapeRow = new QHBoxLayout;
    shapeRow->setSpacing(8);
    shape_ = new QComboBox(this);
    shape_->setObjectName(QStringLiteral("shape"));
    shape_->setFixedWidth(170);
    shape_->setAccessibleName(ui::localized("Shape"));
    shape_->addItem(ui::localized("Number or word"), QString::fromLatin1(textTag));
    for (const Shapes::Shape& shape : Shapes::all())
        shape_->addItem(OccasionSection::capitalisedNoun(localizedNoun(shape)), qtext(shape.id));
    occasion_ = new QLineEdit(this);
    occasion_->setObjectName(QStringLiteral("occasion"));
    occasion_->setPlaceholderText(QStringLiteral("40"));
    occasion_->setAccessibleName(ui::localized("Number or word"));
    occasion_->setFixedWidth(90);
    markHolder_ = new QWidget(this);
    markHolder_->setMinimumWidth(30);
    auto* markLayout = new QHBoxLayout(markHolder_);
    markLayout->setContentsMargins(0, 0, 0, 0);
    shapeRow->addWidget(shape_);
    shapeRow->addWidget(occasion_);
    shapeRow->addWidget(markHolder_);
    shapeRow->addStretch(1);
    group(ui::localized("Shape"), *column, this)->addLayout(shapeRow);

    caption_ = field(ui::localized("Caption"), ui::localized("A line under the mosaic"), this);
    caption_->setObjectName(QStringLiteral("caption"));
    group(ui::localized("Caption"), *column, this)->addWidget(caption_);
    footer_ = field(ui::localized("Small line"), ui::localized("Optional, for example: Original since 1986"), this);
    footer_->setObjectName(QStringLiteral("footer"));
    group(ui::localized("Small line at the bottom"), *column, this)->addWidget(footer_);

    // The notices: the info symbol beside the first; the second lines up with its text.
    newLayout_ = new QWidget(this);
    newLayout_->setObjectName(QStringLiteral("newLayoutNotice"));
    auto* notices = new QVBoxLayout(newLayout_);
    notices->setContentsMargins(0, 0, 0, 0);
    notices->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    auto* info = new QLabel(newLayout_);
    info->setPixmap(SystemImage::pixmap("info.circle", 16, StudioPalette::secondaryInk.resolved(), devicePixelRatioF()));
    info->setFixedWidth(18);
    first->addWidget(info, 0, Qt::AlignTop);
    auto* newLayoutText = new QLabel(
        ui::localized("A new number, word or shape lays the photos out again. Your kept photos stay in."), newLayout_);
    newLayoutText->setTextFormat(Qt::PlainText);
    newLayoutText->setWordWrap(true);
    newLayoutText->setFont(PlatformText::callout());
    keepTextColour(*newLayoutText, StudioPalette::secondaryInk);
    first->addWidget(newLayoutText, 1);
    notices->addLayout(first);
    landscape_ = new QLabel(ui::localized("The page turns to landscape so the word or number reads well."), newLayout_);
    landscape_->setObjectName(QStringLiteral("landscapeNotice"));
    landscape_->setTextFormat(Qt::PlainText);
    landscape_->setWordWrap(true);
    landscape_->setFont(PlatformText::callout());
    landscape_->setContentsMargins(26, 0, 0, 0);
    keepTextColour(*landscape_, StudioPalette::secondaryInk);
    notices->addWidget(landscape_);
    column->addWidget(newLayout_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(ui::localized("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoDefault(false);
    save_ = new StudioFilledButton(ui::localized("Save"), this);
    save_->setObjectName(QStringLiteral("save"));
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &WordingSheet::cancel);
    connect(save_, &QPushButton::clicked, this, &WordingSheet::save);
    for (QLineEdit* edit : {name_, caption_, footer_, occasion_})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (save_->isEnabled())
                save();
        });
    connect(occasion_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (!updating_)
            setOccasion(cleanedOccasion(typed));
    });
    connect(shape_, &QComboBox::activated, this, [this](int index) {
        if (!updating_)
            chooseShape(shape_->itemData(index).toString());
    });
    connect(&session, &StudioSession::layoutChanged, this, &WordingSheet::refresh);
    connect(&session, &StudioSession::settingsChanged, this, &WordingSheet::refresh);
    connect(&session, &StudioSession::jobChanged, this, &WordingSheet::refresh);
    fill();
}

JSON WordingSheet::currentText() const
{
    if (!session_)
        return JSON::object();
    try {
        return Engine::posterText(session_->layout(), session_->settings());
    } catch (const EngineError&) {
        return JSON::object();
    }
}

void WordingSheet::fill()
{
    const JSON current = currentText();
    const auto member = [&current](std::string_view key, const char* fallback) {
        return qtext(stringMember(current, key).value_or(std::string(fallback)));
    };
    name_->setText(member("title", ""));
    caption_->setText(member("caption", ""));
    footer_->setText(member("years", ""));
    setOccasion(member("occasion", "40"));
}

bool WordingSheet::occasionChanged() const { return differs(stringMember(currentText(), "occasion"), occasionText_); }

bool WordingSheet::occasionValid() const
{
    try {
        (void)Engine::validOccasion(occasionText_.toStdString());
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

QString WordingSheet::shapeSelection() const
{
    if (const auto shape = Shapes::shape(occasionText_.toStdString()))
        return qtext(shape->id);
    return QString::fromLatin1(textTag);
}

void WordingSheet::chooseShape(const QString& tag)
{
    for (const Shapes::Shape& shape : Shapes::all())
        if (qtext(shape.id) == tag) {
            setOccasion(qtext(shape.symbol));
            return;
        }
    if (Shapes::shape(occasionText_.toStdString()))
        setOccasion(QStringLiteral("40"));
    else
        refresh();
}

void WordingSheet::setOccasion(const QString& occasion)
{
    const bool changed = occasion != occasionText_ || mark_ == nullptr;
    occasionText_ = occasion;
    if (occasion_->text() != occasion) {
        const int cursor = occasion_->cursorPosition();
        occasion_->setText(occasion);
        occasion_->setCursorPosition(std::min<int>(cursor, static_cast<int>(occasion.size())));
    }
    if (changed) {
        // The mark is made again for each occasion, as its shape may change.
        delete mark_;
        mark_ = new OccasionMark(occasionValid() ? occasionText_ : QStringLiteral("?"), 22, markHolder_);
        mark_->setObjectName(QStringLiteral("mark"));
        markHolder_->layout()->addWidget(mark_);
    }
    refresh();
}

void WordingSheet::refresh()
{
    if (!session_)
        return;
    updating_ = true;
    const QString selection = shapeSelection();
    shape_->setCurrentIndex(std::max(0, shape_->findData(selection)));
    updating_ = false;
    occasion_->setVisible(selection == QLatin1String(textTag));

    // The poster's texts are made once here: the sheet refreshes at every keystroke and every edit.
    const auto from = stringMember(currentText(), "occasion");
    const bool valid = occasionValid();
    const bool notice = differs(from, occasionText_) && valid;
    newLayout_->setVisible(notice);
    const bool turns =
        notice && Engine::turnsLandscape(from, occasionText_.toStdString(), Engine::isPortrait(session_->settings()));
    landscape_->setVisible(turns);
    save_->setEnabled(valid && !session_->job().busy);
}

JSON WordingSheet::payload() const
{
    return JSON::object({
        {"display_name", JSON(WordingField::trimmed(name_->text()).toStdString())},
        {"occasion", JSON(occasionText_.toStdString())},
        {"caption", JSON(WordingField::trimmed(caption_->text()).toStdString())},
        {"footer", JSON(WordingField::trimmed(footer_->text()).toStdString())},
    });
}

void WordingSheet::save()
{
    // Return in a field and the dialog's default button may both ask: the sheet saves once.
    if (!save_->isEnabled() || closed_)
        return;
    closed_ = true;
    if (session_)
        session_->run(QStringLiteral("settings"), payload());
    // The sheet does not wait for the edit: a refusal is the session's notice.
    if (dismiss_)
        dismiss_();
}

void WordingSheet::cancel()
{
    if (closed_)
        return;
    closed_ = true;
    if (dismiss_)
        dismiss_();
}

void WordingSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace rirazovar
