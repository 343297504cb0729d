#include "player/tv_buttons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "player/player_window.h"
#include "show-support/localized.h"

namespace rirazovar {

namespace {

const QColor buttonText(0x1d, 0x1d, 0x1f);

QToolButton* capsuleButton(const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(playerIcon(icon, buttonText, 14));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TVButtons::TVButtons(QWidget* window, QWidget* parent) : QWidget(parent), window_(window)
{
    setObjectName(QStringLiteral("tvButtons"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);

    showOnTV_ = capsuleButton("tv", this);
    showOnTV_->setObjectName(QStringLiteral("showOnTV"));
    showOnTV_->setText(ui::localized("Show on TV"));
    showOnTV_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    showOnTV_->setToolTip(ui::localized("Move the show to the other display, full screen"));
    connect(showOnTV_, &QToolButton::clicked, this, [this] { moveToOtherDisplay(window_); });
    row->addWidget(showOnTV_);

    auto* help = capsuleButton("circle-help", this);
    help->setObjectName(QStringLiteral("tvHelp"));
    help->setToolTip(ui::localized("Play on a TV"));
    connect(help, &QToolButton::clicked, this, [this] { showTVHelp(window_); });
    row->addWidget(help);

    connect(qGuiApp, &QGuiApplication::screenAdded, this, &TVButtons::followScreens);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TVButtons::followScreens, Qt::QueuedConnection);
    followScreens();
}

void TVButtons::followScreens() { setScreens(static_cast<int>(QGuiApplication::screens().size())); }

void TVButtons::setScreens(int count)
{
    screens_ = count;
    showOnTV_->setVisible(screens_ >= 2);
    adjustSize();
}

void TVButtons::paintEvent(QPaintEvent*)
{
    // A light, slightly see-through capsule that reads over any picture of the show.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(QColor(245, 245, 247, 215));
    painter.drawRoundedRect(capsule, radius, radius);
}

std::optional<int> TVButtons::targetScreen(int count, std::optional<int> primary)
{
    if (count <= 0)
        return std::nullopt;
    if (!primary)
        return 0;
    for (int index = 0; index < count; ++index)
        if (index != *primary)
            return index;
    return count - 1;
}

void TVButtons::moveToOtherDisplay(QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto primary = screens.indexOf(QGuiApplication::primaryScreen());
    const auto target = targetScreen(static_cast<int>(screens.size()),
                                     primary >= 0 ? std::optional<int>(static_cast<int>(primary)) : std::nullopt);
    if (!target || window == nullptr)
        return;
    QScreen* screen = screens.at(*target);
    if (window->isFullScreen())
        window->showNormal();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && window->windowHandle() != nullptr)
        window->windowHandle()->setScreen(screen);
    window->setGeometry(screen->availableGeometry());
    QTimer::singleShot(fullScreenDelayMilliseconds, window, [window = QPointer<QWidget>(window)] {
        if (window)
            window->showFullScreen();
    });
}

QMessageBox* makeTVHelp(QWidget* parent)
{
    // Wide enough that each step reads on a line or two.
    constexpr int width = 460;
    QMessageBox* box = makePlayerAlert(
        QMessageBox::Information, QStringLiteral("<b>%1</b>").arg(ui::localized("Play on a TV").toHtmlEscaped()),
        QStringList{
            ui::localized("1. Connect the TV to this computer as a display (a cable, or a wireless display if your desktop offers one)."),
            ui::localized("2. In the display settings, use the TV as a separate display."),
            ui::localized("3. Click “Show on TV”: the show moves to the TV, full screen."),
            QString(),
            ui::localized("For videos, drag the player window to the TV and make it full screen."),
        }.join(u'\n'),
        parent, width);
    box->setObjectName(QStringLiteral("tvHelp"));
    box->setTextFormat(Qt::RichText);
    return box;
}

void showTVHelp(QWidget* parent)
{
    QMessageBox* box = makeTVHelp(parent);
    box->exec();
    delete box;
}

}  // namespace rirazovar
