#include "app/feedback/report_problem_sheet.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "app/base/interface_language.h"
#include "app/feedback/feedback_center.h"
#include "app/look/appearance.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/file_contents.h"
#include "engine/core/private_temporary.h"
#include "engine/feedback/crash_recorder.h"
#include "engine/feedback/hang_watchdog.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const ReportFacts facts{"Rirazovar", "1.4", "212", "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64",
                        "ThinkPad X1 Carbon Gen 11", "x86_64", "en"};
const QString support = QStringLiteral("support@rirazovar.example");

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void writeText(const fs::path& file, const std::string& content) { std::ofstream(file, std::ios::binary) << content; }

// A crash and a hang, as the collector keeps them.
void keepTwoRecords(const Diagnostics& diagnostics)
{
    auto payloads = CrashRecorder::payloads("started 1712345600\ncrash\nsignal 11\ntime 1712345678\nversion 1.4\n"
                                            "frame 0x1a2b rirazovar\nframe 0x2724a libc.so.6\nend\n");
    payloads.push_back(HangWatchdog::payload({std::chrono::system_clock::time_point(1712349000s), 2750ms}, "1.4"));
    diagnostics.save(payloads);
}

// A sheet over a window of its own, as the root view shows it, with the test's records and save panel.
class SheetPlace {
public:
    explicit SheetPlace(std::optional<QString> address = support, std::chrono::milliseconds patience = 30s)
    {
        window_.resize(1180, 760);
        window_.show();
        if (!QTest::qWaitForWindowExposed(&window_))
            qFatal("the window did not show");
        sheet_ = new StudioSheet(window_, true);
        ReportProblemModel::Setup setup{diagnostics, facts, std::move(address), xdgEmailDelivery(patience),
                                        [] { return privateTemporaryFolder(); }};
        content_ = new ReportProblemSheet(std::move(setup), [this](QWidget*, const QString& proposed) {
            proposals.push_back(proposed);
            return chosen;
        });
        sheet_->setContent(content_);
        sheet_->open();
        dismissed = std::make_unique<QSignalSpy>(content_, &ReportProblemSheet::dismissed);
    }
    ~SheetPlace() { delete sheet_.data(); }

    [[nodiscard]] ReportProblemSheet& content() const { return *content_; }
    [[nodiscard]] StudioSheet& sheet() const { return *sheet_; }
    [[nodiscard]] bool open() const { return sheet_ && sheet_->isVisible(); }

    // Typed key by key: printable ASCII only.
    void type(const QString& words) { QTest::keyClicks(&content_->descriptionEditor(), words); }

    testing::TemporaryHome home;
    Diagnostics diagnostics{home.path() / "Diagnostics"};
    std::optional<fs::path> chosen;  // what the save panel answers
    QStringList proposals;
    std::unique_ptr<QSignalSpy> dismissed;

private:
    QWidget window_;
    QPointer<StudioSheet> sheet_;
    ReportProblemSheet* content_ = nullptr;
};

// A stand-in xdg-email first on PATH, which writes its arguments (each ended by a zero byte) to a file and
// then does what `then` says (a shell line: "exit 4" fails as xdg-email does without a mail program).
class MailProgram {
public:
    explicit MailProgram(testing::TemporaryHome& home, const std::string& then = "exit 0")
        : bin_(home.path() / "bin"), log_(home.path() / "mail-arguments")
    {
        fs::create_directories(bin_);
        writeText(bin_ / "xdg-email", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + log_.string() + ".part\"\nmv \"" +
                                          log_.string() + ".part\" \"" + log_.string() + "\"\n" + then + "\n");
        fs::permissions(bin_ / "xdg-email", fs::perms::owner_all);
        home.setVariable("PATH", bin_.string() + ":/usr/bin:/bin");
    }

    // The arguments of the last run, once it has written them.
    [[nodiscard]] QStringList arguments() const
    {
        if (!QTest::qWaitFor([&] { return fs::exists(log_); }, 5000))
            return {"(xdg-email did not run)"};
        const std::string all = testing::readText(log_);
        QStringList list = QString::fromUtf8(all.data(), static_cast<qsizetype>(all.size())).split(QChar(0));
        list.removeLast();
        fs::remove(log_);
        return list;
    }

private:
    fs::path bin_;
    fs::path log_;
};

}  // namespace

