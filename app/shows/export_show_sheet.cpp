#include "app/shows/export_show_sheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <map>

#include "app/base/localized.h"
#include "app/design/collection_controls.h"
#include "app/look/appearance.h"
#include "app/look/middle_elided_label.h"
#include "app/look/plain_label.h"
#include "app/look/sheet_header.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/studio_radio_button.h"
#include "app/session/studio_session.h"
#include "app/shows/export_run_panel.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

using ShowVideo::Length;

namespace {

QString text(std::string_view english) { return ui::localized(english); }

const ExportShowSheet::SceneChoice* findScene(std::string_view id)
{
    for (const auto& choice : ExportShowSheet::sceneTable())
        if (choice.id == id)
            return &choice;
    return nullptr;
}

// The pace's segmented control at its ideal size, or, where that does not fit the width, the same
// choices as a menu.
class FittingChoice : public QWidget {
public:
    FittingChoice(ScopeSegments& segments, QComboBox& menu, QWidget* parent) : QWidget(parent), segments_(segments), menu_(menu)
    {
        segments.setParent(this);
        menu.setParent(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(&segments);
        row->addWidget(&menu);
        row->addStretch(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        menu.hide();
    }

    [[nodiscard]] QSize sizeHint() const override { return segments_.sizeHint().expandedTo(menu_.sizeHint()); }
    [[nodiscard]] QSize minimumSizeHint() const override { return menu_.sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const bool fits = event->size().width() >= segments_.sizeHint().width();
        segments_.setVisible(fits);
        menu_.setVisible(!fits);
    }

private:
    ScopeSegments& segments_;
    QComboBox& menu_;
};

// A switch of the scene box: the scene's title over its subtitle, the subtitle in caption size and the
// muted colour, in line with the title.
QWidget* sceneSwitch(const ExportShowSheet::SceneChoice& choice, StudioCheckbox*& box, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    box = new StudioCheckbox(text(choice.title), row);
    box->setObjectName(QString::fromStdString("scene-" + choice.id));
    column->addWidget(box);
    QLabel* subtitle = wrappingLabel(PlatformText::caption(), StudioPalette::secondaryInk, row, "sceneSubtitle");
    subtitle->setText(text(choice.subtitle));
    QStyleOptionButton option;
    option.initFrom(box);
    const int indent = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
    subtitle->setContentsMargins(indent, 0, 0, 0);
    column->addWidget(subtitle);
    return row;
}

}  // namespace

// --- The choices and texts ---

ExportShowSheet::Form::Form()
{
    if (!ShowVideo::offeredScenes().empty())
        scenes.insert(ShowVideo::offeredScenes().front());
}

std::span<const ExportShowSheet::SceneChoice> ExportShowSheet::sceneTable()
{
    static const std::array<SceneChoice, 3> table{{
        {"classic", "Galaxy", "Earth beneath the mosaic, memory by memory"},
        {"journey", "Cinematic journey", "Connected worlds of moments"},
        {"city", "Amsterdam canal flight", "Floating memories after dark"},
    }};
    return table;
}

std::span<const ExportShowSheet::PaceChoice> ExportShowSheet::paceChoices()
{
    static constexpr std::array<PaceChoice, 3> choices{{
        {"Unhurried · 8 s", 8},
        {"Cinematic · 5 s", 5},
        {"Lively · 3 s", 3},
    }};
    return choices;
}

std::span<const ExportShowSheet::QualityChoice> ExportShowSheet::qualityChoices()
{
    static constexpr std::array<QualityChoice, 2> choices{{{"Full HD", 1080}, {"4K", 2160}}};
    return choices;
}

std::vector<ExportShowSheet::SceneChoice> ExportShowSheet::sceneChoices()
{
    const auto& offered = ShowVideo::offeredScenes();
    std::vector<SceneChoice> choices;
    for (const SceneChoice& choice : sceneTable())
        if (std::find(offered.begin(), offered.end(), choice.id) != offered.end())
            choices.push_back(choice);
    return choices;
}

std::vector<std::string> ExportShowSheet::chosenScenes(const std::set<std::string>& scenes)
{
    std::vector<std::string> ids;
    for (const SceneChoice& choice : sceneChoices())
        if (scenes.contains(choice.id))
            ids.push_back(choice.id);
    return ShowVideo::offered(ids);
}

std::vector<JSON> ExportShowSheet::planPhotos(const JSON& manifest, const JSON& layout)
{
    // The first record of an id counts here (the show itself keeps the last): a photo in several tiles
    // is one photo of the plan.
    std::map<std::string, const JSON*> records;
    for (const JSON& photo : arrayMember(manifest, "photos"))
        records.try_emplace(stringMember(photo, "id").value_or(""), &photo);
    std::vector<JSON> photos;
    for (const JSON& tile : arrayMember(layout, "tiles")) {
        const auto id = stringMember(tile, "id");
        if (!id)
            continue;
        if (const auto record = records.find(*id); record != records.end())
            photos.push_back(*record->second);
    }
    return photos;
}

void ExportShowSheet::refreshPlan(Form& form, const JSON& manifest, const JSON& layout)
{
    // Places never enter a duration: the pass takes as long with them as without.
    form.plan = ShowVideo::lengthPlan(planPhotos(manifest, layout), chosenScenes(form.scenes), form.pace, false);
}

QString ExportShowSheet::lengthLabel(Length length, const ShowVideo::LengthPlan& plan)
{
    const ShowVideo::Cut& cut = plan.cut(length);
    if (length == Length::shortCut)
        return ui::localizedCount("Short · about %@ · %lld of %lld photos", static_cast<double>(plan.total),
                                  {minutesText(cut.seconds()), QString::number(cut.count()), QString::number(plan.total)});
    return ui::localized("Full · every photo · about %@", {minutesText(cut.seconds())});
}

QString ExportShowSheet::everyPhotoText(const ShowVideo::LengthPlan& plan, Length length)
{
    return ui::localizedCount("Every photo comes forward: %lld photos · about %@", static_cast<double>(plan.total),
                              {QString::number(plan.total), minutesText(plan.cut(length).seconds())});
}

QString ExportShowSheet::sceneLine(std::string_view id, std::int64_t seconds)
{
    const SceneChoice* choice = findScene(id);
    const QString title = choice != nullptr ? text(choice->title) : QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
    return title + u' ' + minutesText(seconds);
}

QString ExportShowSheet::sceneBreakdown(const Form& form)
{
    const std::vector<std::string> scenes = chosenScenes(form.scenes);
    if (scenes.size() < 2)
        return {};
    const std::vector<std::int64_t>& seconds = form.plan.cut(form.length).sceneSeconds;
    QStringList lines;
    for (std::size_t i = 0; i < std::min(scenes.size(), seconds.size()); ++i)
        lines.push_back(sceneLine(scenes[i], seconds[i]));
    return lines.join(QStringLiteral(" · "));
}

QString ExportShowSheet::lengthExplanation(const ShowVideo::LengthPlan& plan)
{
    if (plan.lengths().size() < 2)
        return ui::localized("The pace is how long each photo stays, and sets the length.");
    return ui::localized("Short brings the best photos forward, from across the years. The pace is how long each photo stays.");
}

QString ExportShowSheet::summary(const Form& form)
{
    QStringList titles;
    for (const std::string& id : chosenScenes(form.scenes))
        if (const SceneChoice* choice = findScene(id))
            titles.push_back(text(choice->title));
    const std::int64_t seconds = form.plan.cut(form.length).seconds();
    // Rendering runs at about half the speed of playing, and at a quarter in 4K.
    const std::int64_t factor = form.lines > 2159 ? 4 : 2;
    return ui::localized("%@ · about %@ · rendering takes about %@. Music plays from your own file; make sure you may use it.",
                         {titles.join(QStringLiteral(", ")), minutesText(seconds), minutesText(seconds * factor)});
}

QString ExportShowSheet::minutesText(std::int64_t seconds)
{
    const std::int64_t minutes = seconds + 30 < 60 ? 1 : (seconds + 30) / 60;
    if (minutes < 60)
        return ui::localized("%lld min", {QString::number(minutes)});
    return ui::localized("%lld h %lld min", {QString::number(minutes / 60), QString::number(minutes % 60)});
}

ShowVideo::Options ExportShowSheet::options(const Form& form)
{
    ShowVideo::Options options;
    options.setScenes(chosenScenes(form.scenes));
    options.wholePass = true;
    options.featured = form.plan.featured(form.length);
    options.passEstimates = form.plan.cut(form.length).sceneSeconds;
    options.secondsPerScene = options.passEstimates.empty()
                                  ? 60
                                  : *std::max_element(options.passEstimates.begin(), options.passEstimates.end());
    options.pace = form.pace;
    options.lines = form.lines;
    options.gentle = form.gentle;
    options.dates = form.dates;
    options.places = form.places;
    options.music = form.music;
    return options;
}

ExportShowSheet::SaveChooser ExportShowSheet::videoSavePanel()
{
    return [](const QString& suggestedName, std::function<void(std::optional<std::filesystem::path>)> answer) {
        auto* dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(ui::localized("Export the show as a video"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // MPEG-4 movies only; a name typed without its suffix gets ".mp4".
        dialog->setMimeTypeFilters({QStringLiteral("video/mp4")});
        dialog->setDefaultSuffix(QStringLiteral("mp4"));
        dialog->selectFile(suggestedName);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& file) {
            answer(file.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(file.toStdString()));
        });
        QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
        // Over its window without blocking: the answer comes when the dialog closes.
        dialog->open();
    };
}

ExportShowSheet::MusicChooser ExportShowSheet::musicOpenPanel()
{
    return [](std::function<void(std::optional<std::filesystem::path>)> answer) {
        auto* dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(ui::localized("Choose music for the video. It is mixed in on this computer and not uploaded."));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        // Every kind of sound the desktop knows a name pattern for.
        QStringList patterns;
        for (const QMimeType& type : QMimeDatabase().allMimeTypes())
            if (type.name().startsWith(QLatin1String("audio/")))
                patterns += type.globPatterns();
        patterns.removeDuplicates();
        dialog->setNameFilter(ui::localized("Music") + QStringLiteral(" (") + patterns.join(u' ') + u')');
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& file) {
            answer(file.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(file.toStdString()));
        });
        QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
        dialog->open();
    };
}

