#pragma once
// What the export sheet shows once its run has started: a title for the run's state; while it runs the
// progress bar, the status line and the note to keep the window open, with "Cancel" (Escape); the
// finished video's name with "Show in Folder" and "Done"; or the failure in red with "Close". Follows the
// run's signals; "Done" and "Close" end the sheet through `close`.
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace rirazovar {

class ExportRun;
class StudioLabel;

class ExportRunPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 14;

    using Reveal = std::function<void(const std::filesystem::path& file)>;

    ExportRunPanel(ExportRun& run, std::function<void()> close, QWidget* parent = nullptr);

    // Shows the finished file in the file manager (revealInFileManager); tests set their own.
    Reveal reveal;

    [[nodiscard]] StudioLabel& title() const { return *title_; }
    [[nodiscard]] QLabel& errorLabel() const { return *error_; }
    [[nodiscard]] QProgressBar& progressBar() const { return *bar_; }
    [[nodiscard]] QLabel& statusLabel() const { return *status_; }
    [[nodiscard]] QLabel& noteLabel() const { return *note_; }
    [[nodiscard]] QLabel& fileLabel() const { return *file_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }
    [[nodiscard]] QPushButton& revealButton() const { return *reveal_; }
    [[nodiscard]] QPushButton& doneButton() const { return *done_; }
    [[nodiscard]] QPushButton& closeButton() const { return *closeButton_; }

    // Brings every part up to the run's state now (the status line's time left included).
    void follow();

private:
    QPointer<ExportRun> run_;
    StudioLabel* title_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* running_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* file_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace rirazovar