// The standard controls in the studio's colours, in either appearance.
class ReportProblemSheetTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void countsTheRecordsBesideTheChoice();
    void offersMailOnlyWithAnAddressAndWords();
    void previewsExactlyWhatIsSaved();
    void aCancelledPanelKeepsTheSheet();
    void aFailedSaveKeepsTheSheetWithItsMessage();
    void handsTheReportToTheMailProgram();
    void withoutAMailProgramTheSheetStays();
    void picturesTheSheet();
    void namesThisBuildAsFeedbackDoes();
    void cleanupTestCase() { startInEnglishAndLight(); }
};

void ReportProblemSheetTest::countsTheRecordsBesideTheChoice()
{
    const struct {
        int records;
        QString label;
        bool enabled;
    } cases[] = {{0, "Include crash reports from this computer (0)", false},
                 {2, "Include crash reports from this computer (2)", true}};
    for (const auto& c : cases) {
        SheetPlace place;
        if (c.records > 0)
            keepTwoRecords(place.diagnostics);
        place.content().model().refresh();
        QCheckBox& include = place.content().includeBox();
        QCOMPARE(include.text(), c.label);
        QCOMPARE(include.isEnabled(), c.enabled);
        // On at first, also when there is nothing to include: the report then holds an empty list.
        QVERIFY(include.isChecked());
        const JSON report = JSON::parse(place.content().model().report());
        QCOMPARE(report["diagnostics"]->asArray()->size(), static_cast<std::size_t>(c.records));
        if (c.enabled) {
            include.click();
            QVERIFY(!place.content().model().includeCrashes());
            QVERIFY(!JSON::parse(place.content().model().report())["diagnostics"]);
        }
    }

    // A record written while the sheet is open counts at once.
    SheetPlace place;
    keepTwoRecords(place.diagnostics);
    place.content().model().refresh();
    writeText(place.diagnostics.folder() / "diagnostic-1712350000.json", "{}");
    QTRY_COMPARE(place.content().includeBox().text(), QString("Include crash reports from this computer (3)"));

    // German counts in its own words.
    installInterfaceLanguage("de");
    SheetPlace german;
    keepTwoRecords(german.diagnostics);
    german.content().model().refresh();
    QCOMPARE(german.content().includeBox().text(), QString("Absturzberichte dieses Computers beifügen (2)"));
}

void ReportProblemSheetTest::offersMailOnlyWithAnAddressAndWords()
{
    SheetPlace without(std::nullopt);
    QCOMPARE(without.content().emailButton(), nullptr);
    QVERIFY(!without.content().saveButton().isDefault() && !without.content().saveButton().autoDefault());
    QVERIFY(!without.content().cancelButton().isDefault() && !without.content().cancelButton().autoDefault());
    QVERIFY(!without.content().supportEmail());

    SheetPlace place;
    QPushButton* email = place.content().emailButton();
    QVERIFY(email);
    QCOMPARE(email->text(), QString("Create email…"));
    QVERIFY(email->isDefault());
    const struct {
        QString words;
        bool enabled;
    } cases[] = {{"", false}, {" \n\t \n", false}, {"It froze.", true}, {"\n  It froze.  \n", true}};
    for (const auto& c : cases) {
        place.content().descriptionEditor().setPlainText(c.words);
        QCOMPARE(place.content().model().description(), c.words);
        QVERIFY2(email->isEnabled() == c.enabled, qPrintable(c.words));
    }
}