// --- The sheet ---

ExportShowSheet::ExportShowSheet(StudioSession& session, StudioSheet& sheet, ExportRun::MakeExporter makeExporter)
    : session_(session), sheet_(&sheet), run_(std::move(makeExporter))
{
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    buildForm();
    stack->addWidget(formView_);

    panel_ = new ExportRunPanel(run_, [this] {
        if (sheet_)
            sheet_->finish();
    });
    panelScroll_ = new SheetScrollView(panelHeight, panel_, this);
    panelScroll_->setWindowFollows(true);
    panelScroll_->hide();
    stack->addWidget(panelScroll_);

    for (const auto signal : {&ExportRun::activeChanged, &ExportRun::finishedChanged, &ExportRun::errorChanged})
        connect(&run_, signal, this, &ExportShowSheet::follow);
    follow();
}

QWidget* ExportShowSheet::make(StudioSession& session, StudioSheet& sheet) { return new ExportShowSheet(session, sheet); }

void ExportShowSheet::buildForm()
{
    formView_ = new QWidget(this);
    auto* formStack = new QVBoxLayout(formView_);
    formStack->setContentsMargins(0, 0, 0, 0);
    formStack->setSpacing(spacing);

    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    rows->addWidget(new SheetHeader(
        ui::localized("Export the show as a video"),
        ui::localized("For a TV, a projector or sharing afterwards. It renders on this computer; nothing is uploaded."), std::nullopt,
        body));

    const std::vector<SceneChoice> choices = sceneChoices();
    if (choices.size() >= 2) {
        scenesBox_ = new QGroupBox(ui::localized("Scenes"), body);
        auto* column = new QVBoxLayout(scenesBox_);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(6);
        for (const SceneChoice& choice : choices) {
            StudioCheckbox* box = nullptr;
            column->addWidget(sceneSwitch(choice, box, scenesBox_));
            sceneSwitches_.push_back(box);
            connect(box, &QCheckBox::toggled, this, [this, id = choice.id](bool on) { setSceneChosen(id, on); });
        }
        rows->addWidget(scenesBox_);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    const auto rowLabel = [body](const QString& title) {
        QLabel* label = plainLabel(title, PlatformText::body(), body);
        keepTextColour(*label, StudioPalette::ink);
        return label;
    };

    // Length: the lengths on offer (or the one), the scenes' durations and what the pace means.
    auto* lengthColumn = new QWidget(body);
    auto* lengthRows = new QVBoxLayout(lengthColumn);
    lengthRows->setContentsMargins(0, 0, 0, 0);
    lengthRows->setSpacing(3);
    everyPhoto_ = wrappingLabel(PlatformText::body(), StudioPalette::ink, lengthColumn, "everyPhoto");
    lengthRows->addWidget(everyPhoto_);
    lengthButtons_ = new QWidget(lengthColumn);
    auto* buttonRows = new QVBoxLayout(lengthButtons_);
    buttonRows->setContentsMargins(0, 0, 0, 0);
    buttonRows->setSpacing(3);
    shortButton_ = new StudioRadioButton(QString(), lengthButtons_);
    shortButton_->setObjectName(QStringLiteral("lengthShort"));
    fullButton_ = new StudioRadioButton(QString(), lengthButtons_);
    fullButton_->setObjectName(QStringLiteral("lengthFull"));
    auto* lengths = new QButtonGroup(lengthButtons_);
    lengths->addButton(shortButton_);
    lengths->addButton(fullButton_);
    buttonRows->addWidget(shortButton_);
    buttonRows->addWidget(fullButton_);
    lengthRows->addWidget(lengthButtons_);
    connect(shortButton_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setLength(Length::shortCut);
    });
    connect(fullButton_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setLength(Length::full);
    });
    breakdown_ = wrappingLabel(PlatformText::callout(), StudioPalette::secondaryInk, lengthColumn, "sceneBreakdown");
    lengthRows->addWidget(breakdown_);
    explanation_ = wrappingLabel(PlatformText::callout(), StudioPalette::secondaryInk, lengthColumn, "lengthExplanation");
    lengthRows->addWidget(explanation_);
    // The row's label stands on the line of its first text.
    lengthTitle_ = rowLabel(ui::localized("Length"));
    grid->addWidget(lengthTitle_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lengthColumn, 0, 1);

    // Pace: segments, or a menu where they do not fit.
    paceSegments_ = new ScopeSegments;
    paceSegments_->setObjectName(QStringLiteral("pace"));
    paceSegments_->setAccessibleName(ui::localized("Pace"));
    paceMenu_ = new QComboBox;
    paceMenu_->setObjectName(QStringLiteral("paceMenu"));
    paceMenu_->setAccessibleName(ui::localized("Pace"));
    paceMenu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    std::vector<QString> paceLabels;
    for (const PaceChoice& choice : paceChoices()) {
        paceLabels.push_back(text(choice.label));
        paceMenu_->addItem(paceLabels.back());
    }
    paceSegments_->setSegments(paceLabels);
    paceCell_ = new FittingChoice(*paceSegments_, *paceMenu_, body);
    const auto choosePace = [this](int index) {
        if (index >= 0 && index < static_cast<int>(paceChoices().size()))
            setPace(paceChoices()[static_cast<std::size_t>(index)].pace);
    };
    connect(paceSegments_, &ScopeSegments::segmentChosen, this, choosePace);
    connect(paceMenu_, &QComboBox::activated, this, choosePace);
    grid->addWidget(rowLabel(ui::localized("Pace")), 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(paceCell_, 1, 1);

    // Quality.
    qualitySegments_ = new ScopeSegments(body);
    qualitySegments_->setObjectName(QStringLiteral("quality"));
    qualitySegments_->setAccessibleName(ui::localized("Quality"));
    std::vector<QString> qualityLabels;
    for (const QualityChoice& choice : qualityChoices())
        qualityLabels.push_back(text(choice.label));
    qualitySegments_->setSegments(qualityLabels);
    connect(qualitySegments_, &ScopeSegments::segmentChosen, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(qualityChoices().size()))
            setLines(qualityChoices()[static_cast<std::size_t>(index)].lines);
    });
    grid->addWidget(rowLabel(ui::localized("Quality")), 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(qualitySegments_, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);

    // Music: the file's name, "Choose…", and "Remove" once there is one.
    auto* musicRow = new QHBoxLayout;
    musicRow->setSpacing(8);
    musicName_ = new MiddleElidedLabel(QString(), body);
    musicName_->setObjectName(QStringLiteral("musicName"));
    musicRow->addWidget(musicName_, 1);
    auto* choose = new StudioQuietButton(ui::localized("Choose…"), false, body);
    choose->setObjectName(QStringLiteral("chooseMusic"));
    choose->setAutoDefault(false);
    musicRow->addWidget(choose);
    removeMusic_ = new StudioLink(ui::localized("Remove"), body);
    removeMusic_->setObjectName(QStringLiteral("removeMusic"));
    musicRow->addWidget(removeMusic_);
    // The name in ink, "None" muted, in the appearance in use.
    connect(&Appearance::shared(), &Appearance::changed, musicName_, [this] { colourMusicName(); });
    connect(choose, &QPushButton::clicked, this, &ExportShowSheet::chooseMusic);
    connect(removeMusic_, &QAbstractButton::clicked, this, &ExportShowSheet::removeMusic);
    grid->addWidget(rowLabel(ui::localized("Music")), 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addLayout(musicRow, 3, 1);
    rows->addLayout(grid);

    // The three switches.
    auto* switches = new QHBoxLayout;
    switches->setSpacing(18);
    dates_ = new StudioCheckbox(ui::localized("Dates"), body);
    dates_->setObjectName(QStringLiteral("dates"));
    places_ = new StudioCheckbox(ui::localized("Places"), body);
    places_->setObjectName(QStringLiteral("places"));
    gentle_ = new StudioCheckbox(ui::localized("Gentle motion"), body);
    gentle_->setObjectName(QStringLiteral("gentle"));
    for (StudioCheckbox* box : {dates_, places_, gentle_})
        switches->addWidget(box);
    switches->addStretch(1);
    connect(dates_, &QCheckBox::toggled, this, &ExportShowSheet::setDates);
    connect(places_, &QCheckBox::toggled, this, &ExportShowSheet::setPlaces);
    connect(gentle_, &QCheckBox::toggled, this, &ExportShowSheet::setGentle);
    rows->addLayout(switches);

    summary_ = wrappingLabel(PlatformText::callout(), StudioPalette::secondaryInk, body, "summary");
    rows->addWidget(summary_);

    formScroll_ = new SheetScrollView(formHeight, body, formView_);
    formScroll_->setWindowFollows(true);
    formStack->addWidget(formScroll_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new StudioQuietButton(ui::localized("Cancel"), false, formView_);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoDefault(false);
    // The sheet cannot be dismissed: Escape is this button's, and only while the form shows.
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(cancel_);
    export_ = new StudioFilledButton(ui::localized("Export…"), formView_);
    export_->setObjectName(QStringLiteral("export"));
    export_->setDefault(true);
    buttons->addWidget(export_);
    formStack->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (sheet_)
            sheet_->finish();
    });
    connect(export_, &QPushButton::clicked, this, &ExportShowSheet::startExport);
}

