#pragma once
// The window's content: the screen that fits the application model's state, under a header with the
// journey strip and the feedback button. While no project is open it shows the Photos access screen, the
// choice of who or what the poster is for, the maker or the building screen, and the window's toolbar
// holds the way back to a kept project and the language menu; with a project open it shows that project's
// studio window, which brings its own toolbar. It also presents the window's three sheets (how it works,
// pricing, the problem report) while the model asks for them.
//
// The views keep no state of their own: what they show follows the model's published state, through the
// rules of root_content.h.
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <array>

#include "app/shell/root_content.h"

class QAction;
class QStackedWidget;

namespace rirazovar {

class FeedbackButton;
class JourneyStrip;
class LanguageMenu;
class MakerModel;
class NativeStudioView;
class PhotosAccess;
class StudioModel;
class StudioSession;
class StudioSheet;

// The content of the studio phase: the studio window of one session, made with its own initial state.
class SessionContent : public QWidget {
    Q_OBJECT
public:
    explicit SessionContent(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] StudioSession& session() const { return session_; }
    [[nodiscard]] NativeStudioView& studioView() const { return *view_; }

private:
    StudioSession& session_;
    NativeStudioView* view_;
};

// The strip of an open project: follows the session's step and completion; choosing person starts a new
// artwork, another step closes the design ideas and becomes the session's step.
class SessionJourneyStrip : public QWidget {
    Q_OBJECT
public:
    SessionJourneyStrip(StudioModel& studio, StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] StudioSession& session() const { return session_; }
    [[nodiscard]] JourneyStrip& strip() const { return *strip_; }

private:
    void refresh();

    StudioModel& studio_;
    StudioSession& session_;
    JourneyStrip* strip_;
};

// The first-run strip while a maker exists: follows the maker's step too.
class MakerStripBody : public QWidget {
    Q_OBJECT
public:
    MakerStripBody(StudioModel& studio, MakerModel& maker, QWidget* parent = nullptr);

    // The maker it follows; none once that maker is gone.
    [[nodiscard]] MakerModel* maker() const { return makerAlive_ ? maker_ : nullptr; }
    [[nodiscard]] JourneyStrip& strip() const { return *strip_; }

private:
    void refresh();

    StudioModel& studio_;
    MakerModel* maker_;
    QPointer<QObject> makerAlive_;
    JourneyStrip* strip_;
};

// The strip while no project is open: follows the first-run step; while the model has a maker it shows
// a MakerStripBody for that maker (one exists exactly while the maker does).
class MakerJourneyStrip : public QWidget {
    Q_OBJECT
public:
    explicit MakerJourneyStrip(StudioModel& studio, QWidget* parent = nullptr);

    // The strip that shows: the body's while there is one.
    [[nodiscard]] JourneyStrip& strip() const;
    [[nodiscard]] MakerStripBody* body() const { return body_; }

private:
    void refresh();

    StudioModel& studio_;
    JourneyStrip* strip_;
    MakerStripBody* body_ = nullptr;
};

class StudioRootView : public QWidget {
    Q_OBJECT
public:
    // The window's sheets, each bound to a flag of the model.
    enum class Sheet { help, pricing, problem };
    Q_ENUM(Sheet)

    // The access screen observes the application's one PhotosAccess.
    explicit StudioRootView(StudioModel& studio, QWidget* parent = nullptr);
    // The access screen observes `access`; tests give their own.
    StudioRootView(StudioModel& studio, PhotosAccess& access, QWidget* parent = nullptr);
    ~StudioRootView() override;

    // What the content shows, and the view showing it.
    [[nodiscard]] RootContent content() const { return shown_.kind; }
    [[nodiscard]] QWidget* contentView() const { return contentView_; }
    // The header's strip: a MakerJourneyStrip while no project is open, else a SessionJourneyStrip.
    [[nodiscard]] QWidget* stripView() const { return stripView_; }
    [[nodiscard]] JourneyStrip& journeyStrip() const;
    [[nodiscard]] FeedbackButton& feedbackButton() const { return *feedback_; }
    [[nodiscard]] QWidget& header() const { return *header_; }

    // The toolbar of the no-project phase (in a main window it takes the window's top edge), its "Back to
    // …" item (shown while a project is kept to return to) and the language menu.
    [[nodiscard]] QToolBar& toolbar() const { return *toolbar_; }
    [[nodiscard]] QAction& backAction() const { return *back_; }
    [[nodiscard]] LanguageMenu& languageMenu() const { return *language_; }

    // The sheet presented for a flag; none while the flag is false.
    [[nodiscard]] StudioSheet* sheet(Sheet which) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Shown {
        RootContent kind = RootContent::access;
        const QObject* object = nullptr;  // the session or the maker shown
        QString name;                     // the building's name
        bool operator==(const Shown&) const = default;
    };
    struct SheetBinding {
        bool (StudioModel::*flag)() const;
        void (StudioModel::*setFlag)(bool);
        void (StudioModel::*changed)();
        QWidget* (*make)();
        QPointer<StudioSheet> sheet;
    };

    void sync();
    void syncStrip();
    void syncContent();
    void syncToolbar();
    void placeToolbar();
    void syncSheet(SheetBinding& binding);
    [[nodiscard]] QWidget* makeContent(const Shown& shown);

    StudioModel& studio_;
    PhotosAccess& access_;
    QWidget* header_;
    QWidget* stripView_ = nullptr;
    const QObject* stripSession_ = nullptr;
    FeedbackButton* feedback_;
    QStackedWidget* stack_;
    QWidget* contentView_ = nullptr;
    Shown shown_;
    QPointer<QToolBar> toolbar_;
    QAction* back_;
    LanguageMenu* language_;
    std::array<SheetBinding, 3> sheets_;
};

}  // namespace rirazovar
