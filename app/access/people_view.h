#pragma once
// The screen that asks "Who, or what, is this poster for?": one or more of the people Photos recognises,
// an album, a trip or a day, or a few remembered words searched in the library. It owns the PeopleModel
// that lists them, suggests the name on the poster, says in words why a choice of fewer than 20 photos
// cannot make a poster, and hands a complete choice on as a ChosenSubject.
//
// Top to bottom: the header (the three modes, the explanation, the photo cache's warm-up, the search
// field), the current mode's content (a loading or failure panel, the grids of cards, or the panel of a
// finished search) and the bottom bar (the together box for several people, the status line, the name on
// the poster, "Next: the occasion").
//
// Everything it shows follows from its State (the user's choices and what the model last published):
// the derived values are plain functions of that state, so that tests read them without painting. It
// knows nothing of the application model: "Next" emits the chosen subject, and the shell sets the step.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/access/people_model.h"
#include "app/access/subject_cards.h"
#include "app/base/chosen_subject.h"
#include "app/base/poster_tiles.h"
#include "app/look/studio_palette.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace rirazovar {

class BusySpinner;
class PhotosAccess;
class StudioCheckbox;
class StudioFilledButton;
class StudioLabel;

class PeopleView : public QWidget {
    Q_OBJECT
    // How prominent the reason "Next" explains is, from 0 to 1: it grows when "Next" explains.
    Q_PROPERTY(double emphasis READ emphasis WRITE setEmphasis)
public:
    // Which kind of subject is being chosen.
    enum class Mode { people, album, event };
    static constexpr Mode allModes[] = {Mode::people, Mode::album, Mode::event};
    // "people", "album", "event"; a mode is identified by it.
    [[nodiscard]] static QString rawValue(Mode mode);
    [[nodiscard]] static std::optional<Mode> modeFromRawValue(const QString& text);
    // "People", "An album", "An event".
    [[nodiscard]] static QString title(Mode mode);

    using Person = PeopleModel::Person;
    using Album = PeopleModel::Album;
    using Event = PeopleModel::Event;
    using Search = PeopleModel::Search;
    using Counts = PeopleModel::Counts;

    // What the screen holds: the user's choices, and what it last read of its model.
    struct State {
        Mode mode = Mode::people;
        QString search;                          // the search field's text, as typed
        std::optional<Event> event;              // the chosen trip or day
        std::vector<Person> chosenPeople;        // in the order chosen
        bool togetherOnly = true;                // several people: only photos of all of them together
        bool explaining = false;                 // "Next" was pressed on a people choice it could not hand on
        std::optional<Album> album;              // the chosen album
        QString posterName;                      // the name on the poster, as edited
        bool showUnnamed = false;                // the faces not named yet are listed
        // The model's search and counts, as last published.
        std::optional<PeopleModel::SearchState> found;
        std::optional<Counts> counts;
    };

    // The line beside "Next": a text, the same text prominent, a small spinner, or nothing.
    struct StatusLine {
        enum class Look { none, plain, prominent, progress };
        Look look = Look::none;
        QString text;
        bool singleLine = false;  // ends in a title or a place: kept to one line
        friend bool operator==(const StatusLine&, const StatusLine&) = default;
    };

    // The fewest photos a poster is made from.
    static constexpr std::int64_t minimumPhotos = 20;
    // The pause in typing before the words are searched, and the animations' length, in milliseconds.
    static constexpr int searchPause = 350;
    static constexpr int animationTime = 150;
    // The tile count that stands in when the engine cannot give the poster's.
    static constexpr std::int64_t fallbackTiles = fallbackPosterTiles;

    // ---- The derived values: plain functions of a state ----

    // The title of a loaded search; none while there is none, it loads or it failed.
    [[nodiscard]] static std::optional<QString> searchTitle(const State& state);
    // The name the current choice suggests for the poster.
    [[nodiscard]] static QString defaultPosterName(const State& state);
    // The counts when they answer exactly the chosen people (two or more), in their order.
    [[nodiscard]] static std::optional<Counts> chosenCounts(const State& state);
    // The photos of the chosen people: one person's own, several people's together or any.
    [[nodiscard]] static std::optional<std::int64_t> peoplePhotoCount(const State& state);
    // Why the chosen people are too few photos for a poster (people mode only).
    [[nodiscard]] static std::optional<QString> shortfallMessage(const State& state);
    // What "Next" hands on; none when the choice cannot make a poster.
    [[nodiscard]] static std::optional<ChosenSubject> chosenSubject(const State& state);
    // Whether the bottom bar offers the name on the poster.
    [[nodiscard]] static bool showsNameField(const State& state);
    [[nodiscard]] static StatusLine statusLine(const State& state);
    // "1500 photos: beach (scene), 2019." or "No photos for “…”.".
    [[nodiscard]] static QString searchHeadline(const Search& search);
    // "Fewer than the 480 photos a poster holds, …" when the together count is below the poster's tiles
    // and below the count of any of them; only with the box ticked and no shortfall.
    [[nodiscard]] static std::optional<QString> sizeNote(const State& state, std::int64_t tiles);
    // The tiles of the poster the user will most likely order: the recommended size of the paper system in
    // use at balanced density (240 when the engine cannot say).
    [[nodiscard]] static std::int64_t posterTiles();
    // "Next" is disabled exactly when no subject can be made and it could not explain why either.
    [[nodiscard]] static bool nextEnabled(const State& state);

