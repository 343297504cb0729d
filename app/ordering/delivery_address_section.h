#pragma once
// "Deliver to" in the order panel: the delivery country among those the poster's paper goes to, the
// recipient's name, the address (on one line with "Change", as a search with suggestions, or in
// separate fields), an optional phone number for the courier, and the links between these. Every field
// writes the panel's state as it is typed; the section follows the panel.
#include <QWidget>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace rirazovar {

class PrintOrderPanel;
class QuietLink;

class DeliveryAddressSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int boxPadding = 8;
    static constexpr double boxCornerRadius = 6;
    static constexpr int postcodeWidth = 110;

    explicit DeliveryAddressSection(PrintOrderPanel& panel, QWidget* parent = nullptr);

    // The parts, for tests and for the view's pictures.
    [[nodiscard]] QComboBox& countryPicker() const { return *country_; }
    [[nodiscard]] QLabel& deliveryScope() const { return *scope_; }
    [[nodiscard]] QLineEdit& nameField() const { return *name_; }
    [[nodiscard]] QWidget& summary() const { return *summary_; }
    [[nodiscard]] QLabel& summaryText() const { return *summaryText_; }
    [[nodiscard]] QuietLink& changeLink() const { return *change_; }
    [[nodiscard]] QWidget& fields() const { return *fields_; }
    [[nodiscard]] QLineEdit& streetField() const { return *street_; }
    [[nodiscard]] QLineEdit& secondLineField() const { return *secondLine_; }
    [[nodiscard]] QLineEdit& postcodeField() const { return *postcode_; }
    [[nodiscard]] QLineEdit& cityField() const { return *city_; }
    [[nodiscard]] QLineEdit& stateField() const { return *state_; }
    [[nodiscard]] QWidget& search() const { return *search_; }
    [[nodiscard]] QLineEdit& searchField() const { return *query_; }
    // The suggestions shown, in order.
    [[nodiscard]] const std::vector<QAbstractButton*>& suggestions() const { return suggestionButtons_; }
    [[nodiscard]] QLineEdit& phoneField() const { return *phone_; }
    [[nodiscard]] QuietLink& byHandLink() const { return *byHand_; }
    [[nodiscard]] QuietLink& searchLink() const { return *searchAgain_; }
    [[nodiscard]] QuietLink& phoneLink() const { return *addPhone_; }

private:
    void followCountries();
    void followAddress();
    void followSuggestions();

    PrintOrderPanel& panel_;
    QComboBox* country_;
    QLabel* scope_;
    QLineEdit* name_;
    QWidget* summary_;
    QLabel* summaryText_;
    QuietLink* change_;
    QWidget* fields_;
    QLineEdit* street_;
    QLineEdit* secondLine_;
    QLineEdit* postcode_;
    QLineEdit* city_;
    QLineEdit* state_;
    QWidget* search_;
    QLineEdit* query_;
    QWidget* suggestionBox_;
    std::vector<QAbstractButton*> suggestionButtons_;
    QWidget* phoneRow_;
    QLineEdit* phone_;
    QuietLink* byHand_;
    QuietLink* searchAgain_;
    QuietLink* addPhone_;
};

}  // namespace rirazovar
