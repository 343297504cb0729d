#include "app/access/access_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <cerrno>

#include "app/access/permission_drawings.h"
#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "tests/app/access/fake_access_platform.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using State = PhotosAccess::State;
using Authorization = AccessPlatform::Authorization;

// What a person reads in a widget, in order: the texts of its labels (rich ones as they read) and of its
// drawn labels, each visible one.
QStringList textsIn(const QWidget& root, const QWidget& widget)
{
    QStringList texts;
    for (QObject* child : widget.children()) {
        auto* item = qobject_cast<QWidget*>(child);
        if (item == nullptr || !item->isVisibleTo(&root) || qobject_cast<QAbstractButton*>(item) != nullptr)
            continue;
        if (auto* label = qobject_cast<QLabel*>(item)) {
            if (!label->text().isEmpty())
                texts << (label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                              : label->text());
        } else if (auto* drawn = qobject_cast<StudioLabel*>(item)) {
            texts << drawn->plainText();
        }
        texts << textsIn(root, *item);
    }
    return texts;
}

// The visible buttons' texts, in order.
QStringList buttonsIn(const QWidget& root, const QWidget& widget)
{
    QStringList buttons;
    for (QAbstractButton* button : widget.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&root))
            buttons << button->text();
    }
    return buttons;
}

QAbstractButton* buttonNamed(const QWidget& root, const QString& text)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&root) && button->text() == text)
            return button;
    }
    return nullptr;
}

// Lets go of the widgets a rebuild handed to deleteLater().
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class AccessViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eachStateShowsItsPanel_data();
    void eachStateShowsItsPanel();
    void theButtonsCallTheModelOrLeaveAsSignals();
    void theRelaunchNoteFollowsAVisitToTheSettings();
    void aChangeToGrantedIsAnnouncedNeverTheFirstState();
    void theLibraryPathIsShortenedAtHomeAndCutInTheMiddle();
    void boldTextsEscapeWhatTheyInsert();
    void theDrawingsAreOneElementEachInTheStudioColours();
    void speaksTheInterfaceLanguage();
    void everyStepNamesItsControlInEveryLanguage();

private:
    // A model of this test's platform, in the state asked for, and its screen.
    AccessView& view(State state);
    std::filesystem::path library() const { return PhotosAccess::defaultLibraryURL(home_->path()); }

    std::optional<testing::TemporaryHome> home_;
    std::optional<testing::FakeAccessPlatform> platform_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<AccessView> view_;
};

void AccessViewTest::initTestCase()
{
    registerAppFonts();
    installStudioPalette();
}

void AccessViewTest::init()
{
    home_.emplace();
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
    platform_.emplace(home_->path());
}

void AccessViewTest::cleanup()
{
    view_.reset();
    access_.reset();
    platform_.reset();
    settle();
    home_.reset();
    Appearance::shared().setOverride(false);
}

AccessView& AccessViewTest::view(State state)
{
    switch (state) {
    case State::checking: platform_->hold(); break;
    case State::needsPermission: platform_->setAuthorization(Authorization::notDetermined); break;
    case State::photosDenied: platform_->setAuthorization(Authorization::denied); break;
    case State::granted: testing::writeFile(library() / "database" / "Photos.sqlite", "SQLite format 3"); break;
    case State::denied:
        std::filesystem::create_directories(library() / "database");
        platform_->failOpening(library() / "database" / "Photos.sqlite", EACCES);
        break;
    case State::libraryMissing: break;
    }
    access_ = std::make_unique<PhotosAccess>(platform_->platform());
    if (state != State::checking)
        (void)QTest::qWaitFor([this, state] { return access_->state() == state; });
    view_ = std::make_unique<AccessView>(*access_);
    view_->resize(900, 700);
    return *view_;
}

