// The settings sidebar as the application builds it at launch (its design controls, size preview,
// printing instructions and project switcher), pictured in its states with a popover open, in light and
// dark, in English and German.
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/shell/app_delegate.h"
#include "app/shell/projects_menu.h"
#include "app/studio/sidebar/more_options.h"
#include "app/studio/sidebar/printing_section.h"
#include "app/studio/sidebar/sidebar_header.h"
#include "app/studio/sidebar/size_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::SidebarProject;

namespace {

constexpr int width = 300;
constexpr int height = 1500;

// The sidebar with an open popover drawn where it stands, into screens/<name>.png.
void savePicture(StudioSidebar& sidebar, QWidget* popover, const QString& name)
{
    QTest::qWait(30);
    QRect area(QPoint(0, 0), sidebar.size());
    QRect placed;
    if (popover != nullptr) {
        placed = QRect(sidebar.mapFromGlobal(popover->pos()), popover->size());
        area = area.united(placed);
    }
    QPixmap picture(area.size());
    picture.fill(StudioPalette::wall.resolved());
    QPainter painter(&picture);
    painter.drawPixmap(-area.topLeft(), sidebar.grab());
    if (popover != nullptr)
        painter.drawPixmap(placed.topLeft() - area.topLeft(), popover->grab());
    painter.end();
    QLabel frame;
    frame.setPixmap(picture);
    frame.resize(picture.size());
    testing::saveScreenshot(frame, name);
}

}  // namespace

class StudioSidebarPicturesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        installStudioPalette();
        // As at launch: every view of the studio's table.
        AppDelegate().applicationWillFinishLaunching();
    }
    void cleanupTestCase()
    {
        StudioViews::shared() = StudioViews{};
        Appearance::shared().setOverride(std::nullopt);
        installInterfaceLanguage("en");
    }

    void picturesTheSidebarInItsStates();
    void aWheelOverTheNameSizeScrollsTheColumnUntilTheSliderHasTheFocus();
};

void StudioSidebarPicturesTest::picturesTheSidebarInItsStates()
{
    const struct {
        const char* language;
        bool dark;
    } looks[] = {{"en", false}, {"en", true}, {"de", false}, {"de", true}};
    for (const auto& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        // A shop that prints both systems' sizes here, so that the paper system can be chosen.
        const testing::TestCatalogue catalogue(testing::TestCatalogue::bothSystems);
        const QString suffix = QStringLiteral("-%1%2").arg(look.language, look.dark ? "-dark" : "");

        SidebarProject project;
        project.setLayout({{"paper", "50x70"}, {"orientation", "portrait"}, {"count", 480}, {"tile_mm", 23},
                           {"print", JSON()}, {"printer_pdf", JSON()}});
        StudioSidebar sidebar(*project.session);
        sidebar.resize(width, height);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto* switcher = qobject_cast<ProjectSwitcher*>(&sidebar.header().switcher());
        QVERIFY(switcher != nullptr);
        QCOMPARE(switcher->title(), StudioSidebar::headerTitle(*project.session));

        // Not prepared, the paper list open.
        SizeSection& size = sidebar.sizeSection();
        size.setShowingSizes(true);
        QVERIFY(!size.paperRows().empty());
        savePicture(sidebar, size.paperList(), "sidebar-paper-list" + suffix);
        size.setShowingSizes(false);

        // The size preview open.
        size.setShowingSizePreview(true);
        savePicture(sidebar, size.sizePreview(), "sidebar-size-preview" + suffix);
        size.setShowingSizePreview(false);
        savePicture(sidebar, nullptr, "sidebar-print-not-prepared" + suffix);

        // Prepared, with its printer PDF; More options open.
        project.setLayout({{"print", "/output/r0/print-50x70.png"}, {"printer_pdf", "/output/r0/printer.pdf"},
                           {"printer_pdf_report", JSON::object({{"bytes", 123456789}, {"online_upload_ok", false}})}});
        sidebar.setMoreOpen(true);
        QTRY_COMPARE(sidebar.moreOptions().animation().state(), QAbstractAnimation::Stopped);
        QVERIFY(sidebar.printingSection().prepared());
        QVERIFY(sidebar.moreOptions().paperSize() != nullptr);
        QScrollBar& scroll = *sidebar.scrollArea().verticalScrollBar();
        scroll.setValue(scroll.maximum());
        // The column ends with the group: as tall as its blocks at its width, no taller.
        QWidget& column = *sidebar.scrollArea().widget();
        QCOMPARE(column.height(), column.heightForWidth(column.width()));
        savePicture(sidebar, nullptr, "sidebar-print-prepared-more-options" + suffix);
        sidebar.setMoreOpen(false);
    }
}

void StudioSidebarPicturesTest::aWheelOverTheNameSizeScrollsTheColumnUntilTheSliderHasTheFocus()
{
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
    SidebarProject project;
    project.setLayout({{"text_style", "modern"}, {"text_scale", 1.0}});
    StudioSidebar sidebar(*project.session);
    sidebar.resize(width, 600);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    auto* slider = sidebar.findChild<QSlider*>("nameSize");
    QVERIFY(slider != nullptr && slider->isEnabled());
    QScrollBar& scroll = *sidebar.scrollArea().verticalScrollBar();
    // The slider in the middle of the column's view, where a wheel turned to read on passes over it.
    scroll.setValue(slider->mapTo(sidebar.scrollArea().widget(), QPoint(0, 0)).y() - 250);
    QCoreApplication::processEvents();
    const int value = slider->value();
    const auto turnOver = [&] {
        const QPointF at = QPointF(slider->rect().center());
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As the desktop delivers it: to the widget under the pointer, on to its parents if not taken.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(slider, &wheel);
        QCoreApplication::processEvents();
    };

    // Without the focus the column scrolls on, and the name keeps its size.
    const int scrolled = scroll.value();
    turnOver();
    QCOMPARE(slider->value(), value);
    QVERIFY(scroll.value() > scrolled);
    QVERIFY(project.lastCall().empty());

    // Clicked, it has the focus and the wheel: the name's size follows it, and the column stays.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, slider->rect().center());
    QVERIFY(slider->hasFocus());
    const int before = slider->value();
    const int still = scroll.value();
    turnOver();
    QVERIFY(slider->value() != before);
    QCOMPARE(scroll.value(), still);
}

RIRAZOVAR_QT_TEST(StudioSidebarPicturesTest)

}  // namespace rirazovar

#include "studio_sidebar_pictures_test.moc"
