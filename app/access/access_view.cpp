#include "app/access/access_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/access/permission_drawings.h"
#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/cache_status.h"
#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/cache_progress_line.h"
#include "app/look/middle_elided_label.h"
#include "app/look/plain_label.h"
#include "app/look/rounded_box.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/system_images.h"
#include "app/studio/busy_spinner.h"

namespace rirazovar {

namespace {

using State = PhotosAccess::State;

// The one value a bold text inserts: a character of the private use area, which no catalogue holds.
constexpr QChar marker(0xE000);

// Names and paths of the library may look like markup: only our own bold texts are rich.
QLabel* plainLabel(const QString& text, const QFont& font, std::optional<AdaptiveColour> colour, QWidget* parent)
{
    QLabel* label = rirazovar::plainLabel(text, font, parent);
    if (colour)
        keepTextColour(*label, *colour);
    return label;
}

QLabel* iconLabel(std::string_view name, double points, AdaptiveColour colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SystemImage::pixmap(name, points, colour.resolved(), parent->devicePixelRatioF()));
    label->setFixedSize(static_cast<int>(points), static_cast<int>(points));
    return label;
}

// The studio's large controls: taller than the desktop's push buttons, with more room for the label.
template <typename Button>
Button* largeControl(Button* button)
{
    button->setAutoDefault(false);
    button->setMinimumHeight(32);
    button->setMinimumWidth(button->sizeHint().width() + 24);
    return button;
}

// A row of buttons, centred.
QWidget* centredRow(std::initializer_list<QWidget*> items, int spacing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    for (QWidget* item : items) {
        item->setParent(row);
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return row;
}

// A symbol before a headline.
QWidget* headlineRow(std::string_view symbol, const QString& text, std::optional<AdaptiveColour> colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QFont font = PlatformText::headline();
    const double size = QFontMetricsF(font).height();
    layout->addWidget(iconLabel(symbol, size, colour.value_or(StudioPalette::ink), row), 0, Qt::AlignTop);
    layout->addWidget(plainLabel(text, font, colour, row), 1);
    return row;
}

}  // namespace

AccessView::AccessView(PhotosAccess& access, AdaptiveColour accent, QWidget* parent)
    : QWidget(parent), access_(access), accent_(accent)
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("accessContent"));
    // Its height follows its width (the texts wrap): the scroll area asks for that, not for the height of
    // the narrowest layout.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(margin, margin, margin, margin);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(columnWidth);
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(22);
    centring->addStretch(0);
    centring->addWidget(holder, 1);
    centring->addStretch(0);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    setFocusPolicy(Qt::StrongFocus);

    connect(&access_, &PhotosAccess::stateChanged, this, &AccessView::stateChanged);
    connect(&access_, &PhotosAccess::libraryChanged, this, &AccessView::rebuild);
    connect(&access_, &PhotosAccess::visitedSettingsChanged, this, &AccessView::rebuild);
    // The symbols are drawn in the colours of one appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, &AccessView::rebuild);
    rebuild();
}

void AccessView::requestAccess()
{
    // No system question exists here: the answer is the test of the library.
    access_.probe();
}

QString AccessView::abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home)
{
    const QString text = QString::fromStdString(path.string());
    QString prefix = QString::fromStdString(home.string());
    while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (prefix.isEmpty() || prefix == QLatin1String("/"))
        return text;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        const qsizetype end = at + prefix.size();
        if (at < from || (end < text.size() && text[end] != QLatin1Char('/')))
            continue;
        result += text.mid(from, at - from) + QLatin1Char('~');
        from = end;
    }
    return result + text.mid(from);
}

QString AccessView::insertionMarker() { return QString(marker); }

QString AccessView::boldMarkup(const QString& text, const QString& inserted)
{
    const QStringList parts = text.split(QStringLiteral("**"));
    QString markup;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Escaped before the value goes in, and the value escaped on its own: nothing becomes markup.
        QString part = parts[i].toHtmlEscaped();
        part.replace(marker, inserted.toHtmlEscaped());
        // An unpaired "**" at the end stays as it was written.
        const bool bold = i % 2 == 1 && i + 1 < parts.size();
        markup += bold ? QStringLiteral("<b>") + part + QStringLiteral("</b>")
                       : (i % 2 == 1 ? QStringLiteral("**") + part : part);
    }
    return markup;
}

