#pragma once
// Choosing the interface language: the globe menu of the window's toolbar (LanguageMenu) and the
// "Language" submenu of the application menu (LanguageCommands). Both store the choice at once; a choice
// that changes the language spoken offers to restart, since the language is fixed when the application
// starts.
#include <QMenu>
#include <QToolButton>
#include <optional>

class QMessageBox;

namespace rirazovar {

// Stores the choice (a code, or none for "Same as System") and tells whether it changes the language the
// application speaks, which needs a restart.
[[nodiscard]] bool storeLanguageChoice(const std::optional<QString>& choice);

// A globe button named after the running language. Its menu offers "Same as System" and the seven
// languages, the stored one marked; a choice that needs a restart asks inside the window.
class LanguageMenu : public QToolButton {
    Q_OBJECT
public:
    explicit LanguageMenu(QWidget* parent = nullptr);

    void choose(const std::optional<QString>& choice);

    [[nodiscard]] QMenu* languageMenu() const { return menu_; }
    // The choice the restart question is up for, while it is shown.
    [[nodiscard]] const std::optional<std::optional<QString>>& pending() const { return pending_; }
    [[nodiscard]] QMessageBox* restartAlert() const { return alert_; }

private:
    void rebuildMenu();
    void askToRestart(const std::optional<QString>& choice);

    QMenu* menu_;
    QMessageBox* alert_ = nullptr;
    std::optional<std::optional<QString>> pending_;
};

// The "Language" submenu: "Same as System", then each language as flag, code and name (the Dutch row reads
// 🇳🇱  NL  ·  Nederlands), the stored one marked. A choice that needs a restart asks in a modal alert.
class LanguageCommands : public QMenu {
    Q_OBJECT
public:
    explicit LanguageCommands(QWidget* parent = nullptr);

    void choose(const std::optional<QString>& choice);
    // Reads the stored choice again; done each time the menu opens.
    void refresh();
};

}  // namespace rirazovar
