#pragma once
// The sheet that keeps the current mosaic as a named composition: a name field with a proposed name,
// Cancel and Save. Save sends "save-composition" with the name exactly as typed and closes the sheet at
// once; the session reports how it went.
//
// Save is possible only while the name is not blank, has at most 100 characters as typed and no job
// runs. Return in the name field reaches the sheet's default button, Save, and so does nothing while
// Save is disabled: the sheet stays open with the name.
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>

class QLineEdit;
class QPushButton;

namespace rirazovar {

class SheetHeader;
class StudioFilledButton;
class StudioSession;
class StudioSheet;

class SaveCompositionSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;
    static constexpr int padding = 22;
    static constexpr int spacing = 14;
    // In user-perceived characters, the spaces around the name included.
    static constexpr std::size_t maximumNameLength = 100;

    // Made anew each time the window presents the sheet, as the content of `sheet` (a child of it from
    // the start), which it ends.
    SaveCompositionSheet(StudioSession& session, StudioSheet& sheet);

    // The name proposed for the session's poster on `today`: its name and occasion (a shape's noun for a
    // shape), else "Vizuvo"; the paper's label; the day in the locale's numeric form; joined by " · ".
    [[nodiscard]] static QString defaultName(const StudioSession& session, QDate today = QDate::currentDate());
    // Whether a name as typed may be saved, job aside: not blank (spaces and tabs) and not too long.
    [[nodiscard]] static bool acceptsName(const QString& name);

    [[nodiscard]] QString name() const;
    void setName(const QString& name);
    // The name may be saved and no job runs: Save is enabled.
    [[nodiscard]] bool canSave() const;
    // Sends the name and closes the sheet, when Save is enabled; otherwise nothing.
    void save();

    [[nodiscard]] SheetHeader& header() const { return *header_; }
    [[nodiscard]] QLineEdit& nameField() const { return *name_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }
    [[nodiscard]] StudioFilledButton& saveButton() const { return *save_; }

    // The sheet's width, and the height its content takes at that width (the subtitle wraps): the sheet
    // is no taller than that.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The first time the sheet appears with an empty name, the proposed name fills the field.
    void showEvent(QShowEvent* event) override;

private:
    void updateSaveButton();

    QPointer<StudioSession> session_;
    QPointer<StudioSheet> sheet_;
    bool appeared_ = false;
    SheetHeader* header_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* cancel_ = nullptr;
    StudioFilledButton* save_ = nullptr;
};

}  // namespace rirazovar
