#pragma once
// The maker's occasion page: what the poster celebrates, as ten kind tiles, and below them what the
// photos form for the chosen kind: a number typed or stepped (a birthday, years married, a year, with the
// year filter below a year), a family word picked among suggestions, a word of the user's own, or a
// drawn shape that needs nothing typed. Every control edits the maker's choices.
//
// While it is shown, a year poster's year is counted in the background whenever the year to count
// changes; leaving the page drops a count that has not finished.
#include <QList>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/task_cancellation.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_page_parts.h"
#include "app/maker/maker_year_filter.h"

namespace rirazovar {

// A word typed for the own-word kind as the poster keeps it: without white space, its first five
// characters (as the user sees them), in capitals of no particular language.
[[nodiscard]] std::string cleanedOccasionWord(std::string_view typed);
// A number typed for a number kind as the poster keeps it: its numeric characters, the first four.
[[nodiscard]] std::string cleanedOccasionNumber(std::string_view typed);

class MakerOccasionStep : public QWidget {
    Q_OBJECT
public:
    // The year the page counts for the choices: a year poster's year while only that year's photos are
    // used; none otherwise.
    [[nodiscard]] static std::optional<std::int64_t> countedYear(const MakerChoices& choices);

    // Nothing has the keyboard focus when the page appears, but for the own word's field. The model
    // outlives the page.
    explicit MakerOccasionStep(MakerModel& maker, QWidget* parent = nullptr);
    ~MakerOccasionStep() override;

    // The parts a user meets, for tests: a kind's tile; the controls of the chosen kind (none where it
    // has none).
    [[nodiscard]] MakerTile* kindTile(MakerKind kind) const;
    [[nodiscard]] QWidget& kindGrid() const { return *kindGrid_; }
    [[nodiscard]] QLineEdit* numberField() const { return numberField_; }
    [[nodiscard]] QLineEdit* wordField() const { return wordField_; }
    [[nodiscard]] QPushButton* lowerButton() const { return lower_; }
    [[nodiscard]] QPushButton* higherButton() const { return higher_; }
    [[nodiscard]] const QList<MakerChip*>& chips() const { return chips_; }
    [[nodiscard]] MakerYearFilter* yearFilter() const { return yearFilter_; }
    // The line of a shape kind.
    [[nodiscard]] QLabel* shapeLine() const { return shapeLine_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void chooseKind(MakerKind kind);
    void choicesChanged(const MakerChoices& from);
    // The entry of the chosen kind, made anew.
    void buildEntry();
    void clearEntry();
    // What the entry shows of the choices: the fields' texts and the chosen chip.
    void refreshEntry();
    void wordEdited(const QString& text);
    void numberEdited(const QString& text);
    // Starts the count again when the year to count changed.
    void followYearCount();

    MakerModel& maker_;
    QWidget* kindGrid_ = nullptr;
    std::map<MakerKind::Case, MakerTile*> tiles_;
    QWidget* entry_ = nullptr;
    QLineEdit* numberField_ = nullptr;
    QLineEdit* wordField_ = nullptr;
    QPushButton* lower_ = nullptr;
    QPushButton* higher_ = nullptr;
    QList<MakerChip*> chips_;
    MakerYearFilter* yearFilter_ = nullptr;
    QLabel* shapeLine_ = nullptr;

    // The count task: the year it counts, and its flag.
    std::optional<std::int64_t> countIdentity_;
    std::shared_ptr<TaskCancellation> countTask_;
};

}  // namespace rirazovar
