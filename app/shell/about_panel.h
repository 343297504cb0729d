#pragma once
// The About panel: the application's icon, name and version, and the credits of its fonts in a small,
// secondary, centred line.
#include <QDialog>

class QLabel;

namespace rirazovar {

class AboutPanel : public QDialog {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent = nullptr);

    [[nodiscard]] QLabel* nameLabel() const { return name_; }
    [[nodiscard]] QLabel* versionLabel() const { return version_; }
    [[nodiscard]] QLabel* creditsLabel() const { return credits_; }

    // This build's version, "0.1.0".
    [[nodiscard]] static QString version();

private:
    QLabel* name_;
    QLabel* version_;
    QLabel* credits_;
};

}  // namespace rirazovar
