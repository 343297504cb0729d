// Every sheet of the application's window with the feedback pill it carries at a free place of its edge,
// clicked through the X server's own pointer: each button of the sheet takes a press at its centre and at
// each of its edges, the pill at its centre, and a click on the pill opens the feedback form while the
// sheet stays up, in every language, at the window's least size and a large one. Each sheet keeps its own
// size: the pill takes no room of its own. The server decides which window takes a press and the program
// which widget, as for a person's hand.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <map>

#include "app/base/interface_language.h"
#include "app/feedback/feedback_button.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_form.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/terms_consent.h"
#include "app/session/design_choice.h"
#include "app/session/icloud_import_request.h"
#include "app/session/studio_session.h"
#include "app/shell/app_delegate.h"
#include "app/shell/menu_commands.h"
#include "app/shell/plenmoor_app.h"
#include "app/shell/studio_model.h"
#include "app/shell/studio_root_view.h"
#include "app/storefront/storefront_sheet.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"
#include "engine/print/packages.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/shell/root_fixture.h"
#include "tests/app/storefront/storefront_fixture.h"
#include "tests/support/app/display_pointer.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/text_fit.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

// The widgets that took the presses and the releases of the pointer's button, as the program delivered
// them: the first widget each was sent to (a widget that ignores it passes it to its parent).
class PressWatch : public QObject {
public:
    PressWatch() { qApp->installEventFilter(this); }
    ~PressWatch() override { qApp->removeEventFilter(this); }
    PressWatch(const PressWatch&) = delete;
    PressWatch& operator=(const PressWatch&) = delete;

    void clear()
    {
        pressed = nullptr;
        released = false;
    }

    QPointer<QWidget> pressed;
    bool released = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || !event->spontaneous())
            return false;
        if (event->type() == QEvent::MouseButtonPress && pressed == nullptr)
            pressed = static_cast<QWidget*>(watched);
        else if (event->type() == QEvent::MouseButtonRelease)
            released = true;
        return false;
    }
};

// The centre of a widget and a point one pixel inside each of its edges, halfway along.
std::vector<std::pair<const char*, QPoint>> pointsOf(const QWidget& widget)
{
    const QRect area = widget.rect();
    const QPoint centre = area.center();
    return {{"centre", centre},
            {"left edge", {area.left() + 1, centre.y()}},
            {"right edge", {area.right() - 1, centre.y()}},
            {"top edge", {centre.x(), area.top() + 1}},
            {"bottom edge", {centre.x(), area.bottom() - 1}}};
}

// The controls of a sheet's view that a person clicks: its buttons, fields, choices and scrolling areas.
bool isControl(const QWidget& widget)
{
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QLineEdit*>(&widget) != nullptr || qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(&widget) != nullptr;
}

// Whether the whole of a widget is in view: no widget it lies in (a scrolling area's page) cuts it.
bool wholeInView(const QWidget& widget, const QWidget& window)
{
    const QRect area(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    for (const QWidget* around = widget.parentWidget(); around != nullptr; around = around->parentWidget()) {
        if (!QRect(around->mapTo(&window, QPoint(0, 0)), around->size()).contains(area))
            return false;
        if (around == &window)
            break;
    }
    return true;
}

// The height a sheet's view asks for at the sheet's width.
int neededHeight(const QWidget& view)
{
    return view.hasHeightForWidth() ? view.heightForWidth(view.width()) : view.sizeHint().height();
}

// Each sheet's size: its width, and its height where that is fixed (0 where the sheet is as tall as what it
// shows).
const std::map<QString, QSize>& sheetSizes()
{
    static const std::map<QString, QSize> sizes{
        {u"help"_s, {520, 0}},
        {u"pricing"_s, {620, 640}},
        {u"problem"_s, {520, 0}},
        {u"saveComposition"_s, {420, 0}},
        {u"savedCompositions"_s, {680, 520}},
        {u"wording"_s, {460, 0}},
        {u"iCloudImport"_s, {520, 0}},
        {u"videoExport"_s, {520, 0}},
        {u"designIdeas"_s, {1080, 720}},
        {u"example"_s, {800, 0}},
        {u"terms"_s, {520, 0}},
    };
    return sizes;
}

// The application's window as the application puts it together, at a size.
struct WindowWithProject {
    WindowWithProject(testing::RootFixture& fixture, QSize size)
        : view(new StudioRootView(*fixture.model, *fixture.access)), commands(*fixture.model, *window.menuBar())
    {
        window.setCentralWidget(view);
        window.setMinimumSize(PlenmoorApp::minimumWindowSize);
        window.resize(size);
        window.show();
    }
    ~WindowWithProject() { testing::RootFixture::release(); }

    QMainWindow window;
    StudioRootView* view;
    MenuCommands commands;
};

}  // namespace

class SheetFeedbackPillDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everySheetsButtonsTakeTheirClicks_data();
    void everySheetsButtonsTakeTheirClicks();
};

void SheetFeedbackPillDisplayTest::initTestCase()
{
    registerAppFonts();
    installStudioPalette();
    Appearance::shared().setOverride(false);
    AppDelegate::registerStudioViews(StudioViews::shared());
}

void SheetFeedbackPillDisplayTest::cleanupTestCase()
{
    StudioViews::shared() = StudioViews{};
    Appearance::shared().setOverride(std::nullopt);
    installInterfaceLanguage("en");
}

void SheetFeedbackPillDisplayTest::everySheetsButtonsTakeTheirClicks_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("smallest") << PlenmoorApp::minimumWindowSize;
    QTest::newRow("large") << QSize(1240, 960);
}

void SheetFeedbackPillDisplayTest::everySheetsButtonsTakeTheirClicks()
{
    QFETCH(QSize, windowSize);
    if (QGuiApplication::platformName() == "offscreen"_L1)
        QSKIP("Runs on an X display (the app_shell_sheet_feedback_pill test).");
    testing::DisplayPointer pointer;
    QVERIFY(pointer.usable());
    PressWatch watch;
    FeedbackCenter& center = FeedbackCenter::shared();
    center.close();
    const bool large = windowSize != PlenmoorApp::minimumWindowSize;

    testing::inEveryLanguage([&](const QString& language) {
        testing::RootFixture fixture;
        testing::ShopWorld shop;
        installInterfaceLanguage(language);
        WindowWithProject app(fixture, windowSize);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        StudioModel& studio = *fixture.model;
        studio.openRecent(fixture.project);
        StudioSession* session = studio.session();
        QVERIFY(session != nullptr);
        QVERIFY(testing::waitUntilIdle(*session));
        testing::settleLayouts();
        auto* content = qobject_cast<SessionContent*>(app.view->contentView());
        QVERIFY(content != nullptr);
        NativeStudioView& studioView = content->studioView();

        // Every sheet of the window's two lists of them, then those the storefront opens: the example of the
        // show and the terms of sale; each opened as the window opens it.
        struct Opening {
            QString name;
            std::function<void()> open;
            std::function<StudioSheet*()> sheet;
        };
        std::vector<Opening> openings;
        const QMetaEnum rootSheets = QMetaEnum::fromType<StudioRootView::Sheet>();
        for (int index = 0; index < rootSheets.keyCount(); ++index) {
            const auto which = static_cast<StudioRootView::Sheet>(rootSheets.value(index));
            const std::function<void()> open = [&studio, which] {
                switch (which) {
                case StudioRootView::Sheet::help: studio.setShowingHelp(true); break;
                case StudioRootView::Sheet::pricing: studio.setShowingPricing(true); break;
                case StudioRootView::Sheet::problem: studio.setReportingProblem(true); break;
                }
            };
            openings.push_back({QString::fromUtf8(rootSheets.key(index)), open, [&app, which] { return app.view->sheet(which); }});
        }
        const QMetaEnum studioSheets = QMetaEnum::fromType<NativeStudioView::Sheet>();
        for (int index = 0; index < studioSheets.keyCount(); ++index) {
            using Sheet = NativeStudioView::Sheet;
            const auto which = static_cast<Sheet>(studioSheets.value(index));
            const std::function<void()> open = [&studioView, session, which] {
                switch (which) {
                case Sheet::saveComposition: studioView.setSaving(true); break;
                case Sheet::savedCompositions: studioView.setBrowsingSaved(true); break;
                case Sheet::wording: session->setEditingWording(true); break;
                case Sheet::iCloudImport:
                    session->setICloudImport(ICloudImportRequest{QUuid::createUuid(), u"https://www.icloud.com/sharedalbum/#B0aGWZuqDGGnRyz"_s});
                    break;
                case Sheet::videoExport: studioView.setExportingVideo(true); break;
                case Sheet::designIdeas: session->setDesignChoice(DesignChoice::make()); break;
                }
            };
            openings.push_back({QString::fromUtf8(studioSheets.key(index)), open, [&studioView, which] { return studioView.sheet(which); }});
        }

        const auto find = [&app]<typename View>(View*) { return app.window.findChild<View*>(); };
        openings.push_back({u"example"_s,
                            [&] {
                                session->setStep(JourneyStep::choose);
                                testing::settleLayouts();
                                if (auto* storefront = find(static_cast<StorefrontSheet*>(nullptr)))
                                    storefront->setShowingExample(true);
                            },
                            [&] {
                                auto* storefront = find(static_cast<StorefrontSheet*>(nullptr));
                                return storefront != nullptr ? storefront->exampleSheet() : nullptr;
                            }});
        openings.push_back({u"terms"_s,
                            [&] {
                                if (auto* storefront = find(static_cast<StorefrontSheet*>(nullptr)))
                                    storefront->setPackage(Package::framed);
                                testing::settleLayouts();
                                // The terms as the shop gives them: their link is offered only then.
                                if (auto* panel = find(static_cast<PrintOrderPanel*>(nullptr))) {
                                    const std::string locale = language.toStdString();
                                    CheckoutConsent consent;
                                    consent.replace(CheckoutContract(testing::termsDocument(locale), locale));
                                    panel->contract().setConsent(consent);
                                    testing::settleLayouts();
                                }
                                if (auto* terms = find(static_cast<TermsConsent*>(nullptr)))
                                    terms->setReading(true);
                            },
                            [&] {
                                auto* terms = find(static_cast<TermsConsent*>(nullptr));
                                return terms != nullptr ? terms->termsSheet() : nullptr;
                            }});

        for (const Opening& opening : openings) {
            const QString name = opening.name + u' ' + language;
            opening.open();
            QTRY_VERIFY2(opening.sheet() != nullptr && opening.sheet()->isVisible(), qPrintable(name));
            const QPointer<StudioSheet> sheet = opening.sheet();
            QVERIFY2(QTest::qWaitForWindowExposed(sheet), qPrintable(name));
            testing::settleLayouts();
            auto* pill = qobject_cast<FeedbackButton*>(sheet->corner());
            QVERIFY2(pill != nullptr && pill->isVisible(), qPrintable(name));

            // The sheet keeps its own size, its view filling it: the pill adds no band to it.
            QVERIFY2(sheetSizes().contains(opening.name), qPrintable(name));
            const QSize size = sheetSizes().at(opening.name);
            QVERIFY2(sheet->content()->geometry() == sheet->rect(),
                     qPrintable(name + u": the view stands at %1,%2 in a sheet of %3 × %4"_s.arg(sheet->content()->x())
                                           .arg(sheet->content()->y())
                                           .arg(sheet->width())
                                           .arg(sheet->height())));
            QCOMPARE(sheet->width(), size.width());
            // A sheet as tall as its view takes the view's height once the view has measured what it shows,
            // a queued layout pass or two after it opens: on a busy machine, a moment later.
            const auto height = [&] { return size.height() > 0 ? size.height() : neededHeight(*sheet->content()); };
            QTRY_VERIFY2_WITH_TIMEOUT(sheet->height() == height(),
                                      qPrintable(name + u": %1 points high, not %2"_s.arg(sheet->height()).arg(height())), 5000);
            if (language == u"en" || language == u"de" || language == u"fr")
                testing::saveScreenshot(*sheet, u"sheet-pill-%1-%2-%3"_s.arg(opening.name, language, large ? u"large"_s : u"smallest"_s));

            // No control of the sheet lies under the pill's button, its room round the pill included.
            const QRect pillArea = pill->geometry();
            std::vector<QRect> taken;  // what the pill must leave free, in the sheet's coordinates
            std::vector<QWidget*> buttons;
            for (QWidget* control : sheet->content()->findChildren<QWidget*>()) {
                if (!isControl(*control) || !control->isVisible())
                    continue;
                const QRect area(control->mapTo(sheet, QPoint(0, 0)), control->size());
                taken.push_back(area);
                QVERIFY2(!area.intersects(pillArea),
                         qPrintable(name + u": "_s + control->metaObject()->className() + u' ' + control->objectName()));
                // A button whose press opens a menu is left alone.
                const auto* push = qobject_cast<QPushButton*>(control);
                const auto* tool = qobject_cast<QToolButton*>(control);
                const bool opensMenu = (push != nullptr && push->menu() != nullptr) || (tool != nullptr && tool->menu() != nullptr);
                if (qobject_cast<QAbstractButton*>(control) != nullptr && !opensMenu && wholeInView(*control, *sheet))
                    buttons.push_back(control);
            }

            // Nor does it cut the text of a title or of any other label in view.
            for (const StudioLabel* label : sheet->content()->findChildren<StudioLabel*>()) {
                if (!label->isVisible() || !wholeInView(*label, *sheet))
                    continue;
                const QRect text = label->textRect().translated(label->mapTo(sheet, QPoint(0, 0)));
                taken.push_back(text);
                QVERIFY2(!text.intersects(pillArea), qPrintable(name + u": \u201c"_s + label->plainText() + u"\u201d"_s));
            }

            // Where it stands: wholly on the sheet, along its top or its bottom edge; in the top trailing
            // corner, 12 points before the trailing edge as in the window's header, wherever that is free.
            QVERIFY2(sheet->rect().contains(pillArea), qPrintable(name));
            QVERIFY2(pillArea.top() == 0 || pillArea.bottom() == sheet->height() - 1, qPrintable(name));
            const QRect corner(sheet->width() - pill->width(), 0, pill->width(), pill->height());
            if (std::none_of(taken.begin(), taken.end(), [&](const QRect& area) { return area.intersects(corner); })) {
                QCOMPARE(pillArea, corner);
                QCOMPARE(pill->x() + qRound(pill->pill().right()), sheet->width() - 12);
            }

            // Each button takes a press at its centre and at its edges; the press is let go off the
            // button, so that it does nothing.
            const QPoint away = sheet->mapToGlobal(QPoint(-20, -20));
            const auto press = [&](QWidget& target, QPoint at, const char* where) {
                watch.clear();
                pointer.moveTo(target.mapToGlobal(at));
                pointer.press();
                const bool pressed = QTest::qWaitFor([&] { return watch.pressed != nullptr; });
                pointer.moveTo(away);
                pointer.release();
                QVERIFY2(pressed, qPrintable(name + u": no press at "_s + where));
                QTRY_VERIFY2(watch.released, qPrintable(name + u": no release"_s));
                const auto* button = qobject_cast<QAbstractButton*>(&target);
                QVERIFY2(watch.pressed == &target,
                         qPrintable(name + u": "_s + target.metaObject()->className() + u" “"_s +
                                    (button != nullptr ? button->text() : QString()) + u"” at its "_s + where +
                                    u" went to "_s + watch.pressed->metaObject()->className() + u' ' +
                                    watch.pressed->objectName()));
            };
            for (QWidget* button : buttons)
                for (const auto& [where, at] : pointsOf(*button)) {
                    press(*button, at, where);
                    if (QTest::currentTestFailed())
                        return;
                }
            press(*pill, pill->pill().center().toPoint(), "pill");
            if (QTest::currentTestFailed())
                return;

            // A click on the pill while the sheet is up opens the feedback form, in its own panel over the
            // sheet (no form hangs from a pill on a sheet); the sheet stays.
            pointer.moveTo(pill->mapToGlobal(pill->pill().center().toPoint()));
            pointer.press();
            pointer.release();
            QTRY_VERIFY2(center.panel() != nullptr && center.panel()->isVisible(), qPrintable(name + u": no feedback form"_s));
            QVERIFY2(!center.showingPopover(), qPrintable(name));
            QVERIFY2(center.panel()->findChild<FeedbackForm*>() != nullptr, qPrintable(name));
            QVERIFY2(sheet->isVisible(), qPrintable(name));
            const QPointer<QWidget> panel = center.panel();
            center.close();
            QTRY_VERIFY2(panel == nullptr || !panel->isVisible(), qPrintable(name));
            pointer.moveTo(away);

            sheet->finish();
            QTRY_VERIFY2(sheet == nullptr || !sheet->isVisible(), qPrintable(name));
            testing::settleLayouts();
        }
    });
}

RIRAZOVAR_QT_TEST(SheetFeedbackPillDisplayTest)

}  // namespace rirazovar

#include "sheet_feedback_pill_test.moc"