    // The cards of the lists, and which of them a state shows.
    [[nodiscard]] static SubjectCard personCard(const Person& person);
    [[nodiscard]] static SubjectCard albumCard(const Album& album);
    // One card of the trips and days.
    [[nodiscard]] static SubjectCard eventCard(const Event& event);
    struct ShownPeople {
        std::vector<Person> named;
        std::vector<Person> nameless;  // with a face and without a name; none while a text is typed
    };
    [[nodiscard]] static ShownPeople shownPeople(const std::vector<Person>& people, const QString& search);
    [[nodiscard]] static std::vector<Album> shownAlbums(const std::vector<Album>& albums, const QString& search);

    // ---- The screen ----

    // A screen with its own model of the library `access` names (none: the application's Photos access).
    // Nothing is read until it is shown.
    explicit PeopleView(PhotosAccess* access = nullptr, AdaptiveColour accent = StudioPalette::coral,
                        QWidget* parent = nullptr);
    ~PeopleView() override;

    [[nodiscard]] PeopleModel& model() { return *model_; }
    [[nodiscard]] const State& state() const { return state_; }

    // The state's derived values now.
    [[nodiscard]] std::optional<QString> searchTitle() const { return searchTitle(state_); }
    [[nodiscard]] QString defaultPosterName() const { return defaultPosterName(state_); }
    [[nodiscard]] std::optional<Counts> chosenCounts() const { return chosenCounts(state_); }
    [[nodiscard]] std::optional<std::int64_t> peoplePhotoCount() const { return peoplePhotoCount(state_); }
    [[nodiscard]] std::optional<QString> shortfallMessage() const { return shortfallMessage(state_); }
    [[nodiscard]] std::optional<ChosenSubject> chosenSubject() const { return chosenSubject(state_); }
    [[nodiscard]] bool showsNameField() const { return showsNameField(state_); }
    [[nodiscard]] StatusLine statusLine() const { return statusLine(state_); }

    // ---- What the user does ----

    // A mode's chip: a new mode clears the search text and suggests the name anew; the choices stay.
    void setMode(Mode mode);
    // The search field's text (the field follows): filters people and albums at once, searches the
    // library after a pause in event mode.
    void setSearch(const QString& text);
    // A person's card: chooses or unchooses the person, and asks for the counts of the new choice.
    void togglePerson(const Person& person);
    // An album's card.
    void chooseAlbum(const Album& album);
    // A trip's or a day's card.
    void chooseEvent(const Event& event);
    // A failed list's "Try again": the loader (&PeopleModel::loadPeople, loadAlbums or loadEvents), not
    // quiet.
    void retry(void (PeopleModel::*loader)(bool));
    // A failed search's "Try again": the current text searched again at once.
    void retrySearch();
    // The together box's checkbox.
    void setTogetherOnly(bool together);
    // The name field.
    void setPosterName(const QString& name);
    // "Show … faces not named yet" and "Hide faces not named yet".
    void setShowUnnamed(bool show);
    // "Next: the occasion": hands the chosen subject on, or explains why there is none.
    void next();

    // ---- What it shows (for the tests and the maker window) ----

