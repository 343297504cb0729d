#pragma once
// The sheet "Name, shape and caption": the poster's name, its occasion (a number, a word or a background
// shape), the caption and the small line, edited together and saved as one "settings" edit. The
// occasion is checked as it is typed; notices say when a new one lays the photos out again and when
// the page turns to landscape. The sheet closes at once on Save; an edit the session refuses is told
// by the session's notice.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/json.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rirazovar {

class OccasionMark;
class StudioSession;

class WordingSheet : public QWidget {
    Q_OBJECT
public:
    // `dismiss` closes the sheet.
    WordingSheet(StudioSession& session, std::function<void()> dismiss, QWidget* parent = nullptr);

    // The three sample names of the name field's prompt: a first name, a family word for a grandmother
    // and a family name.
    [[nodiscard]] static QString namePrompt();
    // The typed occasion as it is kept: no white space anywhere, at most five characters as the user
    // sees them, in capitals.
    [[nodiscard]] static QString cleanedOccasion(const QString& typed);

    // The poster's texts now: posterText of the layout and settings; empty when the engine refuses.
    [[nodiscard]] JSON currentText() const;
    [[nodiscard]] bool occasionChanged() const;
    [[nodiscard]] bool occasionValid() const;
    // The shape picker's value: the shape's id, or "text".
    [[nodiscard]] QString shapeSelection() const;
    void chooseShape(const QString& tag);

    // The payload Save sends.
    [[nodiscard]] JSON payload() const;
    void save();
    void cancel();

    [[nodiscard]] QLineEdit* nameField() const { return name_; }
    [[nodiscard]] QComboBox* shapePicker() const { return shape_; }
    [[nodiscard]] QLineEdit* occasionField() const { return occasion_; }
    [[nodiscard]] QLineEdit* captionField() const { return caption_; }
    [[nodiscard]] QLineEdit* footerField() const { return footer_; }
    [[nodiscard]] OccasionMark* mark() const { return mark_; }
    [[nodiscard]] QWidget* newLayoutNotice() const { return newLayout_; }
    [[nodiscard]] QLabel* landscapeNotice() const { return landscape_; }
    [[nodiscard]] QPushButton* saveButton() const { return save_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    [[nodiscard]] const QString& occasion() const { return occasionText_; }
    void setOccasion(const QString& occasion);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void refresh();

    QPointer<StudioSession> session_;
    std::function<void()> dismiss_;
    QString occasionText_;
    bool updating_ = false;
    bool closed_ = false;
    QLineEdit* name_ = nullptr;
    QComboBox* shape_ = nullptr;
    QLineEdit* occasion_ = nullptr;
    QWidget* markHolder_ = nullptr;
    OccasionMark* mark_ = nullptr;
    QLineEdit* caption_ = nullptr;
    QLineEdit* footer_ = nullptr;
    QWidget* newLayout_ = nullptr;
    QLabel* landscape_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace rirazovar