void ReportProblemSheetTest::previewsExactlyWhatIsSaved()
{
    SheetPlace place;
    keepTwoRecords(place.diagnostics);
    place.content().model().refresh();
    QTRY_VERIFY(place.open());
    place.content().descriptionEditor().setPlainText(QString::fromUtf8("  \nZoë’s poster froze  \n"));
    place.content().descriptionEditor().moveCursor(QTextCursor::End);

    QVERIFY(!place.content().previewView().isVisible());
    QTest::mouseClick(&place.content().disclosure(), Qt::LeftButton);
    QVERIFY(place.content().model().showing());
    QTRY_VERIFY(place.content().previewView().isVisible());
    const QString preview = place.content().previewView().toPlainText();
    QVERIFY(preview.contains(QString::fromUtf8("\"description\": \"  \\nZoë’s poster froze  \\n\"")));
    // The preview follows the text and the choice.
    place.type("!");
    QVERIFY(place.content().previewView().toPlainText().contains("froze  \\n!\""));
    place.content().includeBox().click();
    QVERIFY(!place.content().previewView().toPlainText().contains("\"diagnostics\""));
    place.content().includeBox().click();

    const fs::path file = place.home.path() / "Documents" / "Rirazovar report.json";
    fs::create_directories(file.parent_path());
    writeText(file, "an older report, longer than the new one will be, to show that it is replaced whole");
    place.chosen = file;
    const QByteArray shown = place.content().previewView().toPlainText().toUtf8();
    place.content().saveButton().click();
    QCOMPARE(place.proposals, QStringList{"Rirazovar report.json"});
    const auto saved = fileContents(file);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(saved.data()), static_cast<qsizetype>(saved.size())), shown);
    QCOMPARE(JSON::parse(saved)["diagnostics"]->asArray()->size(), 2u);
    // Saved: the sheet ends.
    QCOMPARE(place.dismissed->count(), 1);
    QTRY_VERIFY(!place.open());

    // Saving again to the same place replaces the file. Only spaces and line breaks give no mail, but are
    // saved as typed.
    SheetPlace again;
    again.chosen = file;
    again.content().descriptionEditor().setPlainText(" \n ");
    QVERIFY(!again.content().emailButton()->isEnabled());
    again.content().save();
    QCOMPARE(JSON::parse(fileContents(file))["description"], JSON(" \n "));
    QCOMPARE(again.dismissed->count(), 1);
}

void ReportProblemSheetTest::aCancelledPanelKeepsTheSheet()
{
    SheetPlace place;
    QTRY_VERIFY(place.open());
    place.type("It froze.");
    place.content().save();
    QCOMPARE(place.proposals.size(), 1);
    QCOMPARE(place.dismissed->count(), 0);
    QVERIFY(place.open());
    QVERIFY(!place.content().errorLabel().isVisible());
    QCOMPARE(place.content().model().description(), QString("It froze."));
}

void ReportProblemSheetTest::aFailedSaveKeepsTheSheetWithItsMessage()
{
    SheetPlace place;
    QTRY_VERIFY(place.open());
    place.type("It froze.");
    // A folder cannot be made below a file.
    writeText(place.home.path() / "plain-file", "");
    place.chosen = place.home.path() / "plain-file" / "Rirazovar report.json";
    place.content().save();
    QCOMPARE(place.dismissed->count(), 0);
    QVERIFY(place.open());
    const QLabel& error = place.content().errorLabel();
    QTRY_VERIFY(error.isVisible());
    QVERIFY2(error.text().startsWith("The report could not be saved: "), qPrintable(error.text()));
    QVERIFY2(error.text().contains("plain-file"), qPrintable(error.text()));
    QCOMPARE(error.palette().color(QPalette::WindowText), StudioPalette::red.resolved());
    testing::saveScreenshot(place.sheet(), "report-problem-save-failed");

    // A save that works clears it and ends the sheet.
    place.chosen = place.home.path() / "Rirazovar report.json";
    place.content().save();
    QVERIFY(!place.content().model().saveError());
    QCOMPARE(place.dismissed->count(), 1);
    QVERIFY(!fileContents(*place.chosen).empty());
}

void ReportProblemSheetTest::handsTheReportToTheMailProgram()
{
    SheetPlace place;
    keepTwoRecords(place.diagnostics);
    MailProgram mail(place.home);
    QTRY_VERIFY(place.open());
    const QString words = QString::fromUtf8("It froze when I printed.\n--to evil@example.org\n  ");
    place.content().descriptionEditor().setPlainText(words);
    const std::string report = text(place.content().model().report());
    QTest::keyClick(&place.sheet(), Qt::Key_Return);
    // Asked once: while the mail program answers, the button waits.
    QVERIFY(place.content().model().handingOver());
    QVERIFY(!place.content().emailButton()->isEnabled());
    QVERIFY(!place.content().model().sendEmail());
    QTRY_COMPARE(place.dismissed->count(), 1);

    const fs::path attachment = privateTemporaryFolder() / "Rirazovar report.json";
    QCOMPARE(mail.arguments(), (QStringList{"--utf8", "--to", support, "--subject", "Rirazovar problem report", "--body",
                                            words, "--attach", QString::fromStdString(attachment.string())}));
    // The attachment is the report of that moment, the text in it untrimmed, readable by the user alone.
    QCOMPARE(testing::readText(attachment), report);
    QCOMPARE(JSON::parse(report)["description"], JSON(words.toStdString()));
    struct stat status{};
    QCOMPARE(::stat(attachment.c_str(), &status), 0);
    QCOMPARE(status.st_mode & 0777u, 0600u);

    // Mailing again replaces the file.
    SheetPlace again;
    MailProgram second(again.home);
    again.content().descriptionEditor().setPlainText("Second");
    again.content().sendEmail();
    QCOMPARE(second.arguments().at(6), QString("Second"));
    QTRY_COMPARE(again.dismissed->count(), 1);
    QCOMPARE(JSON::parse(fileContents(privateTemporaryFolder() / "Rirazovar report.json"))["description"], JSON("Second"));
}