void AccessView::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && primary_ != nullptr && primary_->isEnabled()) {
        primary_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AccessView::stateChanged()
{
    rebuild();
    if (access_.state() == State::granted)
        emit accessGranted();
}

void AccessView::rebuild()
{
    // What is shown goes later: the button pressed may be among it, still inside its click.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    primary_ = nullptr;
    const State state = access_.state();
    QWidget* holder = column_->parentWidget();
    column_->addStretch(1);
    column_->addWidget(makeHeader());
    if (state == State::libraryMissing)
        column_->addWidget(makeLibraryCard());
    panel_ = makePanel();
    column_->addWidget(panel_);
    if (state != State::libraryMissing) {
        auto* other = new StudioLink(ui::localized("Use another Photos library…"), holder);
        other->setFont(PlatformText::callout());
        other->setObjectName(QStringLiteral("otherLibrary"));
        connect(other, &QAbstractButton::clicked, &access_, &PhotosAccess::chooseLibrary);
        column_->addWidget(other, 0, Qt::AlignLeft);
    }
    column_->addStretch(1);
}

QWidget* AccessView::makeHeader()
{
    auto* header = new QWidget(column_->parentWidget());
    header->setObjectName(QStringLiteral("header"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    QFont small = PlatformText::sized(QApplication::font(), 11);
    small.setWeight(QFont::DemiBold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    layout->addWidget(plainLabel(QLocale().toUpper(ui::localized("Photos")), small, StudioPalette::secondaryInk, header));

    title_ = access_.state() == State::granted ? ui::localized("Your Photos library is ready")
                                               : ui::localized("Let %@ see your photos", {appName()});
    auto* title = new StudioLabel(StyledText{{title_, StudioFont::studioTitle(), StudioPalette::headlineInk}}, header);
    title->setObjectName(QStringLiteral("title"));
    title->setHeading(true);
    layout->addWidget(title);

    layout->addWidget(plainLabel(ui::localized("To find every photo of the person you choose, %@ reads your Photos "
                                               "library on this computer. Your photos never leave this computer, and "
                                               "nothing in the library is changed.",
                                               {appName()}),
                                 PlatformText::body(), StudioPalette::secondaryInk, header));
    return header;
}

QWidget* AccessView::makeLibraryCard()
{
    auto* card = new RoundedBox(StudioPalette::faintFill, 10, column_->parentWidget());
    card->setObjectName(QStringLiteral("libraryCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->addWidget(iconLabel("photo.on.rectangle.angled", 22, StudioPalette::secondaryInk, card), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(ui::localized("Photos library"), PlatformText::caption(), StudioPalette::secondaryInk, card));
    auto* path = new MiddleElidedLabel(abbreviatedPath(access_.library(), access_.homeFolder()), card);
    path->setObjectName(QStringLiteral("libraryPath"));
    path->setFont(PlatformText::callout());
    texts->addWidget(path);
    row->addLayout(texts, 1);

    auto* choose = new QPushButton(ui::localized("Choose library…"), card);
    choose->setAutoDefault(false);
    connect(choose, &QAbstractButton::clicked, &access_, &PhotosAccess::chooseLibrary);
    row->addWidget(choose, 0, Qt::AlignVCenter);
    return card;
}

QWidget* AccessView::makeStep(int number, const QString& markup)
{
    auto* step = new QWidget;
    auto* row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* digit = new StudioLabel(StyledText{{QString::number(number), StudioFont::fraunces(17, 600, false), accent_}},
                                  step);
    digit->setFixedWidth(18);
    row->addWidget(digit, 0, Qt::AlignTop);
    auto* text = rirazovar::plainLabel(QString(), PlatformText::body(), step);
    // Our own bold markup: the one text here shown as rich text.
    text->setTextFormat(Qt::RichText);
    text->setText(markup);
    // The step's number and its first line share a baseline.
    text->setContentsMargins(0, 2, 0, 0);
    row->addWidget(text, 1, Qt::AlignTop);
    return step;
}

QWidget* AccessView::makeRelaunchNote()
{
    auto* note = new RoundedBox(StudioPalette::butterWash, 10, nullptr);
    note->setObjectName(QStringLiteral("relaunchNote"));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    const QFont font = PlatformText::callout();
    row->addWidget(iconLabel("arrow.clockwise.circle", QFontMetricsF(font).height(), StudioPalette::ink, note), 0,
                   Qt::AlignTop);
    row->addWidget(plainLabel(ui::localized("Already switched it on? The system sometimes applies it only after %@ restarts.",
                                            {appName()}),
                              font, std::nullopt, note),
                   1);
    auto* relaunch = new QPushButton(ui::localized("Relaunch"), note);
    relaunch->setAutoDefault(false);
    connect(relaunch, &QAbstractButton::clicked, &access_, &PhotosAccess::relaunch);
    row->addWidget(relaunch, 0, Qt::AlignVCenter);
    return note;
}

QWidget* AccessView::makePanel()
{
    auto* panel = new QWidget(column_->parentWidget());
    panel->setObjectName(QStringLiteral("panel"));
    const QString name = appName();
    switch (access_.state()) {
    case State::checking: {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* spinner = new BusySpinner(panel);
        spinner->setAccessibleName(ui::localized("Checking access to your Photos library…"));
        keepTextColour(*spinner, StudioPalette::secondaryInk);
        row->addWidget(spinner, 0, Qt::AlignTop);
        // The line on the system's own question is left out: no such question comes here.
        row->addWidget(plainLabel(ui::localized("Checking access to your Photos library…"), PlatformText::body(),
                                  std::nullopt, panel),
                       1, Qt::AlignTop);
        break;
    }
    case State::needsPermission: {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(28);
        auto* steps = new QVBoxLayout;
        steps->setSpacing(12);
        steps->addWidget(makeStep(1, boldMarkup(ui::localized("Click **Allow access to Photos**."))));
        steps->addWidget(makeStep(2, boldMarkup(ui::localized("The system asks once. Choose **Allow access to all Photos**, "
                                                              "so every photo of the person can be found."))));
        steps->addWidget(makeStep(3, boldMarkup(ui::localized("The people in your Photos appear here."))));
        steps->addSpacing(4);
        auto* allow = largeControl(new StudioFilledButton(ui::localized("Allow access to Photos"), panel));
        connect(allow, &QAbstractButton::clicked, this, &AccessView::requestAccess);
        steps->addWidget(allow, 0, Qt::AlignLeft);
        steps->addStretch(1);
        primary_ = allow;
        row->addLayout(steps, 1);
        row->addWidget(new PhotosPromptDrawing(panel), 0, Qt::AlignTop);
        break;
    }
    case State::photosDenied: {
        auto* stack = new QVBoxLayout(panel);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(16);
        auto* steps = new QVBoxLayout;
        steps->setSpacing(9);
        steps->addWidget(makeStep(1, boldMarkup(ui::localized("Click **Open System Settings**."))));
        steps->addWidget(makeStep(
            2, boldMarkup(ui::localized("Under Photos, set **%@** to **Full Access** (all photos).", {insertionMarker()}),
                          name)));
        steps->addWidget(makeStep(
            3, boldMarkup(ui::localized("Come back here. %@ checks again by itself.", {insertionMarker()}), name)));
        stack->addLayout(steps);
        stack->addWidget(new PhotosSettingsDrawing(panel), 0, Qt::AlignLeft);
        auto* open = largeControl(new StudioFilledButton(ui::localized("Open System Settings"), panel));
        connect(open, &QAbstractButton::clicked, &access_, &PhotosAccess::openSettings);
        auto* check = largeControl(new QPushButton(ui::localized("Check again"), panel));
        connect(check, &QAbstractButton::clicked, &access_, &PhotosAccess::probe);
        stack->addWidget(centredRow({open, check}, 12, panel));
        primary_ = open;
        if (access_.visitedSettings()) {
            QWidget* note = makeRelaunchNote();
            note->setParent(panel);
            stack->addWidget(note);
        }
        break;
    }
    case State::granted: {
        auto* stack = new QVBoxLayout(panel);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(16);
        stack->addWidget(headlineRow("checkmark.circle.fill", ui::localized("%@ can read this Photos library.", {name}),
                                     accent_, panel));
        stack->addWidget(new CacheProgressLine(CacheStatus::shared(), panel));
        auto* next = largeControl(new StudioFilledButton(ui::localized("Next: who it’s for"), panel));
        connect(next, &QAbstractButton::clicked, this, &AccessView::nextRequested);
        auto* open = new StudioLink(ui::localized("Open an Existing Project…"), panel);
        connect(open, &QAbstractButton::clicked, this, &AccessView::openProjectRequested);
        stack->addWidget(centredRow({next, open}, 14, panel));
        primary_ = next;
        break;
    }
    case State::denied: {
        auto* stack = new QVBoxLayout(panel);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(14);
        stack->addWidget(headlineRow("exclamationmark.triangle",
                                     ui::localized("%@ can’t open this Photos library right now.", {name}), std::nullopt,
                                     panel));
        stack->addWidget(plainLabel(ui::localized("Check that the library folder was copied completely and that you may "
                                                  "read it, or connect the disk it is on. Then check again, or choose "
                                                  "another library."),
                                    PlatformText::body(), StudioPalette::secondaryInk, panel));
        auto* check = largeControl(new StudioFilledButton(ui::localized("Check again"), panel));
        connect(check, &QAbstractButton::clicked, &access_, &PhotosAccess::probe);
        auto* choose = largeControl(new QPushButton(ui::localized("Choose library…"), panel));
        connect(choose, &QAbstractButton::clicked, &access_, &PhotosAccess::chooseLibrary);
        stack->addWidget(centredRow({check, choose}, 12, panel));
        primary_ = check;
        break;
    }
    case State::libraryMissing: {
        auto* stack = new QVBoxLayout(panel);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(14);
        stack->addWidget(headlineRow("exclamationmark.triangle", ui::localized("There is no Photos library at this location."),
                                     std::nullopt, panel));
        stack->addWidget(plainLabel(ui::localized("Choose the library folder you use, copied from a Mac or on a "
                                                  "connected disk. Its name ends in “.photoslibrary”."),
                                    PlatformText::body(), StudioPalette::secondaryInk, panel));
        auto* choose = largeControl(new StudioFilledButton(ui::localized("Choose library…"), panel));
        connect(choose, &QAbstractButton::clicked, &access_, &PhotosAccess::chooseLibrary);
        stack->addWidget(choose, 0, Qt::AlignLeft);
        primary_ = choose;
        break;
    }
    }
    return panel;
}

}  // namespace rirazovar
