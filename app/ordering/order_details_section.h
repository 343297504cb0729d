#pragma once
// The order panel's details: the gift note for the packing slip, the note for our support team, the gift
// code with the address its receipt goes to, and the links that open the first three. A link, once used,
// stays gone, and its field stays open whatever is typed; the receipt's field shows while the gift code
// is not blank. Every field writes the panel's state as it is typed; the section follows the panel.
#include <QWidget>

class QLabel;
class QLineEdit;

namespace rirazovar {

class PrintOrderPanel;
class QuietLink;

class OrderDetailsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    explicit OrderDetailsSection(PrintOrderPanel& panel, QWidget* parent = nullptr);

    // The parts, for tests and for the view's pictures.
    [[nodiscard]] QLineEdit& noteField() const { return *note_; }
    [[nodiscard]] QWidget& supportNote() const { return *support_; }
    [[nodiscard]] QLineEdit& instructionsField() const { return *instructions_; }
    [[nodiscard]] QLineEdit& giftCodeField() const { return *giftCode_; }
    [[nodiscard]] QLineEdit& emailField() const { return *email_; }
    [[nodiscard]] QWidget& links() const { return *links_; }
    [[nodiscard]] QuietLink& noteLink() const { return *noteLink_; }
    [[nodiscard]] QuietLink& supportLink() const { return *supportLink_; }
    [[nodiscard]] QuietLink& giftLink() const { return *giftLink_; }

private:
    void follow();

    PrintOrderPanel& panel_;
    QLineEdit* note_;
    QWidget* support_;
    QLineEdit* instructions_;
    QLineEdit* giftCode_;
    QLineEdit* email_;
    QWidget* links_;
    QuietLink* noteLink_;
    QuietLink* supportLink_;
    QuietLink* giftLink_;
};

}  // namespace rirazovar
