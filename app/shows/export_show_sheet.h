#pragma once
// The sheet that sets up a video of the project's show and starts its export: the scenes (when more than
// one is offered), the length (the full show, or a short cut of the best photos when the full one runs
// long), the pace, the quality, the music and three switches, how long the video and its rendering will
// take, and "Export…", which asks where to save the file and hands everything to an export run. From then
// on the sheet shows the run's panel instead of its form. Only the length is remembered (in the project's
// settings, at an export that offered two); every opening starts from the same choices.
//
// The texts and the plan are plain functions of the form's state, so that tests call them directly.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/shows/export_run.h"
#include "engine/core/json.h"
#include "engine/shows/length_plan.h"
#include "engine/shows/show_video_options.h"

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace rirazovar {

class ExportRunPanel;
class MiddleElidedLabel;
class ScopeSegments;
class SheetScrollView;
class StudioCheckbox;
class StudioSession;
class StudioSheet;

class ExportShowSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int padding = 24;
    static constexpr int spacing = 16;
    static constexpr int formHeight = 540;   // the most the form takes before it scrolls
    static constexpr int panelHeight = 480;  // the same for the run's panel

    // A scene the page can play: its id and its title and subtitle (English keys of the catalogue).
    struct SceneChoice {
        std::string id;
        const char* title;
        const char* subtitle;
        friend bool operator==(const SceneChoice&, const SceneChoice&) = default;
    };
    // A pace (seconds a photo stays) and a quality (lines of the picture), with their labels.
    struct PaceChoice {
        const char* label;
        std::int64_t pace;
    };
    struct QualityChoice {
        const char* label;
        std::int64_t lines;
    };

    // What the form holds: the user's choices and the plan they give.
    struct Form {
        Form();

        std::set<std::string> scenes;  // the first offered scene
        std::int64_t pace = 5;
        std::int64_t lines = 1080;
        bool gentle = false;
        bool dates = true;
        bool places = true;
        std::optional<std::filesystem::path> music;
        ShowVideo::Length length = ShowVideo::Length::shortCut;  // read from the settings when shown
        ShowVideo::LengthPlan plan;
    };

    // Asks where to save the video, offering the suggested name: the chosen file, or none when the user
    // cancels. Without blocking; the answer comes on the GUI thread.
    using SaveChooser =
        std::function<void(const QString& suggestedName, std::function<void(std::optional<std::filesystem::path>)> answer)>;
    // Asks for one music file, the same way.
    using MusicChooser = std::function<void(std::function<void(std::optional<std::filesystem::path>)> answer)>;

    // --- The choices and texts ---

    [[nodiscard]] static std::span<const SceneChoice> sceneTable();
    [[nodiscard]] static std::span<const PaceChoice> paceChoices();
    [[nodiscard]] static std::span<const QualityChoice> qualityChoices();
    // The rows of the scene table that are offered, in table order.
    [[nodiscard]] static std::vector<SceneChoice> sceneChoices();
    // The chosen scenes in table order, as the recording takes them (the offered scenes when none is).
    [[nodiscard]] static std::vector<std::string> chosenScenes(const std::set<std::string>& scenes);
    // The manifest's records of the photos the mosaic shows, once per tile: the first record of an id
    // counts; tiles without a text id or a record give nothing.
    [[nodiscard]] static std::vector<JSON> planPhotos(const JSON& manifest, const JSON& layout);
    // The form's plan for these photos, its scenes and pace (places left out: they change no duration).
    static void refreshPlan(Form& form, const JSON& manifest, const JSON& layout);
    // "Short · about 3 min · 10 of 100 photos", "Full · every photo · about 26 min".
    [[nodiscard]] static QString lengthLabel(ShowVideo::Length length, const ShowVideo::LengthPlan& plan);
    // The length row's text when only the full show is offered: "Every photo comes forward: …".
    [[nodiscard]] static QString everyPhotoText(const ShowVideo::LengthPlan& plan, ShowVideo::Length length);
    // A scene's title and duration, "Galaxy 3 min" (the id itself for a scene the table lacks).
    [[nodiscard]] static QString sceneLine(std::string_view id, std::int64_t seconds);
    // Each chosen scene with its duration in the chosen cut, joined by " · "; empty for one scene.
    [[nodiscard]] static QString sceneBreakdown(const Form& form);
    // What the pace (and the short cut) mean.
    [[nodiscard]] static QString lengthExplanation(const ShowVideo::LengthPlan& plan);
    // The scenes, the video's length and the rendering time (twice the length, four times in 4K).
    [[nodiscard]] static QString summary(const Form& form);
    // Whole minutes, halves up, at least one: "29 min", "1 h 31 min".
    [[nodiscard]] static QString minutesText(std::int64_t seconds);
    // The recording's options for the form: every chosen scene in whole passes, the chosen cut's photos
    // and estimates.
    [[nodiscard]] static ShowVideo::Options options(const Form& form);

    // The platform's choosers: a save panel for MPEG-4 movies, an open panel for one audio file.
    [[nodiscard]] static SaveChooser videoSavePanel();
    [[nodiscard]] static MusicChooser musicOpenPanel();

    // --- The sheet ---

    ExportShowSheet(StudioSession& session, StudioSheet& sheet, ExportRun::MakeExporter makeExporter = ExportRun::showVideoExporter());
    // The maker of StudioViews::videoExportSheet.
    [[nodiscard]] static QWidget* make(StudioSession& session, StudioSheet& sheet);

    [[nodiscard]] const Form& form() const { return form_; }
    [[nodiscard]] ExportRun& run() { return run_; }

    SaveChooser chooseDestination = videoSavePanel();
    MusicChooser chooseMusicFile = musicOpenPanel();

    // What the controls do.
    void loadLength();
    void setSceneChosen(const std::string& id, bool chosen);
    void setPace(std::int64_t pace);
    void setLines(std::int64_t lines);
    void setLength(ShowVideo::Length length);
    void setDates(bool on);
    void setPlaces(bool on);
    void setGentle(bool on);
    void chooseMusic();
    void removeMusic();
    void startExport();

    // The parts a test looks at.
    [[nodiscard]] QWidget& formView() const { return *formView_; }
    [[nodiscard]] ExportRunPanel& runPanel() const { return *panel_; }
    [[nodiscard]] QGroupBox* scenesBox() const { return scenesBox_; }
    [[nodiscard]] QLabel& everyPhotoLabel() const { return *everyPhoto_; }
    [[nodiscard]] QRadioButton& lengthButton(ShowVideo::Length length) const;
    [[nodiscard]] QLabel& breakdownLabel() const { return *breakdown_; }
    [[nodiscard]] QLabel& explanationLabel() const { return *explanation_; }
    [[nodiscard]] ScopeSegments& paceSegments() const { return *paceSegments_; }
    [[nodiscard]] QComboBox& paceMenu() const { return *paceMenu_; }
    [[nodiscard]] ScopeSegments& qualitySegments() const { return *qualitySegments_; }
    [[nodiscard]] MiddleElidedLabel& musicLabel() const { return *musicName_; }
    [[nodiscard]] QAbstractButton& removeMusicButton() const { return *removeMusic_; }
    [[nodiscard]] StudioCheckbox& datesSwitch() const { return *dates_; }
    [[nodiscard]] StudioCheckbox& placesSwitch() const { return *places_; }
    [[nodiscard]] StudioCheckbox& gentleSwitch() const { return *gentle_; }
    [[nodiscard]] QLabel& summaryLabel() const { return *summary_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }
    [[nodiscard]] QPushButton& exportButton() const { return *export_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void replan();
    // Brings the form's controls and texts up to its state; shows the run's panel once it has started.
    void follow();
    void colourMusicName();

    StudioSession& session_;
    QPointer<StudioSheet> sheet_;
    Form form_;
    ExportRun run_;
    bool loaded_ = false;

    QWidget* formView_ = nullptr;
    SheetScrollView* formScroll_ = nullptr;
    SheetScrollView* panelScroll_ = nullptr;
    ExportRunPanel* panel_ = nullptr;
    QGroupBox* scenesBox_ = nullptr;
    std::vector<StudioCheckbox*> sceneSwitches_;
    QLabel* lengthTitle_ = nullptr;
    QLabel* everyPhoto_ = nullptr;
    QWidget* lengthButtons_ = nullptr;
    QRadioButton* shortButton_ = nullptr;
    QRadioButton* fullButton_ = nullptr;
    QLabel* breakdown_ = nullptr;
    QLabel* explanation_ = nullptr;
    QWidget* paceCell_ = nullptr;
    ScopeSegments* paceSegments_ = nullptr;
    QComboBox* paceMenu_ = nullptr;
    ScopeSegments* qualitySegments_ = nullptr;
    MiddleElidedLabel* musicName_ = nullptr;
    QAbstractButton* removeMusic_ = nullptr;
    StudioCheckbox* dates_ = nullptr;
    StudioCheckbox* places_ = nullptr;
    StudioCheckbox* gentle_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* export_ = nullptr;
};

}  // namespace rirazovar
