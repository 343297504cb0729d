#pragma once
// The box of an order in a sheet: its priced lines, the total when there is more than one line, and a
// footer the sheet gives (terms, a note, buttons). Texts and amounts come localised and formatted.
#include <QString>
#include <QWidget>
#include <vector>

class QFont;
class QLabel;

namespace rirazovar {

struct OrderLine {
    QString label;  // its identity: the lines of one summary have different labels
    QString amount;
};

class OrderSummary : public QWidget {
    Q_OBJECT
public:
    // Takes the footer (none for no footer) as a child.
    OrderSummary(const std::vector<OrderLine>& lines, const QString& total, QWidget* footer = nullptr,
                 QWidget* parent = nullptr);

    // One row: the label at the left, the amount at the right, at least 8 points apart; read out as one.
    [[nodiscard]] static QWidget* row(const QString& label, const QString& amount, const QFont& font,
                                      QWidget* parent = nullptr);

    // The rows shown, in order, the total's last when there is one.
    [[nodiscard]] const std::vector<QWidget*>& rows() const { return rows_; }
    [[nodiscard]] bool hasTotal() const { return hasTotal_; }
    [[nodiscard]] QWidget* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QWidget*> rows_;
    bool hasTotal_ = false;
    QWidget* footer_ = nullptr;
};

}  // namespace rirazovar