void AccessViewTest::eachStateShowsItsPanel_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("screen");

    const QString waiting = "Let Rirazovar see your photos";
    QTest::newRow("checking") << State::checking << waiting << QStringList{"Checking access to your Photos library…"}
                              << QStringList{} << QString() << "access-checking";
    QTest::newRow("needsPermission")
        << State::needsPermission << waiting
        << QStringList{"1", "Click Allow access to Photos.", "2",
                       "The system asks once. Choose Allow access to all Photos, so every photo of the person can be found.",
                       "3", "The people in your Photos appear here."}
        << QStringList{"Allow access to Photos"} << "Allow access to Photos" << "access-needs-permission";
    QTest::newRow("photosDenied") << State::photosDenied << waiting
                                  << QStringList{"1", "Click Open System Settings.", "2",
                                                 "Under Photos, set Rirazovar to Full Access (all photos).", "3",
                                                 "Come back here. Rirazovar checks again by itself."}
                                  << QStringList{"Open System Settings", "Check again"} << "Open System Settings"
                                  << "access-photos-denied";
    QTest::newRow("granted") << State::granted << "Your Photos library is ready"
                             << QStringList{"Rirazovar can read this Photos library."}
                             << QStringList{"Next: who it’s for", "Open an Existing Project…"} << "Next: who it’s for"
                             << "access-granted";
    QTest::newRow("denied") << State::denied << waiting
                            << QStringList{"Rirazovar can’t open this Photos library right now.",
                                           "Check that the library folder was copied completely and that you may read "
                                           "it, or connect the disk it is on. Then check again, or choose another "
                                           "library."}
                            << QStringList{"Check again", "Choose library…"} << "Check again" << "access-denied";
    QTest::newRow("libraryMissing") << State::libraryMissing << waiting
                                    << QStringList{"There is no Photos library at this location.",
                                                   "Choose the library folder you use, copied from a Mac or on a "
                                                   "connected disk. Its name ends in “.photoslibrary”."}
                                    << QStringList{"Choose library…"} << "Choose library…" << "access-library-missing";
}

void AccessViewTest::eachStateShowsItsPanel()
{
    QFETCH(State, state);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, buttons);
    QFETCH(QString, primary);
    QFETCH(QString, screen);

    AccessView& screenView = view(state);
    QCOMPARE(access_->state(), state);
    QCOMPARE(screenView.title(), title);
    QCOMPARE(textsIn(screenView, *screenView.panel()), texts);
    QCOMPARE(buttonsIn(screenView, *screenView.panel()), buttons);
    QCOMPARE(screenView.primaryButton() ? screenView.primaryButton()->text() : QString(), primary);

    // The header, the same for every state but its title.
    const auto* header = screenView.findChild<QWidget*>("header");
    QVERIFY(header != nullptr);
    QCOMPARE(textsIn(screenView, *header),
             (QStringList{"PHOTOS", title,
                          "To find every photo of the person you choose, Rirazovar reads your Photos library on this "
                          "computer. Your photos never leave this computer, and nothing in the library is changed."}));
    // The way to another library, except where the screen already offers to choose one.
    const bool missing = state == State::libraryMissing;
    QCOMPARE(buttonNamed(screenView, "Use another Photos library…") != nullptr, !missing);
    const auto* card = screenView.findChild<QWidget*>("libraryCard");
    QCOMPARE(card != nullptr, missing);
    if (missing) {
        QCOMPARE(textsIn(screenView, *card), (QStringList{"Photos library", "~/Pictures/Photos Library.photoslibrary"}));
        QCOMPARE(buttonsIn(screenView, *card), QStringList{"Choose library…"});
    }
    QCOMPARE(screenView.panel()->findChild<PhotosPromptDrawing*>() != nullptr, state == State::needsPermission);
    QCOMPARE(screenView.panel()->findChild<PhotosSettingsDrawing*>() != nullptr, state == State::photosDenied);

    screenView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screenView));
    testing::saveScreenshot(screenView, screen);
    if (state == State::granted || state == State::needsPermission || state == State::libraryMissing) {
        Appearance::shared().setOverride(true);
        QTest::qWait(20);
        testing::saveScreenshot(screenView, screen + "-dark");
    }

    // Return presses the panel's primary button; the checking panel has none.
    QSignalSpy next(&screenView, &AccessView::nextRequested);
    const std::size_t panels = platform_->panels().size();
    QTest::keyClick(&screenView, Qt::Key_Return);
    QCOMPARE(next.count(), state == State::granted ? 1 : 0);
    QCOMPARE(platform_->panels().size() - panels, std::size_t(missing ? 1 : 0));
    QCOMPARE(access_->visitedSettings(), state == State::photosDenied);
}

