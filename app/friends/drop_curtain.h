#pragma once
// Takes photos, videos, folders, zip archives and iCloud links dropped anywhere on the studio's tab area,
// and shows an overlay over the area while a drag of text or links hovers. A drop's files go to the
// project's file import in drop order; a text or link that holds an iCloud link opens the iCloud import
// sheet instead (the files before it are dropped, nothing after it is looked at). The poster itself is
// never changed by a drop: photos wait for review among the friends' uploads.
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/friends/file_import.h"

namespace rirazovar {

class StudioSession;

class DropCurtain : public QObject {
    Q_OBJECT
public:
    // One thing a drop carries: a file (a file's address), or a text (another address, plain text).
    struct Item {
        std::optional<std::filesystem::path> file;
        QString text;
        friend bool operator==(const Item&, const Item&) = default;
    };
    // The items of a drop in order: each address, a local file as a file and any other as its text;
    // without addresses, the plain text as one item; nothing else.
    [[nodiscard]] static std::vector<Item> items(const QMimeData& data);

    // Covers the area (the studio's content column) from now on; a child of it.
    DropCurtain(StudioSession& session, QWidget& area);

    [[nodiscard]] QWidget& overlay() const { return *overlay_; }
    // A drag of an accepted kind hovers over the area.
    [[nodiscard]] bool targeted() const { return targeted_; }

    // The drop: refused with a notice while the project cannot be edited (nothing is read); otherwise
    // the items are received from the event loop, and true is returned at once.
    bool acceptDrop(std::vector<Item> items);
    // Files to the import, or the first iCloud link to its sheet, or a notice that nothing was usable.
    void receiveDrop(const std::vector<Item>& items);

    // Where the files of a drop go; replaceable.
    FileImport importFiles = sessionFileImport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTargeted(bool targeted);

    QPointer<StudioSession> session_;
    QWidget& area_;
    QWidget* overlay_;
    bool targeted_ = false;
};

}  // namespace rirazovar
