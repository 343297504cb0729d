#include "player/player_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSpacerItem>
#include <QSvgRenderer>
#include <QTranslator>

#include "engine/core/contents_folder.h"
#include "engine/core/localization.h"
#include "player/verero_app.h"
#include "show-support/show_scheme_handler.h"

namespace rirazovar {

PlayerWindow::PlayerWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    auto* open = new QAction(this);
    open->setShortcut(QKeySequence::Open);
    open->setShortcutContext(Qt::WindowShortcut);
    connect(open, &QAction::triggered, this, [] { presentOpenPanel(); });
    addAction(open);
    auto* fullScreen = new QAction(this);
    fullScreen->setShortcut(QKeySequence::FullScreen);
    fullScreen->setShortcutContext(Qt::WindowShortcut);
    connect(fullScreen, &QAction::triggered, this, &PlayerWindow::toggleFullScreen);
    addAction(fullScreen);
}

void PlayerWindow::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void PlayerWindow::centre()
{
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void PlayerWindow::closeEvent(QCloseEvent* event)
{
    emit willClose();
    QWidget::closeEvent(event);
}

QMessageBox* makePlayerAlert(QMessageBox::Icon icon, const QString& headline, const QString& informative, QWidget* parent,
                             int width)
{
    auto* box = new QMessageBox(icon, QString::fromUtf8(playerName), headline, QMessageBox::Ok, parent);
    box->setInformativeText(informative);
    // The box sizes itself to its texts; the spacer across its grid is what keeps it wider.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(std::max(width, titleBarWidth(box->windowTitle())), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

int titleBarWidth(const QString& title)
{
    // Title bars draw the title in bold, often a little larger than the interface's text, between the
    // window menu on one side and close, maximise and minimise on the other.
    constexpr int buttons = 4 * 32;
    constexpr int padding = 2 * 24;
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    return QFontMetrics(font).horizontalAdvance(title) + buttons + padding;
}

std::filesystem::path playerResourcesFolder()
{
    static const std::filesystem::path folder =
        contentsFolder(QCoreApplication::applicationDirPath().toStdString()) / "Resources" / "app";
    return folder;
}

void installPlayerLanguage()
{
    const QString code = ShowSchemeHandler::language();
    LocalizationCatalogue catalogue =
        readLocalizationCatalogue(playerResourcesFolder() / "localization" / (code.toStdString() + ".json"));
    catalogue.language = code.toStdString();
    installLocalization(std::move(catalogue));
    QLocale::setDefault(QLocale(code));
    // Qt's own texts: the buttons and labels of its dialogs.
    static QTranslator qtTexts;
    QCoreApplication::removeTranslator(&qtTexts);
    if (code != QLatin1String("en") && qtTexts.load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

QIcon playerIcon(std::string_view name, const QColor& colour, int points)
{
    QFile file(QString::fromStdString((playerResourcesFolder() / "assets" / "icons" / (std::string(name) + ".svg")).string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lucide draws its lines in currentColor.
    QByteArray svg = file.readAll();
    svg.replace("currentColor", colour.name(QColor::HexRgb).toUtf8());
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(points * scale, points * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace rirazovar