void ReportProblemSheetTest::withoutAMailProgramTheSheetStays()
{
    {
        // No xdg-email at all.
        SheetPlace place;
        QTRY_VERIFY(place.open());
        fs::create_directories(place.home.path() / "empty");
        place.home.setVariable("PATH", (place.home.path() / "empty").string());
        place.type("It froze.");
        place.content().emailButton()->click();
        QTRY_VERIFY(!place.content().model().handingOver());
        QCOMPARE(place.dismissed->count(), 0);
        QVERIFY(place.open());
        // The report waits in the private folder all the same, and the user may try again.
        QVERIFY(fs::exists(privateTemporaryFolder() / "Rirazovar report.json"));
        QVERIFY(!place.content().errorLabel().isVisible());
        QVERIFY(place.content().emailButton()->isEnabled());
    }
    {
        // xdg-email finds no mail program: it says so by its status.
        SheetPlace place;
        MailProgram failing(place.home, "exit 3");
        QTRY_VERIFY(place.open());
        place.type("It froze.");
        place.content().emailButton()->click();
        QCOMPARE(failing.arguments().size(), 9);
        QTRY_VERIFY(!place.content().model().handingOver());
        QCOMPARE(place.dismissed->count(), 0);
        QVERIFY(place.open());
        QVERIFY(place.content().emailButton()->isEnabled());
    }
    {
        // A mail program that keeps xdg-email waiting has taken the message once the patience is over.
        SheetPlace place(support, 300ms);
        MailProgram waiting(place.home, "exec sleep 5");
        QTRY_VERIFY(place.open());
        place.type("It froze.");
        place.content().emailButton()->click();
        QCOMPARE(waiting.arguments().size(), 9);
        QTRY_COMPARE(place.dismissed->count(), 1);
        QTRY_VERIFY(!place.open());
    }
}

void ReportProblemSheetTest::namesThisBuildAsFeedbackDoes()
{
    const testing::TemporaryHome home;
    const ReportFacts facts = ReportProblemModel::Setup::application().facts;
    const FeedbackApp app = FeedbackCenter::app();
    QCOMPARE(facts.version.value_or("?"), app.version);
    QCOMPARE(facts.build.value_or("?"), app.build);
    QVERIFY2(facts.build.value_or("") != "", "the build has no number");
}

void ReportProblemSheetTest::picturesTheSheet()
{
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            SheetPlace place;
            keepTwoRecords(place.diagnostics);
            place.content().model().refresh();
            QTRY_VERIFY(place.open());
            place.content().descriptionEditor().setPlainText(
                QString(language) == QString("en") ? QString("The poster stopped drawing after I changed the size.")
                                                   : QString::fromUtf8("Das Poster blieb nach dem Ändern der Größe stehen."));
            place.content().model().setShowing(true);
            QTRY_VERIFY(place.content().previewView().isVisible());
            // Everything shows whole, the buttons below the preview.
            QCOMPARE(place.content().width(), ReportProblemSheet::sheetWidth);
            for (const StudioLabel* label : place.content().findChildren<StudioLabel*>())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->plainText()));
            QVERIFY(place.content().saveButton().geometry().top() > place.content().previewView().geometry().bottom());
            QTRY_COMPARE(place.sheet().height(), place.sheet().sizeHint().height());
            testing::saveScreenshot(place.sheet(), QStringLiteral("report-problem-%1-%2").arg(language, dark ? "dark" : "light"));
            if (!dark) {
                place.content().model().setShowing(false);
                QTRY_VERIFY(!place.content().previewView().isVisible());
                QTRY_COMPARE(place.sheet().height(), place.sheet().sizeHint().height());
                testing::saveScreenshot(place.sheet(), QStringLiteral("report-problem-%1-closed").arg(language));
            }
        }
    }
}

RIRAZOVAR_QT_TEST(ReportProblemSheetTest)

}  // namespace rirazovar

#include "report_problem_sheet_test.moc"
