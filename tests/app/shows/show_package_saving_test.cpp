// Saving the show as a package from the studio: the thinned progress, the notices, the player beside the
// package, and a whole save on a project, twice, with and without the player.
#include "app/shows/show_package_saving.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "engine/shows/show_package.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

// Writes a file, its folders made first.
void put(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    testing::writeBytes(file, text);
}

// A project with what its show draws from, its session, and an application folder with the web
// assets and, when asked, the player.
struct SavingProject {
    testing::TemporaryHome home;
    testing::SessionProject project{testing::ProjectFixture::Setup{.showFiles = true}};
    std::unique_ptr<StudioSession> session;
    testing::TemporaryFolder app;
    testing::TemporaryFolder shelf;
    std::vector<fs::path> revealed;
    std::optional<ShowPackageSaving::Choice> choice;
    int asked = 0;

    SavingProject()
    {
        session = std::make_unique<StudioSession>(project.root(), testing::FakeActions().call());
        testing::waitUntilIdle(*session);
        fs::create_directories(app / "Resources/app");
        fs::create_directory_symlink(testing::assetsFolder(), app / "Resources/app/assets");
        choice = ShowPackageSaving::Choice{shelf / "Anna show.plendeck", true};
    }
    ~SavingProject()
    {
        session.reset();
        testing::settle();
    }

    // The player's folder in the application folder, with a program and a resource.
    void addPlayer() const
    {
        put(app / "SharedSupport/Ruvu Verero/ruvu-verero", "#!/bin/sh\n");
        put(app / "SharedSupport/Ruvu Verero/Resources/app/web/index.html", std::string("<html>"));
        put(app / "SharedSupport/notes.txt", std::string("not a player"));
    }

    [[nodiscard]] ShowPackageSaving saving()
    {
        ShowPackageSaving saving;
        saving.ask = [this](QWidget*, const QString& suggested) {
            ++asked;
            lastSuggested = suggested;
            return choice;
        };
        saving.copyPlayer = ShowPackageSaving::standard().copyPlayer;
        saving.reveal = [this](const fs::path& package) { revealed.push_back(package); };
        saving.contents = app.path();
        saving.version = u"2.5"_s;
        return saving;
    }

    // Saves and waits until the session's job is over.
    void save()
    {
        session->setNotice(std::nullopt);
        saveShowPackage(*session, saving());
        QTRY_VERIFY_WITH_TIMEOUT(session->notice().has_value(), 60000);
        QVERIFY(!session->job().busy);
    }

    QString lastSuggested;
};

}  // namespace

class ShowPackageSavingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void init() { installInterfaceLanguage("en"); }

    void namesTheMakerWithTheBuildsVersion();
    void reportsEveryTenthPhotoAndTheLast();
    void tellsHowTheSavingWent();
    void copiesOnlyOverAnEarlierPlayer();
    void savesThePackageWithAndWithoutThePlayer();
    void doesNothingWhenTheDialogIsCancelled();
    void asksWithTheSuggestedNameAndThePlayerOn();
};

void ShowPackageSavingTest::namesTheMakerWithTheBuildsVersion()
{
    QCOMPARE(showPackageMaker(u"1.4"_s), u"Rirazovar 1.4"_s);
    QCOMPARE(showPackageMaker(QString()), u"Rirazovar ?"_s);
}

void ShowPackageSavingTest::reportsEveryTenthPhotoAndTheLast()
{
    SavingProject fixture;
    QStringList messages;
    connect(fixture.session.get(), &StudioSession::jobChanged, this,
            [&] { messages.append(fixture.session->job().message); });
    for (std::int64_t done = 1; done <= 25; ++done)
        showPackageProgress(done, 25, fixture.session.get());
    QTRY_COMPARE(messages.size(), 3);
    QTest::qWait(50);
    QCOMPARE(messages, (QStringList{u"Preparing the show package · 10 of 25 photos"_s,
                                    u"Preparing the show package · 20 of 25 photos"_s,
                                    u"Preparing the show package · 25 of 25 photos"_s}));
    QVERIFY(fixture.session->job().busy);

    installInterfaceLanguage("de");
    showPackageProgress(10, 12, fixture.session.get());
    QTRY_COMPARE(messages.size(), 4);
    QCOMPARE(messages.last(), u"Show-Paket wird vorbereitet · 10 von 12 Fotos"_s);
}

