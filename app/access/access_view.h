#pragma once
// The first screen while no project is open: why the application reads the Photos library, one panel for
// the state of Photos access (checking, the two system panels, granted, denied, no library), where it
// looked, and the way to another library. It keeps no state of its own: every change of the access model
// rebuilds what it shows.
//
// It knows nothing of the application model: going on to the choice of a subject, opening an existing
// project and a change to granted leave as signals, and the shell decides the step.
#include <QString>
#include <QWidget>
#include <filesystem>

#include "app/look/studio_palette.h"

class QAbstractButton;
class QVBoxLayout;

namespace rirazovar {

class PhotosAccess;

class AccessView : public QWidget {
    Q_OBJECT
public:
    // The widest the screen's column grows, and the room round it.
    static constexpr int columnWidth = 700;
    static constexpr int margin = 44;

    // `accent` colours the step numbers and the granted panel's label.
    explicit AccessView(PhotosAccess& access, AdaptiveColour accent = StudioPalette::coral, QWidget* parent = nullptr);

    [[nodiscard]] PhotosAccess& access() const { return access_; }

    // What the screen shows now: its title, the current state's panel, and the button Return presses
    // (none while checking).
    [[nodiscard]] QString title() const { return title_; }
    [[nodiscard]] QWidget* panel() const { return panel_; }
    [[nodiscard]] QAbstractButton* primaryButton() const { return primary_; }

    // "Allow access to Photos": there is no system question to ask here, so the library is tested at once.
    void requestAccess();

    // The path with the home folder written "~": each place the home folder's path stands as a whole
    // (followed by "/" or the end). A home of "/" or none leaves the path as it is.
    [[nodiscard]] static QString abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home);
    // A localised text with its bold parts between "**" as rich text: every part escaped, the inserted
    // value too (it stands where the marker of insertionMarker() is).
    [[nodiscard]] static QString boldMarkup(const QString& text, const QString& inserted = {});
    // What to give localized() in place of a value that boldMarkup() inserts afterwards.
    [[nodiscard]] static QString insertionMarker();

signals:
    // "Next: who it’s for".
    void nextRequested();
    // "Open an Existing Project…".
    void openProjectRequested();
    // The access model's state changed to granted while the screen was up (never for the state it found).
    void accessGranted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void stateChanged();
    [[nodiscard]] QWidget* makeHeader();
    [[nodiscard]] QWidget* makeLibraryCard();
    [[nodiscard]] QWidget* makePanel();
    [[nodiscard]] QWidget* makeStep(int number, const QString& markup);
    [[nodiscard]] QWidget* makeRelaunchNote();

    PhotosAccess& access_;
    AdaptiveColour accent_;
    QVBoxLayout* column_;
    QString title_;
    QWidget* panel_ = nullptr;
    QAbstractButton* primary_ = nullptr;
};

}  // namespace rirazovar
