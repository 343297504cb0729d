#pragma once
// A video of the project as a card of the uploads tab: the play symbol in the accent colour, the file's
// name, two lines on its length, picture size and file size, and "Download original", which saves a
// copy of the stored file where the user chooses; all on the studio's card (radius 10, margin 12). A
// card is a value: the grid that shows it paints it (VideoCardGrid).
#include <QPainter>
#include <QRectF>
#include <QString>
#include <filesystem>
#include <optional>

#include "app/look/studio_buttons.h"
#include "engine/core/json.h"

namespace rirazovar {

class StudioSession;

class VideoCard {
public:
    static constexpr double cornerRadius = 10;
    static constexpr double margin = 12;
    static constexpr double spacing = 12;      // between the symbol and the texts
    static constexpr double symbolSide = 30;
    static constexpr double lineSpacing = 3;   // between the texts

    struct Geometry {
        QRectF symbol;
        QRectF name;
        QRectF caption;
        QRectF link;  // "Download original", as wide as its text
    };

    VideoCard(StudioSession& session, JSON video);

    [[nodiscard]] StudioSession& session() const { return *session_; }
    [[nodiscard]] const JSON& video() const { return video_; }

    // The two lines under the name: "1:15 · 640 × 480" and "2.4 MB · original file". A length, size or
    // file size that is missing, of another kind, not finite or beyond a 64-bit count reads as unknown
    // ("Duration unknown"), 0 and zero.
    [[nodiscard]] static QString caption(const JSON& video);
    // The record's "filename", else "Video".
    [[nodiscard]] QString name() const;
    // data/videos/<stored_name>; none when the record names no file or a name that is not one safe file
    // name. The file need not exist.
    [[nodiscard]] std::optional<std::filesystem::path> storedFile() const;
    // The name the save panel suggests: the record's "filename", else "video.mp4".
    [[nodiscard]] QString suggestedName() const;
    // "Download original": the session saves a copy of the stored file, or says the file is not ready.
    void saveVideoFile() const;
    // What assistive technology reads: the name and the caption's lines.
    [[nodiscard]] QString accessibilityLabel() const;

    // A card of that width is this tall (the width does not change it: the texts keep to one line each).
    [[nodiscard]] static double height();
    [[nodiscard]] Geometry geometry(const QRectF& bounds) const;
    // Paints the card over its bounds, the link in the state given (the pointer over it, pressed).
    void paint(QPainter& painter, const QRectF& bounds, ButtonState link) const;

private:
    StudioSession* session_;
    JSON video_;
};

}  // namespace rirazovar
