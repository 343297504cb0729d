#pragma once
// The "Report a problem" sheet: a title, the prompt over a text box for the user's description, the
// choice to include the crash and hang records (with their count), a note on what the report holds, the
// report itself behind "Show the report", and "Save report…", "Cancel" and, when there is a support
// address, "Create email…". Made for a StudioSheet, fresh for each opening: Cancel, a saved report and
// a mail handed over end the sheet it is in. It shows its model (ReportProblemModel) and calls it.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/feedback/report_problem_model.h"

class QCheckBox;
class QFileSystemWatcher;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace rirazovar {

class StudioLabel;

class ReportProblemSheet : public QWidget {
    Q_OBJECT
public:
    // The save panel: over the sheet, proposing the name; the chosen location, or none when cancelled.
    using SavePanel = std::function<std::optional<std::filesystem::path>(QWidget* over, const QString& proposedName)>;

    static constexpr int sheetWidth = 520;

    // The application's: its setup, and the desktop's save dialog.
    explicit ReportProblemSheet(QWidget* parent = nullptr);
    ReportProblemSheet(ReportProblemModel::Setup setup, SavePanel savePanel, QWidget* parent = nullptr);

    [[nodiscard]] ReportProblemModel& model() const { return *model_; }
    [[nodiscard]] const std::optional<QString>& supportEmail() const { return model_->supportEmail(); }

    // "Save report…": asks where, then saves there; closes the sheet once saved. Cancelled, or failed
    // (the sheet then says why), the sheet stays.
    void save();
    // "Create email…": hands the report to the mail program; closes the sheet once it has taken it.
    void sendEmail();

    [[nodiscard]] StudioLabel& title() const { return *title_; }
    [[nodiscard]] QPlainTextEdit& descriptionEditor() const { return *editor_; }
    [[nodiscard]] QCheckBox& includeBox() const { return *include_; }
    [[nodiscard]] StudioLabel& note() const { return *note_; }
    [[nodiscard]] QToolButton& disclosure() const { return *disclosure_; }
    [[nodiscard]] QPlainTextEdit& previewView() const { return *preview_; }
    [[nodiscard]] QLabel& errorLabel() const { return *error_; }
    [[nodiscard]] QPushButton& saveButton() const { return *save_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }
    // None without a support address.
    [[nodiscard]] QPushButton* emailButton() const { return email_; }

    // The width is fixed: the height is the one its texts need at that width, which is also the least, so
    // that the sheet's window takes it (asked for a height by width, the window would size the texts at
    // their narrowest).
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The sheet it is in has been ended by its own controls.
    void dismissed();

private:
    void dismiss();
    // The parts that follow the records and the text.
    void showRecords();
    void showPreview();
    void showEmailState();
    void showError();
    void watchFolder();
    // The window takes the content's new height (the preview opened or closed, an error shown).
    void fitWindow();

    ReportProblemModel* model_;
    SavePanel savePanel_;
    StudioLabel* title_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QCheckBox* include_ = nullptr;
    StudioLabel* note_ = nullptr;
    QToolButton* disclosure_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* email_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
};

}  // namespace rirazovar
