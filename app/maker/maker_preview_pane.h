#pragma once
// The right-hand pane of the maker's window: the poster as it comes out with the choices so far (on the
// sample photos until the subject's own are gathered), or on the size page the offered sizes to scale on
// a wall; under either, whose photos the preview uses and, while they are gathered, how far that has got
// or why it failed. It never asks for a render: the maker asks at each change of the choices, and the
// pane shows what its previews publish.
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/base/chosen_subject.h"
#include "app/maker/maker_studio.h"

namespace rirazovar {

class BusySpinner;
class MakerChoices;
class MakerHairline;
class MakerModel;
class MakerPreviews;
class MakerWall;
class StudioLink;

// The poster of the preview pane: the last preview, a new one fading in over it, or a placeholder sheet
// in the poster's orientation with a spinner or the render's failure; the progress line below it while
// a render runs. One element for assistive technology.
class MakerPosterBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 250;

    explicit MakerPosterBlock(QWidget* parent = nullptr);

    // What it shows: the preview and its key, whether a render runs, the failure, the placeholder's
    // orientation and whether the photos are the sample's.
    void setPreview(const QImage& image, const QString& key, bool rendering, const std::optional<QString>& error,
              bool portrait, bool sample);

    // The rectangle of the poster (or the placeholder) in the block.
    [[nodiscard]] QRectF posterRect() const;
    // The placeholder's text: the failure in the user's words; empty with a preview or without a failure.
    [[nodiscard]] QString placeholderText() const;
    [[nodiscard]] bool showsPlaceholder() const { return image_.isNull(); }
    [[nodiscard]] BusySpinner& spinner() const { return *spinner_; }
    [[nodiscard]] MakerHairline& hairline() const { return *hairline_; }

    [[nodiscard]] QSize sizeHint() const override { return {400, 300}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {60, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    [[nodiscard]] QRectF fitted(QSizeF aspect) const;
    [[nodiscard]] const QImage& shadow(QSize size);

    QImage image_;
    QString key_;
    QImage previous_;  // the preview the new one fades in over
    double fade_ = 1;
    bool portrait_ = false;
    std::optional<QString> error_;
    BusySpinner* spinner_;
    MakerHairline* hairline_;
    QVariantAnimation fadeAnimation_;
    QImage shadow_;
    QSize shadowSize_;
};

// The capsule under the poster that says whose photos the preview uses.
class MakerPhotoBadge : public QWidget {
    Q_OBJECT
public:
    explicit MakerPhotoBadge(QWidget* parent = nullptr);
    void setText(const QString& text);
    [[nodiscard]] QString text() const { return text_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

class MakerPreviewPane : public QWidget {
    Q_OBJECT
public:
    // What shows under the poster: nothing, the gathering's failure with "Choose again", or the gathering's
    // progress.
    enum class Status { none, failure, gathering };

    // The badge's text: the subject's photos, or the sample's until theirs are ready.
    [[nodiscard]] static QString badgeText(const ChosenSubject& subject, bool sample);
    // Decided in order: a failure before a finished gathering; while the sample shows, a gathering; none.
    [[nodiscard]] static Status statusOf(const std::optional<QString>& buildError,
                                         const std::optional<MakerStudio::Gathering>& gathering, bool sample);
    // "Gathering their photos…", or with a total "Gathering their photos: 35 of 600".
    [[nodiscard]] static QString gatheringText(const MakerStudio::BuildProgress& build);
    // The failure in the user's words.
    [[nodiscard]] static QString failureText(const QString& buildError);
    // The sizes on the wall: the catalogue's of the paper system in use, else the fixed list.
    [[nodiscard]] static std::vector<std::string> wallPapers(bool us);
    // Portrait when the occasion word has a background shape.
    [[nodiscard]] static bool isPortrait(const MakerChoices& choices);

    // The studio and the maker outlive the pane.
    MakerPreviewPane(MakerStudio& studio, MakerModel& maker, QWidget* parent = nullptr);

    [[nodiscard]] Status status() const { return status_; }
    // The wall on the size page; none on the others.
    [[nodiscard]] MakerWall* wall() const { return wall_; }
    [[nodiscard]] MakerPosterBlock& posterBlock() const { return *poster_; }
    [[nodiscard]] MakerPhotoBadge& badge() const { return *badge_; }
    [[nodiscard]] QLabel& statusLabel() const { return *statusText_; }
    [[nodiscard]] StudioLink& chooseAgain() const { return *chooseAgain_; }
    [[nodiscard]] QWidget& statusRow() const { return *statusRow_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshStatus();

    MakerStudio& studio_;
    MakerModel& maker_;
    QWidget* wallBlock_;
    MakerWall* wall_ = nullptr;
    MakerPosterBlock* poster_;
    MakerPhotoBadge* badge_;
    QWidget* statusRow_;
    QLabel* warning_;
    BusySpinner* statusSpinner_;
    QLabel* statusText_;
    StudioLink* chooseAgain_;
    Status status_ = Status::none;
};

}  // namespace rirazovar