void AccessViewTest::theButtonsCallTheModelOrLeaveAsSignals()
{
    AccessView& screen = view(State::granted);
    QSignalSpy next(&screen, &AccessView::nextRequested);
    QSignalSpy open(&screen, &AccessView::openProjectRequested);
    buttonNamed(screen, "Open an Existing Project…")->click();
    QCOMPARE(open.count(), 1);
    QCOMPARE(next.count(), 0);
    buttonNamed(screen, "Next: who it’s for")->click();
    QCOMPARE(next.count(), 1);

    // "Use another Photos library…" asks for a folder beside the library.
    platform_->answerPanel(std::nullopt);
    buttonNamed(screen, "Use another Photos library…")->click();
    QCOMPARE(platform_->panels().size(), std::size_t(1));
    QCOMPARE(platform_->panels()[0].folder, library().parent_path());

    // "Check again" tests the library again; the screen follows the new verdict.
    std::filesystem::remove_all(library());
    platform_->failOpening(library() / "database" / "Photos.sqlite", ENOENT);
    access_->probe();
    QTRY_COMPARE(screen.title(), QString("Let Rirazovar see your photos"));
    settle();
    QVERIFY(buttonNamed(screen, "Check again") == nullptr);
    const std::size_t tests = platform_->opened().size();
    buttonNamed(screen, "Choose library…")->click();
    QCOMPARE(platform_->panels().size(), std::size_t(2));

    // "Allow access to Photos": no system question here, the library is tested at once.
    platform_->setAuthorization(Authorization::notDetermined);
    access_->probe();
    QCOMPARE(access_->state(), State::needsPermission);
    settle();
    platform_->setAuthorization(Authorization::authorized);
    buttonNamed(screen, "Allow access to Photos")->click();
    QTRY_COMPARE(access_->state(), State::libraryMissing);
    QCOMPARE(platform_->opened().size(), tests + 1);
}

void AccessViewTest::theRelaunchNoteFollowsAVisitToTheSettings()
{
    AccessView& screen = view(State::photosDenied);
    QVERIFY(screen.findChild<QWidget*>("relaunchNote") == nullptr);
    buttonNamed(screen, "Check again")->click();
    settle();
    QVERIFY(screen.findChild<QWidget*>("relaunchNote") == nullptr);

    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    buttonNamed(screen, "Open System Settings")->click();
    QTest::qWait(20);
    const auto* note = screen.findChild<QWidget*>("relaunchNote");
    QVERIFY(note != nullptr);
    QCOMPARE(textsIn(screen, *note),
             QStringList{"Already switched it on? The system sometimes applies it only after Rirazovar restarts."});
    QCOMPARE(buttonsIn(screen, *screen.panel()), (QStringList{"Open System Settings", "Check again", "Relaunch"}));
    buttonNamed(screen, "Relaunch")->click();
    QCOMPARE(platform_->relaunches(), 1);
    testing::saveScreenshot(screen, "access-photos-denied-relaunch");
    Appearance::shared().setOverride(true);
    QTest::qWait(20);
    testing::saveScreenshot(screen, "access-photos-denied-relaunch-dark");
}

void AccessViewTest::aChangeToGrantedIsAnnouncedNeverTheFirstState()
{
    {
        AccessView& screen = view(State::granted);
        QSignalSpy granted(&screen, &AccessView::accessGranted);
        access_->probe();
        QTest::qWait(30);
        QCOMPARE(granted.count(), 0);
    }
    view_.reset();
    AccessView& screen = view(State::denied);
    QSignalSpy granted(&screen, &AccessView::accessGranted);
    platform_->failOpening(library() / "database" / "Photos.sqlite", 0);
    testing::writeFile(library() / "database" / "Photos.sqlite", "SQLite format 3");
    access_->probe();
    QTRY_COMPARE(granted.count(), 1);
    QCOMPARE(screen.title(), QString("Your Photos library is ready"));
}