void ExportShowSheet::colourMusicName()
{
    applyTextColour(*musicName_, (form_.music ? StudioPalette::ink : StudioPalette::secondaryInk).resolved());
}

QRadioButton& ExportShowSheet::lengthButton(Length length) const
{
    return length == Length::shortCut ? *shortButton_ : *fullButton_;
}

void ExportShowSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        loadLength();
    }
}

void ExportShowSheet::loadLength()
{
    form_.length = ShowVideo::lengthFromStore(session_.store());
    replan();
}

void ExportShowSheet::replan()
{
    refreshPlan(form_, session_.manifest(), session_.layout());
    follow();
}

void ExportShowSheet::setSceneChosen(const std::string& id, bool chosen)
{
    if (chosen) {
        form_.scenes.insert(id);
    } else if (form_.scenes.size() > 1 || !form_.scenes.contains(id)) {
        form_.scenes.erase(id);
    }
    // The last chosen scene stays chosen: its switch goes back on.
    replan();
}

void ExportShowSheet::setPace(std::int64_t pace)
{
    form_.pace = pace;
    replan();
}

void ExportShowSheet::setLines(std::int64_t lines)
{
    form_.lines = lines;
    follow();
}

void ExportShowSheet::setLength(Length length)
{
    form_.length = length;
    follow();
}