void ShowPackageSavingTest::tellsHowTheSavingWent()
{
    const struct {
        const char* name;
        std::optional<JSON> info;
        bool playerCopied;
        QString notice;
        bool isError;
    } cases[] = {
        {"with the player", JSON::object({{"memories", 12}, {"skipped", 0}}), true,
         u"Show package saved: 12 memories, with the Ruvu Verero beside it."_s, false},
        {"without the player", JSON::object({{"memories", 12}, {"skipped", 0}}), false,
         u"Show package saved: 12 memories."_s, false},
        {"three left out, with the player", JSON::object({{"memories", 9}, {"skipped", 3}}), true,
         u"Show package saved: 9 memories, with the Ruvu Verero beside it. 3 unreadable photos were left out."_s, true},
        {"three left out", JSON::object({{"memories", 9}, {"skipped", 3}}), false,
         u"Show package saved: 9 memories. 3 unreadable photos were left out."_s, true},
        {"one", JSON::object({{"memories", 1}, {"skipped", 1}}), false,
         u"Show package saved: 1 memory. 1 unreadable photo was left out."_s, true},
        {"no counts", JSON::object({{"memories", "many"}}), false, u"Show package saved: 0 memories."_s, false},
        {"failed", std::nullopt, false, u"The show package could not be made: The show has no atlas."_s, true},
    };
    SavingProject fixture;
    for (const auto& c : cases) {
        fixture.revealed.clear();
        fixture.session->setJob({true, u"Preparing"_s, std::nullopt, std::nullopt});
        fixture.session->setNoticeUndoable(true);
        const ShowPackageResult result{c.info, c.info ? QString() : u"The show has no atlas."_s, c.playerCopied};
        finishShowPackage(result, *fixture.session, fixture.shelf / "A.plendeck", fixture.saving());
        QCOMPARE(fixture.session->job(), (StudioSession::Job{false, u"Ready"_s, std::nullopt, std::nullopt}));
        QVERIFY2(fixture.session->notice().has_value(), c.name);
        QCOMPARE(fixture.session->notice()->text, c.notice);
        QCOMPARE(fixture.session->notice()->isError, c.isError);
        QVERIFY(!fixture.session->noticeUndoable());
        QCOMPARE(fixture.revealed.size(), c.info ? 1u : 0u);
    }
}

void ShowPackageSavingTest::copiesOnlyOverAnEarlierPlayer()
{
    SavingProject fixture;
    const fs::path destination = fixture.shelf / "Anna show.plendeck";
    const fs::path beside = fixture.shelf / "Ruvu Verero";
    // No SharedSupport, or one without a player: nothing to copy.
    QVERIFY(!playerAppInBundle(fixture.app.path()));
    QVERIFY(!copyPlayerBeside(destination, fixture.saving()));
    put(fixture.app / "SharedSupport/Other/readme", std::string("x"));
    QVERIFY(!playerAppInBundle(fixture.app.path()));

    fixture.addPlayer();
    QCOMPARE(playerAppInBundle(fixture.app.path()), std::optional(fixture.app / "SharedSupport/Ruvu Verero"));
    // Something else of the player's name stays as it is.
    put(beside / "mine.txt", std::string("mine"));
    QVERIFY(!copyPlayerBeside(destination, fixture.saving()));
    QCOMPARE(testing::folderEntries(beside), std::vector<std::string>{"mine.txt"});
    fs::remove_all(beside);

    // An earlier copy is replaced whole.
    QVERIFY(copyPlayerBeside(destination, fixture.saving()));
    put(beside / "left-over", std::string("x"));
    QVERIFY(copyPlayerBeside(destination, fixture.saving()));
    QCOMPARE(testing::folderEntries(beside), (std::vector<std::string>{"Resources", "ruvu-verero"}));

    // A copy that fails is no player beside the package.
    ShowPackageSaving failing = fixture.saving();
    failing.copyPlayer = [](const fs::path&, const fs::path& target) {
        throw fs::filesystem_error("copy", target, std::make_error_code(std::errc::no_space_on_device));
    };
    QVERIFY(!copyPlayerBeside(destination, failing));
}