void AccessViewTest::theLibraryPathIsShortenedAtHomeAndCutInTheMiddle()
{
    const struct {
        const char* path;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/ann/Pictures/Photos Library.photoslibrary", "/home/ann", "~/Pictures/Photos Library.photoslibrary"},
        {"/home/ann/Pictures/Photos Library.photoslibrary", "/home/ann/", "~/Pictures/Photos Library.photoslibrary"},
        {"/home/ann", "/home/ann", "~"},
        // Only the whole folder: another user's home that starts alike stays.
        {"/home/anna/Photos.photoslibrary", "/home/ann", "/home/anna/Photos.photoslibrary"},
        {"/media/disk/home/ann/Photos.photoslibrary", "/home/ann", "/media/disk~/Photos.photoslibrary"},
        {"/home/ann/x/home/ann/y", "/home/ann", "~/x~/y"},
        {"/media/disk/Photos.photoslibrary", "/home/ann", "/media/disk/Photos.photoslibrary"},
        {"/media/disk/Photos.photoslibrary", "/", "/media/disk/Photos.photoslibrary"},
        {"/media/disk/Photos.photoslibrary", "", "/media/disk/Photos.photoslibrary"},
    };
    for (const auto& c : cases)
        QVERIFY2(AccessView::abbreviatedPath(c.path, c.home) == QString(c.shown), c.path);

    // A library far down in the home folder: one line, cut in the middle, read out whole.
    const auto deep = home_->path() / "Pictures" / "Archive" / "From the old iMac in the study" / "2019 and before" /
                      "Everything we kept.photoslibrary";
    testing::FakeAccessPlatform platform(home_->path());
    platform.answerPanel(deep);
    PhotosAccess access(platform.platform());
    access.chooseLibrary();
    QTRY_COMPARE(access.state(), State::libraryMissing);
    AccessView screen(access);
    screen.resize(560, 640);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* path = screen.findChild<QLabel*>("libraryPath");
    QVERIFY(path != nullptr);
    const QString whole = "~/Pictures/Archive/From the old iMac in the study/2019 and before/Everything we kept.photoslibrary";
    QCOMPARE(path->accessibleName(), whole);
    QVERIFY2(path->text().contains(QChar(0x2026)), qPrintable(path->text()));
    QVERIFY(path->text().startsWith("~/Pictures"));
    QVERIFY(path->text().endsWith("kept.photoslibrary"));
    QCOMPARE(path->text().count('\n'), 0);
    QVERIFY(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    testing::saveScreenshot(screen, "access-library-missing-long-path");
}

void AccessViewTest::boldTextsEscapeWhatTheyInsert()
{
    const QString marker = AccessView::insertionMarker();
    QCOMPARE(AccessView::boldMarkup("Under Photos, set **" + marker + "** to **Full Access** (all photos).",
                                    "<i>Ann</i> & Co"),
             QString("Under Photos, set <b>&lt;i&gt;Ann&lt;/i&gt; &amp; Co</b> to <b>Full Access</b> (all photos)."));
    QCOMPARE(AccessView::boldMarkup("Click <Allow> **now**"), QString("Click &lt;Allow&gt; <b>now</b>"));
    // A "**" without its pair stays as written.
    QCOMPARE(AccessView::boldMarkup("a **b** c ** d"), QString("a <b>b</b> c ** d"));
}

void AccessViewTest::theDrawingsAreOneElementEachInTheStudioColours()
{
    PhotosPromptDrawing prompt;
    PhotosSettingsDrawing settings;
    QCOMPARE(prompt.accessibleName(), QString("Drawing of the system’s question. Choose Allow access to all Photos."));
    QCOMPARE(settings.accessibleName(), QString("Drawing of System Settings. Set Rirazovar to Full Access."));
    QCOMPARE(prompt.question(), QString("“Rirazovar” would like to access your Photo Library."));
    // Pictures, not controls: no children for assistive technology to meet.
    QVERIFY(prompt.children().isEmpty() && settings.children().isEmpty());
    QCOMPARE(prompt.geometry().card.width(), 240.0);
    QCOMPARE(settings.sizeHint().width(), 300);

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString appearance = dark ? "dark" : "light";
        const QImage card = prompt.grab().toImage();
        const PhotosPromptDrawing::Geometry g = prompt.geometry();
        // The card's surface beside the icon, and the ring round "Allow access to all Photos".
        const QPoint surface = (g.card.topLeft() + QPointF(12 + 6, 12 + 6)).toPoint();
        QCOMPARE(card.pixelColor(surface), StudioPalette::card.resolved(dark));
        const QPointF ringMiddle(g.allowButton.center().x() + 12, g.allowButton.top() - PhotosPromptDrawing::ringGap + 12);
        QCOMPARE(card.pixelColor(ringMiddle.toPoint()), StudioPalette::coral.resolved(dark));
        // "Don’t Allow" has none.
        const QPointF noRing(g.denyButton.center().x() + 12, g.denyButton.bottom() + PhotosPromptDrawing::ringGap + 12);
        QVERIFY(card.pixelColor(noRing.toPoint()) != StudioPalette::coral.resolved(dark));

        const QImage row = settings.grab().toImage();
        const PhotosSettingsDrawing::Geometry s = settings.geometry();
        QCOMPARE(row.pixelColor(QPointF(s.ring.center().x(), s.ring.top()).toPoint()), StudioPalette::coral.resolved(dark));

        // Drawings made now, on the background of this appearance: a window never shown keeps the palette
        // it was made with.
        PhotosPromptDrawing promptShown;
        PhotosSettingsDrawing settingsShown;
        testing::saveScreenshot(promptShown, "photos-prompt-drawing-" + appearance);
        testing::saveScreenshot(settingsShown, "photos-settings-drawing-" + appearance);
    }
}

