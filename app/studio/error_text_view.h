#pragma once
// A failure as a list or a sheet shows it: the friendly form of the raw text (ErrorText::friendly) in
// secondary ink and, when that differs from the raw text, a "Details" disclosure that opens the raw text
// in a small monospaced line that can be selected and copied. Both texts are plain text.
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace rirazovar {

class ErrorTextView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorTextView(const QString& raw, QWidget* parent = nullptr);

    [[nodiscard]] const QString& raw() const { return raw_; }
    // The text shown first: the friendly form.
    [[nodiscard]] QString shown() const;
    // Whether there is a disclosure (the friendly form differs from the raw text), and whether it is open.
    [[nodiscard]] bool hasDetails() const;
    [[nodiscard]] bool detailsShown() const;
    void setDetailsShown(bool shown);

private:
    QString raw_;
    QLabel* friendly_;
    QToolButton* disclosure_ = nullptr;
    QLabel* details_ = nullptr;
};

}  // namespace rirazovar