void ShowPackageSavingTest::savesThePackageWithAndWithoutThePlayer()
{
    SavingProject fixture;
    fixture.addPlayer();
    const fs::path package = fixture.shelf / "Anna show.plendeck";
    const fs::path beside = fixture.shelf / "Ruvu Verero";

    QStringList messages;
    connect(fixture.session.get(), &StudioSession::jobChanged, this,
            [&] { messages.append(fixture.session->job().message); });
    fixture.save();
    QVERIFY(messages.size() >= 3);
    QCOMPARE(messages.first(), u"Preparing the show package…"_s);
    QVERIFY(messages[1].startsWith(u"Preparing the show package · "_s));
    QCOMPARE(messages.last(), u"Ready"_s);
    const auto info = ShowPackage::info(package);
    QVERIFY(info.has_value());
    QCOMPARE((*info)["made_by"], JSON("Rirazovar 2.5"));
    const std::int64_t memories = *(*info)["memories"]->asInt();
    // The fixture's last photo has no local image: it is left out, and the notice says so as an error.
    QCOMPARE((*info)["skipped"], JSON::fromInt(1));
    QCOMPARE(fixture.session->notice()->text,
             u"Show package saved: %1 memories, with the Ruvu Verero beside it. 1 unreadable photo was left out."_s.arg(
                 memories));
    QVERIFY(fixture.session->notice()->isError);
    QCOMPARE(fixture.session->job().message, u"Ready"_s);
    QVERIFY(fs::exists(beside / "ruvu-verero"));
    QCOMPARE(fixture.revealed, std::vector<fs::path>{package});
    QCOMPARE(fixture.lastSuggested, fixture.session->posterSlug() + u" show.plendeck"_s);

    // Saved again: the package and the player copy are replaced.
    put(beside / "left-over", std::string("x"));
    fixture.save();
    QVERIFY(!fs::exists(beside / "left-over"));
    QVERIFY(fs::exists(beside / "ruvu-verero"));
    QCOMPARE(testing::folderEntries(fixture.shelf.path()),
             (std::vector<std::string>{"Anna show.plendeck", "Ruvu Verero"}));

    // Without the player: none is put beside, and the notice does not mention it.
    fs::remove_all(beside);
    fixture.choice->withPlayer = false;
    fixture.save();
    QVERIFY(!fs::exists(beside));
    QVERIFY(fixture.session->notice()->text.startsWith(u"Show package saved: %1 memories. "_s.arg(memories)));

    // A destination that is no package: the error, as a notice, and nothing revealed.
    fixture.revealed.clear();
    fixture.choice->destination = fixture.shelf / "notes";
    put(fixture.shelf / "notes", std::string("mine"));
    fixture.save();
    QCOMPARE(fixture.session->notice()->text,
             u"The show package could not be made: Only an earlier show package can be replaced here."_s);
    QVERIFY(fixture.session->notice()->isError);
    QVERIFY(fixture.revealed.empty());
    QCOMPARE(testing::readText(fixture.shelf / "notes"), std::string("mine"));
}

void ShowPackageSavingTest::doesNothingWhenTheDialogIsCancelled()
{
    SavingProject fixture;
    fixture.choice.reset();
    const StudioSession::Job before = fixture.session->job();
    QSignalSpy jobs(fixture.session.get(), &StudioSession::jobChanged);
    saveShowPackage(*fixture.session, fixture.saving());
    QTest::qWait(100);
    QCOMPARE(fixture.asked, 1);
    QCOMPARE(jobs.count(), 0);
    QCOMPARE(fixture.session->job(), before);
    QVERIFY(!fixture.session->notice());
}

void ShowPackageSavingTest::asksWithTheSuggestedNameAndThePlayerOn()
{
    testing::TemporaryFolder shelf;
    // An earlier package is chosen as the file it names, not opened.
    put(shelf / "Old.plendeck/Contents/info.json", std::string(R"({"format": "plendeck"})"));
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        std::optional<ShowPackageSaving::Choice> choice;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setDirectory(QString::fromStdString(shelf.path().string()));
            dialog->resize(760, 520);
            auto* player = dialog->findChild<QCheckBox*>(u"withPlayer"_s);
            QVERIFY(player);
            QVERIFY(player->isChecked());
            QCOMPARE(player->text(), ui::localized("Put the Rirazovar Ruvu Verero next to it"));
            const auto labels = dialog->findChildren<QLabel*>();
            QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
                return label->text() ==
                       ui::localized("The show and its photos are saved together in one folder. The Ruvu Verero plays it.");
            }));
            QCOMPARE(dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->text(), u"Anna show.plendeck"_s);
            testing::saveScreenshot(*dialog, u"show-package-dialog-%1"_s.arg(QLatin1StringView(language)));
            player->setChecked(false);
            dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(u"Old.plendeck"_s);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        choice = askForShowPackage(nullptr, u"Anna show.plendeck"_s);
        QVERIFY(choice.has_value());
        QCOMPARE(choice->destination, shelf / "Old.plendeck");
        QVERIFY(!choice->withPlayer);
    }
}

RIRAZOVAR_QT_TEST(ShowPackageSavingTest)

}  // namespace rirazovar

#include "show_package_saving_test.moc"
