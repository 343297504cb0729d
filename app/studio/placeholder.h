#pragma once
// What a view shows where it has nothing to show: a title and an explanation, centred in all the room
// the view is given (40 points of padding on every side). Both texts are shown as given (plain text,
// already in the user's language); the explanation can be selected and copied.
#include <QString>
#include <QWidget>

class QLabel;

namespace rirazovar {

class Placeholder : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 40;
    static constexpr int spacing = 8;

    Placeholder(const QString& title, const QString& detail, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString detail() const;
    [[nodiscard]] QLabel& titleLabel() const { return *title_; }
    [[nodiscard]] QLabel& detailLabel() const { return *detail_; }

private:
    QLabel* title_;
    QLabel* detail_;
};

}  // namespace rirazovar