void ExportShowSheet::setDates(bool on)
{
    form_.dates = on;
    follow();
}

void ExportShowSheet::setPlaces(bool on)
{
    form_.places = on;
    follow();
}

void ExportShowSheet::setGentle(bool on)
{
    form_.gentle = on;
    follow();
}

void ExportShowSheet::chooseMusic()
{
    QPointer<ExportShowSheet> self(this);
    chooseMusicFile([self](std::optional<std::filesystem::path> file) {
        if (!self || !file)
            return;
        self->form_.music = file->empty() ? std::nullopt : file;
        self->follow();
    });
}

void ExportShowSheet::removeMusic()
{
    form_.music.reset();
    follow();
}

void ExportShowSheet::startExport()
{
    QPointer<ExportShowSheet> self(this);
    chooseDestination(session_.posterSlug() + QStringLiteral(" show.mp4"), [self](std::optional<std::filesystem::path> to) {
        if (!self || !to || to->empty() || self->run_.active())
            return;
        ExportShowSheet& sheet = *self;
        refreshPlan(sheet.form_, sheet.session_.manifest(), sheet.session_.layout());
        if (sheet.form_.plan.lengths().size() == 2) {
            try {
                ShowVideo::saveLength(sheet.form_.length, sheet.session_.store());
            } catch (...) {
                // Only the next opening of the sheet would miss the choice: the export starts all the same.
            }
        }
        // The desktop's notification server asks no permission, so there is none to ask for before the
        // video is announced.
        const std::string title = [&] {
            try {
                return stringMember(Engine::showTexts(sheet.session_.settings()), "name").value_or("");
            } catch (...) {
                // Texts that cannot be read give the notification without a name.
                return std::string();
            }
        }();
        sheet.run_.start(sheet.session_.project(), options(sheet.form_), *to, QString::fromStdString(title));
    });
}

