#pragma once
// The screen after the maker's last Next: how the gathering of the subject's photos and the making of
// the first poster are going, with the faces found so far, and Cancel back to the caption page while
// the photos keep gathering. When building failed: the failure in the user's words, "Back to who it's
// for" and, once the photos are all gathered, "Try again".
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>

#include "app/maker/maker_studio.h"

namespace rirazovar {

class ErrorTextView;
class StudioFilledButton;
class StudioLabel;
class StudioQuietButton;

// The faces found so far, as squares filling the area: painted by one widget, each face scaled once per
// change of the squares' side.
class MakerFacesGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 4;
    // A face arrives growing from 0.6 of its size as it fades in, over this long.
    static constexpr int arrivalMilliseconds = 250;

    // The side of n squares (the faces, the photos to gather, at least one) that roughly fill the area:
    // never below 16 points or above 72.
    [[nodiscard]] static double sideFor(QSizeF area, std::int64_t faces, std::int64_t total);
    // How many squares of the side fit across the width, at least one.
    [[nodiscard]] static int columnsFor(double width, double side);

    explicit MakerFacesGrid(QWidget* parent = nullptr);

    void setFaces(const std::vector<MakerStudio::BuildProgress::Face>& faces, std::int64_t total);
    [[nodiscard]] double side() const;
    // Where each face is drawn, in order.
    [[nodiscard]] std::vector<QRectF> squares() const;
    // How often a face was scaled, for the check that a repaint scales nothing.
    [[nodiscard]] int scaledCount() const { return scaled_; }
    // How far the face has arrived, from 0 to 1 (1 once it is in place, and always with less motion).
    [[nodiscard]] double arrival(const QString& id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] const QPixmap& scaledFace(const MakerStudio::BuildProgress::Face& face, double side, double ratio);

    std::vector<MakerStudio::BuildProgress::Face> faces_;
    QHash<QString, qint64> arrived_;  // when each face arrived, on clock_
    QElapsedTimer clock_;
    QTimer frames_;
    std::int64_t total_ = 0;
    QHash<QString, QPixmap> scaledFaces_;
    double scaledSide_ = 0;
    int scaled_ = 0;
};

class MakerBuildingView : public QWidget {
    Q_OBJECT
public:
    // The title: the failure, the making of the poster once the photos are gathered, else their gathering.
    [[nodiscard]] static QString titleText(const std::optional<QString>& buildError, bool gatheringDone,
                                           const QString& subjectName, const QString& name);
    // The count beside the bar: a single space before the photos are counted and once they are gathered.
    [[nodiscard]] static QString countText(const MakerStudio::BuildProgress& build, bool gatheringDone);

    // The studio outlives the view; `name` is the name on the poster the building step carries.
    MakerBuildingView(MakerStudio& studio, QString name, QWidget* parent = nullptr);

    [[nodiscard]] const QString& name() const { return name_; }
    [[nodiscard]] StudioLabel& title() const { return *title_; }
    [[nodiscard]] QProgressBar& progressBar() const { return *bar_; }
    [[nodiscard]] QLabel& count() const { return *count_; }
    [[nodiscard]] QLabel& stage() const { return *stage_; }
    // The failure shown now; none without one.
    [[nodiscard]] ErrorTextView* errorText() const { return error_; }
    [[nodiscard]] StudioQuietButton& cancelButton() const { return *cancel_; }
    [[nodiscard]] StudioFilledButton& backButton() const { return *back_; }
    [[nodiscard]] StudioQuietButton& tryAgainButton() const { return *tryAgain_; }
    [[nodiscard]] MakerFacesGrid& faces() const { return *faces_; }
    [[nodiscard]] QWidget& progressPart() const { return *progressPart_; }
    [[nodiscard]] QWidget& errorPart() const { return *errorPart_; }

private:
    void refresh();
    [[nodiscard]] bool gatheringDone() const;

    MakerStudio& studio_;
    QString name_;
    StudioLabel* title_;
    QWidget* progressPart_;
    QProgressBar* bar_;
    QLabel* count_;
    StudioQuietButton* cancel_;
    QLabel* stage_;
    QWidget* errorPart_;
    QVBoxLayout* errorColumn_;
    ErrorTextView* error_ = nullptr;
    StudioFilledButton* back_;
    StudioQuietButton* tryAgain_;
    QWidget* facesArea_;
    MakerFacesGrid* faces_;
};

}  // namespace rirazovar
