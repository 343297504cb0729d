#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <vector>

#include "app/base/interface_language.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/printing_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::SidebarProject;

namespace {

void show(QWidget& widget)
{
    widget.resize(300, widget.sizeHint().height());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

// What the printing instructions' maker was given, in order.
struct Instructions {
    std::string paper;
    bool portrait = false;
    friend bool operator==(const Instructions&, const Instructions&) = default;
};

constexpr const char* printPath = "/output/r0/print-50x70.png";

}  // namespace

class PrintingSectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void cleanup()
    {
        StudioViews::shared() = StudioViews{};
        installInterfaceLanguage(QStringLiteral("en"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void showsTheNotPreparedStateWithoutAPrint();
    void namesTheDownloadedPrintInTheLanguageShown();
    void enablesPreparationByThePrintJob();
    void namesAndDisablesThePrinterPDFWhileAJobRuns();
    void tellsThePrinterPDFsSize();
    void downloadsThePrintUnderThePostersName();
    void storesNoFrameBeforeGoingToTheOrder();
    void placesTheInstructionsAndThePrintOrders();
};

void PrintingSectionTest::showsTheNotPreparedStateWithoutAPrint()
{
    const struct {
        const char* name;
        JSON print;
        JSON printerPDF;
        bool prepared;
    } cases[] = {
        {"no print, no PDF", JSON(), JSON(), false},
        {"no print, a PDF and its report", JSON(), "/output/r0/printer.pdf", false},
        {"a print outside the output", "/tmp/print.png", JSON(), false},
        {"a print that is no text", 1, JSON(), false},
        {"a print", printPath, JSON(), true},
        {"a print and its PDF", printPath, "/output/r0/printer.pdf", true},
    };
    for (const auto& c : cases) {
        SidebarProject project;
        project.setLayout({{"paper", "50x70"}, {"print", c.print}, {"printer_pdf", c.printerPDF},
                           {"printer_pdf_report", JSON::object({{"bytes", 2000000}, {"online_upload_ok", true}})}});
        PrintingSection section(*project.session);
        show(section);
        QCOMPARE(section.heading()->text(), QString("Printing"));
        QVERIFY2(section.prepared() == c.prepared, c.name);
        QVERIFY2(section.preparationNote().isVisibleTo(&section) == !c.prepared, c.name);
        QVERIFY2(section.prepare().isVisibleTo(&section) == !c.prepared, c.name);
        for (QWidget* part : std::initializer_list<QWidget*>{&section.downloadPrint(), &section.printerPDF(),
                                                             &section.printItYourself(), &section.order()})
            QVERIFY2(part->isVisibleTo(&section) == c.prepared, c.name);
        const bool status = c.prepared && !c.printerPDF.isNull();
        QVERIFY2(section.printerPDFStatus().isVisibleTo(&section) == status, c.name);
    }

    SidebarProject project;
    project.setLayout({{"paper", "50x70"}});
    PrintingSection section(*project.session);
    QCOMPARE(section.preparationNote().text(),
             QString("Preparing the print fetches only the selected photos at full resolution from Photos and "
                     "renders the poster at 300 ppi. Previews stay previews until then."));
    QCOMPARE(section.prepare().text(), QStringLiteral("Prepare 50 × 70 cm print"));
    // The state follows the layout the session publishes.
    project.setLayout({{"print", printPath}, {"paper", "US18x24"}});
    QVERIFY(section.prepared());
    QVERIFY(!section.prepare().isVisibleTo(&section));
    QCOMPARE(section.downloadPrint().text(), QStringLiteral("Download 18 × 24 in print · 300 ppi"));
    QCOMPARE(section.printerPDF().text(), QString("Download printer PDF"));
    QVERIFY(section.printerPDF().toolTip().contains(
        "For a professional printer: 300 DPI, CMYK, 3 mm bleed, crop marks, PDF/X-1a:2001"));
    QCOMPARE(section.order().text(), QString("Order Printed Artwork…"));
}

void PrintingSectionTest::namesTheDownloadedPrintInTheLanguageShown()
{
    const struct {
        const char* language;
        const char* title;
    } cases[] = {
        {"en", "Download 50 × 70 cm print · 300 ppi"},
        {"de", "Druck in 50 × 70 cm herunterladen · 300\u00a0ppi"},
        {"nl", "Afdruk op 50 × 70 cm downloaden · 300\u00a0ppi"},
        {"fr", "Télécharger l’impression en 50 × 70 cm · 300\u00a0ppp"},
    };
    for (const auto& c : cases) {
        installInterfaceLanguage(QString::fromLatin1(c.language));
        SidebarProject project;
        project.setLayout({{"paper", "50x70"}, {"print", printPath}});
        PrintingSection section(*project.session);
        show(section);
        QVERIFY2(section.downloadPrint().text() == QString::fromUtf8(c.title),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.language), section.downloadPrint().text())));
    }
}

