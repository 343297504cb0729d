#pragma once
// Comes with "Studio window: its columns, the journey steps, the bottom bar, the sheets and the status
// toast": the window's tabs and its table of view factories. Only what the settings sidebar uses is
// declared here, under the names the window gives them; the window's own definitions replace this file.
//
// The sidebar places the design controls (made by a higher area) through the factories. It hands each
// control what it shows when it is made, and later changes through Qt properties of the control:
// "current" (QString) of a wording field and "hasCaption" (bool) of the caption face picker.
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

namespace rirazovar {

class StudioSession;

// The content column's tabs, in the window's order.
enum class StudioTab { mosaic, collection, uploads };

// Every tab in order.
[[nodiscard]] const std::array<StudioTab, 3>& studioTabs();
// The tab's short title: "Vizuvo", "Photos", "Friends".
[[nodiscard]] QString studioTabTitle(StudioTab tab);

class StudioViews {
public:
    // A one-line field that edits one wording member of the settings ("display_name", "caption",
    // "footer"): the value it shows, its accessible label and its prompt.
    struct WordingField {
        QString key;
        QString current;
        QString label;
        QString prompt;
    };
    // The columns of the background swatches: as many as fit, each `minimum` to `maximum` points wide,
    // `spacing` points apart.
    struct GridColumns {
        double minimum = 0;
        double maximum = 0;
        double spacing = 0;
    };

    std::function<QWidget*(StudioSession& session, const WordingField& field)> wordingField;
    std::function<QWidget*(StudioSession& session, const GridColumns& columns)> backgroundPicker;
    std::function<QWidget*(StudioSession& session)> textStylePicker;
    std::function<QWidget*(StudioSession& session)> nameSizeSlider;
    std::function<QWidget*(StudioSession& session, bool hasCaption)> captionFacePicker;

    // The factories of the application, filled at start (and by tests).
    [[nodiscard]] static StudioViews& shared();

    // The view its factory makes, or a placeholder naming the view while no factory is set. The
    // placeholder keeps the values it was given as its properties, as the real view would.
    [[nodiscard]] QWidget* makeWordingField(StudioSession& session, const WordingField& field, QWidget* parent) const;
    [[nodiscard]] QWidget* makeBackgroundPicker(StudioSession& session, const GridColumns& columns,
                                                QWidget* parent) const;
    [[nodiscard]] QWidget* makeTextStylePicker(StudioSession& session, QWidget* parent) const;
    [[nodiscard]] QWidget* makeNameSizeSlider(StudioSession& session, QWidget* parent) const;
    [[nodiscard]] QWidget* makeCaptionFacePicker(StudioSession& session, bool hasCaption, QWidget* parent) const;
};

// What a slot without a factory shows: the name of the view that comes there, in a dashed frame.
class ViewPlaceholder : public QWidget {
    Q_OBJECT
public:
    ViewPlaceholder(const QString& view, QWidget* parent = nullptr);

    [[nodiscard]] const QString& view() const { return view_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString view_;
};

}  // namespace rirazovar
