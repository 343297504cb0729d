#include "player/start_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "player/player_window.h"
#include "player/tv_buttons.h"
#include "player/verero_app.h"
#include "show-support/appearance.h"
#include "show-support/localized.h"

namespace rirazovar {

QColor footnoteGrey(bool dark) { return dark ? QColor(163, 163, 163) : QColor(92, 92, 92); }

StartView::StartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(40, 40, 40, 40);
    stack->setSpacing(18);
    stack->addStretch(1);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setAlignment(Qt::AlignCenter);
    stack->addWidget(icon);

    auto* title = new QLabel(QString::fromUtf8(playerName), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    QFont serif(QStringLiteral("serif"));
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(26);
    title->setFont(serif);
    stack->addWidget(title);

    auto* explanation = new QLabel(ui::localized("Open a show package made with Rirazovar, or a video of the show.") + u'\n'
                                       + ui::localized("Play it here, on a second screen or on a TV."),
                                   this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    stack->addWidget(explanation);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* open = new QPushButton(ui::localized("Open…"), this);
    open->setObjectName(QStringLiteral("open"));
    open->setDefault(true);
    open->setAutoDefault(true);
    open->setMinimumHeight(34);
    connect(open, &QPushButton::clicked, this, [this] { presentOpenPanel(window()); });
    row->addWidget(open);
    auto* tv = new QPushButton(ui::localized("Playing on a TV"), this);
    tv->setObjectName(QStringLiteral("playingOnTV"));
    tv->setAutoDefault(false);
    tv->setMinimumHeight(34);
    connect(tv, &QPushButton::clicked, this, [this] { showTVHelp(window()); });
    row->addWidget(tv);
    row->addStretch(1);
    stack->addLayout(row);
    // Large buttons: room around their titles.
    for (QPushButton* button : {open, tv})
        button->setMinimumWidth(button->sizeHint().width() + 28);

    auto* footnote = new QLabel(ui::localized("Your photos stay on this computer. Nothing is uploaded."), this);
    footnote->setObjectName(QStringLiteral("footnote"));
    footnote->setAlignment(Qt::AlignCenter);
    QFont caption = footnote->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    footnote->setFont(caption);
    stack->addWidget(footnote);
    stack->addStretch(1);

    connect(&Appearance::shared(), &Appearance::changed, this, &StartView::applyAppearance);
    applyAppearance();
    open->setFocus();
}

void StartView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyAppearance();
    QWidget::changeEvent(event);
}

void StartView::applyAppearance()
{
    const QColor grey = footnoteGrey(Appearance::shared().isDark());
    for (const char* name : {"explanation", "footnote"}) {
        auto* label = findChild<QLabel*>(QString::fromLatin1(name));
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, grey);
        label->setPalette(colours);
    }
    findChild<QLabel*>(QStringLiteral("icon"))->setPixmap(playerIcon("tv-minimal-play", grey, 54).pixmap(54, 54));
}

}  // namespace rirazovar
