#pragma once
// What every window of the Ruvu Verero shares: a top-level window that tells when it closes (the
// window stays alive until whoever keeps it lets it go), F11 for full screen and Ctrl+O for "Open…";
// and what the player reads from its resources: the folder, its interface language and its icons.
#include <QColor>
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <string_view>

class QCloseEvent;

namespace rirazovar {

class PlayerWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlayerWindow(QWidget* parent = nullptr);

    // Full screen and back, as the window's full-screen control does elsewhere.
    void toggleFullScreen();
    // Places the window in the middle of the available area of its screen.
    void centre();

signals:
    // The window is closing: it is hidden, not yet destroyed.
    void willClose();

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The player's name, shown as it stands in every language.
inline constexpr const char* playerName = "Rirazovar Ruvu Verero";
// The application id: the player's desktop entry, D-Bus name and object path.
inline constexpr const char* playerApplicationID = "com.tarnwhistle.RuvuVerero";
inline constexpr const char* playerObjectPath = "/com/tarnwhistle/RuvuVerero";

// An alert of the player, not yet shown: the player's name as its title, a headline, an informative
// text and OK. It is at least `width` wide, and wide enough that a desktop's title bar shows the whole
// name beside its buttons.
[[nodiscard]] QMessageBox* makePlayerAlert(QMessageBox::Icon icon, const QString& headline, const QString& informative,
                                           QWidget* parent = nullptr, int width = 0);
// The width an alert's title needs in a title bar: the name in the bold title font, and room for the
// window's buttons beside it.
[[nodiscard]] int titleBarWidth(const QString& title);

// Resources/app for this program: its languages, icons and the show web application.
[[nodiscard]] std::filesystem::path playerResourcesFolder();
// Speaks the first preferred language when it is one of the seven (the show page's language), else
// English: the catalogue of Resources/app/localization and Qt's own texts for its dialogs.
void installPlayerLanguage();
// A Lucide icon of the assets (tv, play …) drawn in one colour; a null icon when the file is missing.
[[nodiscard]] QIcon playerIcon(std::string_view name, const QColor& colour, int points = 16);

}  // namespace rirazovar
