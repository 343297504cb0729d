#pragma once
// The strip at the top of the uploads tab through which the user adds friends' photos and videos by
// hand: what can be added and within which limits, "Choose files…" (a file panel whose choice goes to
// the project's file import, as dropped files do) and "Add from an iCloud link…" (the iCloud import
// sheet, with the link on the clipboard when there is one). Both are disabled while the project cannot
// be edited. Files dropped on the strip are taken by the drop curtain over the whole tab area.
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "app/friends/file_import.h"
#include "app/friends/upload_panel.h"

namespace rirazovar {

class StudioSession;

class UploadZone : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10;
    static constexpr double borderWidth = 1.5;
    static constexpr double dash = 6;
    static constexpr double gap = 4;
    static constexpr int padding = 14;

    // A kind of item the panel offers, by the extensions of its files; a folder has none.
    struct AllowedType {
        const char* name;
        std::vector<const char*> extensions;
    };
    // JPEG, PNG, HEIC, HEIF, TIFF and WebP images, MPEG-4, QuickTime and protected MPEG-4 videos, ZIP
    // archives, folders, and M4V videos, in that order.
    [[nodiscard]] static const std::vector<AllowedType>& allowedTypes();
    // The panel's filter: every extension of the allowed types, in lower and upper case (some file
    // choosers match patterns exactly).
    [[nodiscard]] static QString nameFilter();

    explicit UploadZone(StudioSession& session, QWidget* parent = nullptr);

    // "Choose files…": opens a new panel on its own, beside the studio, and returns; when it is
    // confirmed, its items go to the session's file import in the panel's order.
    void chooseFiles();
    // "Add from an iCloud link…": asks the studio for the iCloud import sheet, with the clipboard's text
    // when it holds an iCloud link and empty otherwise.
    void openICloudImport();

    [[nodiscard]] QPushButton& chooseButton() const { return *choose_; }
    [[nodiscard]] QPushButton& iCloudButton() const { return *iCloud_; }
    // The panel opened last, while it is open.
    [[nodiscard]] UploadPanel* panel() const { return panel_; }

    // Where the files chosen in the panel go; replaceable.
    FileImport importFiles = sessionFileImport();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButtons();

    QPointer<StudioSession> session_;
    QPushButton* choose_;
    QPushButton* iCloud_;
    QPointer<UploadPanel> panel_;
};

}  // namespace rirazovar
