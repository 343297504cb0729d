#pragma once
// The caption's face: four named tiles in two columns, each in its own face. Chosen is the layout's
// face, or its lettering style's default; a click stores the face in the layout, also the one chosen
// only by default. Disabled without a caption or a lettering style, and while the session is busy.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "app/look/lettering_line.h"
#include "engine/project/text_style.h"

class QAbstractButton;
class QLabel;

namespace rirazovar {

class StudioSession;

class CaptionFacePicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool hasCaption READ hasCaption WRITE setHasCaption)
public:
    CaptionFacePicker(StudioSession& session, bool hasCaption, QWidget* parent = nullptr);

    // The display name of a caption face id; an id outside the table capitalised ("small-caps" →
    // "Small-caps").
    [[nodiscard]] static QString faceName(QStringView id);
    // Each face at 11 points when set in capitals, else 14, made once; a face that cannot be made is
    // missing.
    [[nodiscard]] static const std::map<std::string, Font, std::less<>>& previewFonts();
    // The face's preview font, or the desktop's at 13 points.
    [[nodiscard]] static LetteringFace previewFont(const CaptionStyle& face);

    // The layout's face, else the default of its lettering style.
    [[nodiscard]] std::string currentFace() const;

    [[nodiscard]] bool hasCaption() const { return hasCaption_; }
    void setHasCaption(bool hasCaption);

    [[nodiscard]] const std::vector<QAbstractButton*>& tiles() const { return tiles_; }
    [[nodiscard]] QLabel* hint() const { return hint_; }

private:
    void refresh();

    QPointer<StudioSession> session_;
    bool hasCaption_ = false;
    QWidget* grid_ = nullptr;
    std::vector<QAbstractButton*> tiles_;
    QLabel* hint_ = nullptr;
};

}  // namespace rirazovar