    // The content area's page now.
    enum class Content { loading, failure, people, albums, events, search };
    [[nodiscard]] Content content() const;
    [[nodiscard]] QWidget* contentWidget() const;
    // The loading or failure panel's title and detail (the failure's raw text).
    [[nodiscard]] QString panelTitle() const;
    [[nodiscard]] QString panelDetail() const;
    [[nodiscard]] QAbstractButton* modeChip(Mode mode) const;
    [[nodiscard]] QLineEdit* searchField() const { return searchField_; }
    [[nodiscard]] CardGrid& namedGrid() const { return *namedGrid_; }
    [[nodiscard]] CardGrid& namelessGrid() const { return *namelessGrid_; }
    [[nodiscard]] CardGrid& albumGrid() const { return *albumGrid_; }
    [[nodiscard]] CardGrid& tripGrid() const { return *tripGrid_; }
    [[nodiscard]] CardGrid& dayGrid() const { return *dayGrid_; }
    // The message above a grid ("No one named …", "No album called …", "No trip …"); empty when none.
    [[nodiscard]] QString listMessage() const;
    [[nodiscard]] QAbstractButton* unnamedToggle() const;
    // The section titles of the events page shown now ("Trips", "Days").
    [[nodiscard]] QStringList eventSections() const;
    // The panel of the search shown now, when there is one.
    [[nodiscard]] QWidget* searchResults() const { return searchResults_; }
    // The bar under the content, and its parts.
    [[nodiscard]] QWidget* bottomBar() const { return bottomBar_; }
    // The together box, while several people are chosen.
    [[nodiscard]] QWidget* togetherBox() const;
    [[nodiscard]] QLineEdit* nameField() const { return nameField_; }
    [[nodiscard]] QAbstractButton* nextButton() const;
    [[nodiscard]] bool searchPending() const { return searchTimer_.isActive(); }
    [[nodiscard]] double emphasis() const { return emphasis_; }
    void setEmphasis(double emphasis);

signals:
    // "Next" with a complete choice.
    void subjectChosen(const rirazovar::ChosenSubject& subject);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The search of the current mode and text: at once when the text is empty, after the pause otherwise,
    // nothing outside event mode.
    void restartSearch();
    void searchAfterPause();
    void searchChanged();
    void countsChanged();
    // Brings what is shown in line with the state and the model.
    void refresh();
    void refreshHeader();
    void refreshContent();
    void refreshPeople(const std::vector<Person>& people);
    void refreshAlbums(const std::vector<Album>& albums);
    void refreshEvents(const std::vector<Event>& events);
    void refreshBar();
    void refreshTogetherBox();
    void showPanel(const QString& title, const QString& detail);
    void showFailure(const QString& title, const QString& failure, std::function<void()> retry);
    void setPosterNameQuietly(const QString& name);
    void setExplaining(bool explaining);
    void cardPressed(CardGrid& grid, int row);
    // A grid of cards, named for the tests and for assistive technology, whose presses reach cardPressed().
    [[nodiscard]] CardGrid* makeGrid(SubjectCard::Kind kind, CardGrid::Columns columns, const QString& objectName,
                                     const QString& accessibleName, QWidget* parent);
    [[nodiscard]] QWidget* makeHeader();
    [[nodiscard]] QWidget* makePeoplePage();
    [[nodiscard]] QWidget* makeAlbumsPage();
    [[nodiscard]] QWidget* makeEventsPage();
    [[nodiscard]] QWidget* makeBottomBar();
    [[nodiscard]] QWidget* makeSearchResults(const Search& search);

    PeopleModel* model_;
    AdaptiveColour accent_;
    State state_;
    QTimer searchTimer_;

    // The header.
    std::vector<QPushButton*> chips_;
    QLabel* explanation_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    // The content.
    QStackedWidget* pages_ = nullptr;
    QWidget* loadingPanel_ = nullptr;
    QLabel* loadingTitle_ = nullptr;
    QLabel* loadingDetail_ = nullptr;
    QWidget* failurePanel_ = nullptr;
    QVBoxLayout* failureColumn_ = nullptr;
    QLabel* failureTitle_ = nullptr;
    QWidget* failureText_ = nullptr;
    QString failureRaw_;
    std::function<void()> failureRetry_;
    QWidget* peoplePage_ = nullptr;
    QLabel* noOneLabel_ = nullptr;
    CardGrid* namedGrid_ = nullptr;
    QWidget* namelessSection_ = nullptr;
    QPushButton* unnamedToggle_ = nullptr;
    CardGrid* namelessGrid_ = nullptr;
    QPropertyAnimation* unnamedAnimation_ = nullptr;
    QWidget* albumsPage_ = nullptr;
    QLabel* albumMessage_ = nullptr;
    CardGrid* albumGrid_ = nullptr;
    QWidget* eventsPage_ = nullptr;
    QLabel* eventMessage_ = nullptr;
    StudioLabel* tripsTitle_ = nullptr;
    CardGrid* tripGrid_ = nullptr;
    QWidget* daysHeader_ = nullptr;
    StudioLabel* daysTitle_ = nullptr;
    CardGrid* dayGrid_ = nullptr;
    QScrollArea* searchPage_ = nullptr;
    QWidget* searchResults_ = nullptr;
    // The bar.
    QWidget* bottomBar_ = nullptr;
    QLabel* barMessage_ = nullptr;
    QWidget* togetherBox_ = nullptr;
    StudioCheckbox* togetherCheck_ = nullptr;
    BusySpinner* countsSpinner_ = nullptr;
    QLabel* countLine_ = nullptr;
    QLabel* togetherHint_ = nullptr;
    QLabel* togetherMessage_ = nullptr;
    QLabel* sizeNote_ = nullptr;
    QLabel* status_ = nullptr;
    BusySpinner* statusSpinner_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    StudioFilledButton* next_ = nullptr;
    QPropertyAnimation* emphasisAnimation_ = nullptr;
    double emphasis_ = 0;
};

}  // namespace rirazovar