void PrintingSectionTest::enablesPreparationByThePrintJob()
{
    const struct {
        const char* name;
        std::optional<JSON> job;
        bool enabled;
    } cases[] = {
        {"no job", std::nullopt, true},
        {"paused", JSON::object({{"status", "paused"}}), true},
        {"complete", JSON::object({{"status", "complete"}}), true},
        {"failed", JSON::object({{"status", "failed"}}), true},
        {"no status", JSON::object(), true},
        {"a status that is no text", JSON::object({{"status", 3}}), true},
        {"queued", JSON::object({{"status", "queued"}}), false},
        {"preparing", JSON::object({{"status", "preparing"}}), false},
        {"waiting", JSON::object({{"status", "waiting"}}), false},
        {"rendering", JSON::object({{"status", "rendering"}}), false},
        {"pausing", JSON::object({{"status", "pausing"}}), false},
    };
    SidebarProject project({.setup = {}, .held = true});
    PrintingSection section(*project.session);
    for (const auto& c : cases) {
        project.session->setPrintJob(c.job);
        QVERIFY2(section.prepare().isEnabled() == c.enabled, c.name);
    }
    // And never while an edit runs.
    project.session->setPrintJob(std::nullopt);
    project.session->run("render", JSON::object({{"palette", "ivory"}}));
    QVERIFY(!section.prepare().isEnabled());
    project.engine.release();
    QVERIFY(testing::waitUntilIdle(*project.session));
    QVERIFY(section.prepare().isEnabled());
}

void PrintingSectionTest::namesAndDisablesThePrinterPDFWhileAJobRuns()
{
    const struct {
        const char* action;
        QString title;
    } cases[] = {{"export-pdf", "Exporting printer PDF…"}, {"render", "Download printer PDF"}};
    for (const auto& c : cases) {
        SidebarProject project({.setup = {}, .held = true});
        project.setLayout({{"print", printPath}});
        PrintingSection section(*project.session);
        QVERIFY(section.printerPDF().isEnabled() && section.order().isEnabled());
        project.session->run(c.action, JSON::object());
        QVERIFY(project.session->job().busy);
        QCOMPARE(section.printerPDF().text(), c.title);
        QVERIFY2(!section.printerPDF().isEnabled(), c.action);
        QVERIFY2(!section.order().isEnabled(), c.action);
        // Saving the print made already stays possible.
        QVERIFY2(section.downloadPrint().isEnabled(), c.action);
        project.engine.release();
        QVERIFY(testing::waitUntilIdle(*project.session));
        QCOMPARE(section.printerPDF().text(), QString("Download printer PDF"));
        QVERIFY(section.printerPDF().isEnabled() && section.order().isEnabled());
    }
}

void PrintingSectionTest::tellsThePrinterPDFsSize()
{
    const QString ready = "123.5 MB · Ready for the online uploader.";
    const QString large = "123.5 MB · Use WeTransfer (over 100 MB).";
    const QString saved = "Uses your saved print. No iCloud download needed.";
    const struct {
        const char* name;
        JSON report;  // null: none
        QString line;
    } cases[] = {
        {"uploadable", JSON::object({{"bytes", 123456789}, {"online_upload_ok", true}}), ready},
        {"no upload flag", JSON::object({{"bytes", 123456789}}), large},
        {"not uploadable", JSON::object({{"bytes", 123456789}, {"online_upload_ok", false}}), large},
        {"a flag that is no bool", JSON::object({{"bytes", 123456789}, {"online_upload_ok", 1}}), large},
        {"bytes as a fraction", JSON::object({{"bytes", 123456789.9}, {"online_upload_ok", true}}), ready},
        {"no bytes", JSON::object({{"online_upload_ok", true}}), "0.0 MB · Ready for the online uploader."},
        {"bytes as text", JSON::object({{"bytes", "123456789"}}), "0.0 MB · Use WeTransfer (over 100 MB)."},
        {"rounded up", JSON::object({{"bytes", 99960000}}), "100.0 MB · Use WeTransfer (over 100 MB)."},
        {"no report", JSON(), saved},
        {"a report that is no object", "big", saved},
    };
    for (const auto& c : cases) {
        JSON layout = JSON::object({{"printer_pdf", "/output/r0/printer.pdf"}});
        if (!c.report.isNull())
            layout.set("printer_pdf_report", c.report);
        QCOMPARE(StudioSidebar::printerPDFStatus(layout), c.line);
    }
    // The section shows it under the PDF button, in the user's locale.
    SidebarProject project;
    project.setLayout({{"print", printPath}, {"printer_pdf", "/output/r0/printer.pdf"},
                       {"printer_pdf_report", JSON::object({{"bytes", 123456789}, {"online_upload_ok", true}})}});
    PrintingSection section(*project.session);
    QCOMPARE(section.printerPDFStatus().text(), ready);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(StudioSidebar::printerPDFStatus(project.session->layout()), QString("123,5 MB · Ready for the online uploader."));
    section.setLocale(QLocale());
    QCOMPARE(section.printerPDFStatus().text(), QString("123,5 MB · Ready for the online uploader."));
}