void ExportShowSheet::follow()
{
    const bool started = run_.active() || run_.finished() || run_.error();
    formView_->setVisible(!started);
    panelScroll_->setVisible(started);
    if (started)
        return;

    for (std::size_t i = 0; i < sceneSwitches_.size(); ++i) {
        const QSignalBlocker quiet(sceneSwitches_[i]);
        sceneSwitches_[i]->setChecked(form_.scenes.contains(sceneChoices()[i].id));
    }

    const ShowVideo::LengthPlan& plan = form_.plan;
    const bool twoLengths = plan.lengths().size() >= 2;
    everyPhoto_->setVisible(!twoLengths);
    everyPhoto_->setText(everyPhotoText(plan, form_.length));
    lengthButtons_->setVisible(twoLengths);
    // A radio button's text stands lower than its top: the row's label comes down to its line.
    const int drop = twoLengths ? std::max(0, (shortButton_->sizeHint().height() - shortButton_->fontMetrics().height()) / 2) : 0;
    lengthTitle_->setContentsMargins(0, drop, 0, 0);
    if (twoLengths) {
        shortButton_->setText(lengthLabel(Length::shortCut, plan));
        fullButton_->setText(lengthLabel(Length::full, plan));
        const QSignalBlocker quietShort(shortButton_);
        const QSignalBlocker quietFull(fullButton_);
        lengthButton(form_.length).setChecked(true);
    }
    const QString breakdown = sceneBreakdown(form_);
    breakdown_->setText(breakdown);
    breakdown_->setVisible(!breakdown.isEmpty());
    explanation_->setText(lengthExplanation(plan));

    for (std::size_t i = 0; i < paceChoices().size(); ++i)
        if (paceChoices()[i].pace == form_.pace) {
            paceSegments_->setChosen(static_cast<int>(i));
            paceMenu_->setCurrentIndex(static_cast<int>(i));
        }
    for (std::size_t i = 0; i < qualityChoices().size(); ++i)
        if (qualityChoices()[i].lines == form_.lines)
            qualitySegments_->setChosen(static_cast<int>(i));

    musicName_->setFullText(form_.music ? QString::fromStdString(form_.music->filename().string()) : ui::localized("None"));
    colourMusicName();
    removeMusic_->setVisible(form_.music.has_value());

    for (const auto& [box, on] : {std::pair{dates_, form_.dates}, {places_, form_.places}, {gentle_, form_.gentle}}) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    summary_->setText(summary(form_));
}

}  // namespace rirazovar
