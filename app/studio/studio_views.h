#pragma once
// The views of higher areas that the studio window shows. An area includes only the areas below it, so
// the window cannot make the collection tab, the storefront or the friends' sheets itself: the
// application fills this table of makers at start, and the window asks it. A maker left empty gives a
// placeholder that names the view (an empty command is simply not offered); tests fill the table with
// stand-ins.
//
// Views are made without a parent; the window places them and owns them. A sheet's view is made for the
// StudioSheet that shows it and ends it with StudioSheet::finish().
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rirazovar {

class DesignChoice;
class StudioSession;
class StudioSheet;
struct Completion;

struct StudioViews {
    using SessionView = std::function<QWidget*(StudioSession& session)>;
    using SheetView = std::function<QWidget*(StudioSession& session, StudioSheet& sheet)>;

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

    // --- The sidebar's design controls ---
    // The sidebar hands each control what it shows when it is made, and later changes through the
    // control's Qt properties: "current" (QString) of a wording field and "hasCaption" (bool) of the
    // caption face picker.

    std::function<QWidget*(StudioSession& session, const WordingField& field)> wordingField;
    std::function<QWidget*(StudioSession& session, const GridColumns& columns)> backgroundPicker;
    SessionView textStylePicker;
    SessionView nameSizeSlider;
    std::function<QWidget*(StudioSession& session, bool hasCaption)> captionFacePicker;
    // The project's print orders, in the printing section.
    SessionView printOrdersList;

    // --- The sidebar's header ---

    // The open project's title, with the menu that switches to another project or starts a new one.
    // Made again whenever the title changes.
    std::function<QWidget*(StudioSession& session, const QString& title)> projectSwitcher;

    // --- The sidebar's size and printing sections ---

    // The size preview: the paper beside a person of 1.70 m, at the one scale that fits every paper of
    // `scale` (the sizes offered), so that another paper changes the poster and never the person.
    std::function<QWidget*(const std::string& paper, bool portrait, const std::vector<std::string>& scale)> sizeScale;
    // How to print the poster elsewhere, at the paper's size in the orientation.
    std::function<QWidget*(const std::string& paper, bool portrait)> printItYourself;

    // --- The content column ---

    // The collection tab: every photo of the project, chosen and acted on.
    SessionView collection;
    // The uploads tab: friends' photos to review.
    SessionView uploads;
    // The first-time tips strip over the mosaic; `dismiss` hides it for good.
    std::function<QWidget*(std::function<void()> dismiss)> tips;
    // The print preparation panel, above the content while the session has a print job.
    SessionView printPanel;
    // The gift choice, embedded in the column at the choose and order steps (no package chosen, no
    // example shown).
    SessionView storefront;
    // The screen of a finished order.
    std::function<QWidget*(StudioSession& session, const Completion& completion)> doneScreen;
    // Takes in the photos dragged onto the content column (the sidebar and the drawer are outside it).
    std::function<void(QWidget& contentColumn, StudioSession& session)> dropCurtain;

    // --- Sheets ---

    // The poster's occasion, name, caption and small line, edited together.
    SheetView wordingSheet;
    // The six design ideas of the open design choice.
    std::function<QWidget*(StudioSession& session, std::shared_ptr<DesignChoice> choice, StudioSheet& sheet)>
        designIdeasSheet;
    // The show exported as a video; the sheet cannot be dismissed, only its own controls end it.
    SheetView videoExportSheet;
    // The import of a public iCloud shared album from the text a link was found in.
    std::function<QWidget*(StudioSession& session, const QString& text, StudioSheet& sheet)> iCloudImportSheet;
    // The example of the show video, opened from under the order form; a storefront without it offers
    // no example.
    SheetView showExampleSheet;
    // What every sheet carries at its top trailing corner, over its content: the way to the feedback form.
    // While a sheet is up the window under it takes no clicks, its own feedback button and menu bar
    // included. None: the sheet carries nothing there.
    std::function<QWidget*(StudioSheet& sheet)> sheetCorner;

    // --- Show commands (the toolbar's) ---

    // Opens the show window of a project folder, or brings the one open for it to the front.
    std::function<void(const std::filesystem::path& project)> openShow;
    // Asks where to save the show package of the session's project and writes it there.
    std::function<void(StudioSession& session)> saveShowPackage;

    // The table the application fills at start; windows made afterwards take a copy.
    [[nodiscard]] static StudioViews& shared();

    // A design control its maker makes, or a ControlPlaceholder naming it while no maker is set. The
    // placeholder keeps the values it was given as its properties, as the real control would.
    [[nodiscard]] QWidget* makeWordingField(StudioSession& session, const WordingField& field, QWidget* parent) const;
    [[nodiscard]] QWidget* makeBackgroundPicker(StudioSession& session, const GridColumns& columns,
                                                QWidget* parent) const;
    [[nodiscard]] QWidget* makeTextStylePicker(StudioSession& session, QWidget* parent) const;
    [[nodiscard]] QWidget* makeNameSizeSlider(StudioSession& session, QWidget* parent) const;
    [[nodiscard]] QWidget* makeCaptionFacePicker(StudioSession& session, bool hasCaption, QWidget* parent) const;
    // The same for the sidebar's size preview and printing instructions; the header's switcher, or
    // without its maker the title as plain text, with the title as its "title" property.
    [[nodiscard]] QWidget* makeProjectSwitcher(StudioSession& session, const QString& title, QWidget* parent) const;
    [[nodiscard]] QWidget* makeSizeScale(const std::string& paper, bool portrait, const std::vector<std::string>& scale,
                                         QWidget* parent) const;
    [[nodiscard]] QWidget* makePrintItYourself(const std::string& paper, bool portrait, QWidget* parent) const;
};

// What a design control's slot shows without its maker: the control's name in a dashed frame.
class ControlPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ControlPlaceholder(const QString& view, QWidget* parent = nullptr);

    [[nodiscard]] const QString& view() const { return view_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString view_;
};

// What stands where a view is not available yet: a placeholder with the view's name (in the user's
// language) and a line saying it is not there yet.
[[nodiscard]] QWidget* viewPlaceholder(const QString& name);

}  // namespace rirazovar