void AccessViewTest::speaksTheInterfaceLanguage()
{
    installInterfaceLanguage("de");
    AccessView& screen = view(State::needsPermission);
    QCOMPARE(screen.title(), QString("Lass Rirazovar deine Fotos sehen"));
    QCOMPARE(screen.primaryButton()->text(), QString("Zugriff auf Fotos erlauben"));
    // The step names the button as it reads.
    QVERIFY(textsIn(screen, *screen.panel()).contains("Klicke auf Zugriff auf Fotos erlauben."));
    const auto* prompt = screen.panel()->findChild<PhotosPromptDrawing*>();
    QCOMPARE(prompt->question(), QString("„Rirazovar“ möchte auf deine Fotos-Mediathek zugreifen."));
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    testing::saveScreenshot(screen, "access-needs-permission-de");
    installInterfaceLanguage("en");
}

void AccessViewTest::everyStepNamesItsControlInEveryLanguage()
{
    // The bold parts of the steps, in order.
    const auto boldIn = [](const QWidget& panel) {
        static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"));
        QStringList names;
        for (const QLabel* label : panel.findChildren<QLabel*>()) {
            if (label->textFormat() != Qt::RichText)
                continue;
            for (auto match = bold.globalMatch(label->text()); match.hasNext();)
                names << QTextDocumentFragment::fromHtml(match.next().captured(1)).toPlainText();
        }
        return names;
    };
    // This computer is no Mac: the screen that asks for the library names none.
    static const QRegularExpression otherPlatform(QStringLiteral("\\bmacOS\\b|\\bMac\\b"));
    for (const char* language : {"en", "nl", "es", "de", "fr", "pt", "it"}) {
        installInterfaceLanguage(language);
        {
            AccessView& screen = view(State::needsPermission);
            const auto* prompt = screen.panel()->findChild<PhotosPromptDrawing*>();
            QVERIFY(prompt != nullptr);
            const QStringList names = boldIn(*screen.panel());
            QVERIFY2(names == (QStringList{screen.primaryButton()->text(), prompt->allowLabel()}),
                     qPrintable(QString(language) + ": " + names.join(" | ")));
            QStringList texts = textsIn(screen, screen);
            texts << prompt->accessibleName() << prompt->explanation();
            for (const QString& text : texts)
                QVERIFY2(!otherPlatform.match(text).hasMatch(), qPrintable(QString(language) + ": " + text));
        }
        {
            AccessView& screen = view(State::photosDenied);
            const auto* drawing = screen.panel()->findChild<PhotosSettingsDrawing*>();
            QVERIFY(drawing != nullptr);
            const QStringList names = boldIn(*screen.panel());
            QVERIFY2(names == (QStringList{screen.primaryButton()->text(), appName(), drawing->accessLabel()}),
                     qPrintable(QString(language) + ": " + names.join(" | ")));
        }
    }
    installInterfaceLanguage("en");
}

RIRAZOVAR_QT_TEST(AccessViewTest)

}  // namespace rirazovar

#include "access_view_test.moc"
