#pragma once
// The content of a window sheet that is not there yet: its name and a Close button that dismisses it.
#include <QString>
#include <QWidget>

class QPushButton;

namespace rirazovar {

class SheetPlace : public QWidget {
    Q_OBJECT
public:
    SheetPlace(const QString& name, QWidget* parent = nullptr);

    [[nodiscard]] QPushButton& closeButton() const { return *close_; }

signals:
    // The sheet's own control asks to close it.
    void dismissed();

private:
    QPushButton* close_;
};

}  // namespace rirazovar
