#pragma once
// One saved composition in the saved-compositions sheet: its preview, its name, a line of facts (paper,
// number of photos, when it was saved), "Open" and "Save preview".
//
// The card reads its preview file on a worker the first time it is drawn (when it comes into view in
// the sheet's grid) and receives the image by a queued call; a card made again reads it again. The
// session is used only for its operations and its job (Open waits while one runs).
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "engine/core/json.h"

class QLabel;
class QPushButton;

namespace rirazovar {

class StudioLink;
class StudioSession;

class CompositionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    // The preview box: width to height.
    static constexpr double previewAspect = 1.414;

    // `record` is one of the session's composition summaries; `open` is what "Open" does.
    CompositionCard(StudioSession& session, JSON record, std::function<void()> open, QWidget* parent = nullptr);

    // "A2 · 240 photos · 1 May 2024, 09:30": the paper as stored, the count, the local time of saving, each
    // left out when the record lacks it in a readable form.
    [[nodiscard]] static QString factsLine(const JSON& record);
    // The file name "Save preview" suggests: the name (else "Composition") with "/" and ":" made "-", then
    // " preview.jpg".
    [[nodiscard]] static QString previewFileName(const JSON& record);

    [[nodiscard]] const JSON& record() const { return record_; }
    // Saves a copy of the composition's preview where the user chooses, or the session's notice that the
    // file is not ready.
    void savePreview();

    // The preview read so far; none before its answer, or when there was no image to read.
    [[nodiscard]] const std::optional<QImage>& image() const { return image_; }
    // The read has started (the card was drawn) and whether its answer came back.
    [[nodiscard]] bool loadStarted() const { return loadStarted_; }
    [[nodiscard]] bool loadFinished() const { return loadFinished_; }

    [[nodiscard]] QWidget& previewBox() const { return *preview_; }
    [[nodiscard]] QLabel& nameLabel() const { return *name_; }
    [[nodiscard]] QLabel& factsLabel() const { return *facts_; }
    [[nodiscard]] QPushButton& openButton() const { return *open_; }
    [[nodiscard]] StudioLink& savePreviewButton() const { return *savePreview_; }

private:
    class PreviewBox;

    void startLoad();
    void updateOpenButton();

    QPointer<StudioSession> session_;
    JSON record_;
    std::function<void()> openAction_;
    std::optional<QImage> image_;
    bool loadStarted_ = false;
    bool loadFinished_ = false;

    QWidget* preview_ = nullptr;  // the PreviewBox
    QLabel* name_ = nullptr;
    QLabel* facts_ = nullptr;
    QPushButton* open_ = nullptr;
    StudioLink* savePreview_ = nullptr;
};

}  // namespace rirazovar