void PrintingSectionTest::downloadsThePrintUnderThePostersName()
{
    SidebarProject project;
    const auto file = project.project.store().output() / "r0" / "print-50x70.png";
    std::ofstream(file) << "png";
    project.setLayout({{"print", printPath}, {"paper", "50x70"}});
    std::vector<QString> asked;
    project.session->savePanel = [&asked](const QString& name, std::function<void(std::optional<std::filesystem::path>)> answer) {
        asked.push_back(name);
        answer(std::nullopt);
    };
    PrintingSection section(*project.session);
    show(section);
    QTest::mouseClick(&section.downloadPrint(), Qt::LeftButton);
    QCOMPARE(asked.size(), 1U);
    QCOMPARE(asked[0], project.session->posterSlug() + "-50x70-300ppi.png");
    QVERIFY(asked[0].startsWith("Anna"));
    QCOMPARE(project.session->notice(), std::nullopt);

    // A print named by the layout but not on disk is the session's to report.
    std::filesystem::remove(file);
    QTest::mouseClick(&section.downloadPrint(), Qt::LeftButton);
    QCOMPARE(asked.size(), 1U);
    QCOMPARE(project.session->notice(), std::optional<StudioSession::Notice>({"That file is not ready yet.", true}));
}

void PrintingSectionTest::storesNoFrameBeforeGoingToTheOrder()
{
    SidebarProject project;
    project.setLayout({{"print", printPath}});
    PrintingSection section(*project.session);
    show(section);
    project.session->setOrderFrame("oak");
    std::vector<QString> framesWhenTheStepChanged;
    connect(project.session.get(), &StudioSession::stepChanged, &section,
            [&] { framesWhenTheStepChanged.push_back(project.session->orderFrame()); });
    QTest::mouseClick(&section.order(), Qt::LeftButton);
    QCOMPARE(framesWhenTheStepChanged, std::vector<QString>{"none"});
    QCOMPARE(project.session->step(), JourneyStep::choose);
    QVERIFY(testing::waitUntilIdle(*project.session));
    QVERIFY(project.engine.calls().empty());
}

void PrintingSectionTest::placesTheInstructionsAndThePrintOrders()
{
    std::vector<Instructions> made;
    StudioViews::shared().printItYourself = [&made](const std::string& paper, bool portrait) {
        made.push_back({paper, portrait});
        auto* view = new QWidget;
        view->setObjectName("instructions");
        return view;
    };
    int orderLists = 0;
    StudioViews::shared().printOrdersList = [&orderLists](StudioSession&) {
        ++orderLists;
        auto* view = new QWidget;
        view->setObjectName("printOrders");
        return view;
    };
    SidebarProject project;
    project.setLayout({{"paper", "50x70"}, {"orientation", "landscape"}});
    PrintingSection section(*project.session);
    show(section);
    QVERIFY(made.empty());
    QCOMPARE(orderLists, 1);
    QVERIFY(section.printOrders() != nullptr && section.printOrders()->isVisibleTo(&section));
    const auto blocks = section.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(blocks.back(), section.printOrders());

    // Prepared: the instructions for the paper, between the PDF and the order; made again for another paper.
    project.setLayout({{"print", printPath}});
    QCOMPARE(made, (std::vector<Instructions>{{"50x70", false}}));
    QVERIFY(section.printItYourself().findChild<QWidget*>("instructions")->isVisibleTo(&section));
    QCOMPARE(section.printItYourself().layout()->contentsMargins(), QMargins(0, 2, 0, 2));
    QVERIFY(section.printItYourself().y() > section.printerPDF().y());
    QVERIFY(section.printItYourself().y() < section.order().y());
    QVERIFY(section.order().y() < section.printOrders()->y());
    project.setLayout({{"count", 10}});
    QCOMPARE(made.size(), 1U);
    project.setLayout({{"orientation", "portrait"}});
    QCOMPARE(made, (std::vector<Instructions>{{"50x70", false}, {"50x70", true}}));
    QCOMPARE(section.printItYourself().findChildren<QWidget*>("instructions").size(), 1);
    QCOMPARE(orderLists, 1);

    // Without makers: the instructions' place names them, and no order list.
    StudioViews::shared() = StudioViews{};
    PrintingSection plain(*project.session);
    QCOMPARE(plain.printOrders(), nullptr);
    auto* placeholder = plain.printItYourself().findChild<ControlPlaceholder*>();
    QVERIFY(placeholder != nullptr);
    QCOMPARE(placeholder->view(), QString("PrintItYourself"));
}

RIRAZOVAR_QT_TEST(PrintingSectionTest)

}  // namespace rirazovar

#include "printing_section_test.moc"
