#include "app/design/design_controls.h"

#include <QSignalSpy>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/design/background_picker.h"
#include "app/design/caption_face_picker.h"
#include "app/design/name_size_slider.h"
#include "app/design/text_style_picker.h"
#include "app/design/wording_field.h"
#include "app/design/wording_sheet.h"
#include "app/look/appearance.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"
#include "tests/app/design/design_controls_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::SidebarProject;
using testing::waitUntilIdle;

namespace {

// The application's table with the design controls in it, emptied again afterwards.
struct RegisteredControls {
    RegisteredControls() { registerDesignControls(StudioViews::shared()); }
    ~RegisteredControls() { StudioViews::shared() = StudioViews{}; }
};

}  // namespace

class DesignControlsTest : public QObject {
    Q_OBJECT

private slots:
    void takeTheirPlacesInTheSidebar()
    {
        const RegisteredControls registered;
        SidebarProject project;
        project.setLayout({{"text_style", JSON("classic")},
                           {"title", JSON("Anna")},
                           {"background", JSON("#2a3a6a")},
                           {"colours", JSON::object({{"background", JSON("#33446f")},
                                                     {"ink", JSON("#f4ede1")},
                                                     {"shape", JSON("#ffffff")},
                                                     {"accent", JSON("#e78370")},
                                                     {"notes", JSON::array({JSON("readable")})}})}});
        StudioSidebar sidebar(*project.session);
        QVERIFY(sidebar.findChildren<ControlPlaceholder*>().isEmpty());
        QVERIFY(sidebar.findChild<BackgroundPicker*>() != nullptr);
        QVERIFY(sidebar.findChild<TextStylePicker*>() != nullptr);
        QVERIFY(sidebar.findChild<NameSizeSlider*>() != nullptr);
        auto* faces = sidebar.findChild<CaptionFacePicker*>();
        QVERIFY(faces != nullptr);
        QVERIFY(faces->hasCaption());
        const auto fields = sidebar.findChildren<WordingField*>();
        QCOMPARE(fields.size(), 3);
        QStringList keys;
        for (const WordingField* field : fields)
            keys << field->key();
        keys.sort();
        QCOMPARE(keys, (QStringList{"caption", "display_name", "footer"}));

        // The host hands the poster's new wording to its field.
        project.setLayout({{"title", JSON("Oma")}});
        auto* name = sidebar.findChild<WordingField*>(QStringLiteral("wording-display_name"));
        QCOMPARE(name->current(), QStringLiteral("Oma"));
        QCOMPARE(name->text(), QStringLiteral("Oma"));

        sidebar.resize(300, 1400);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        testing::saveScreenshot(sidebar, "design-controls-sidebar-own-colour");
    }

    void theSidebarInEveryLanguage()
    {
        const RegisteredControls registered;
        for (const char* language : {"en", "nl", "es", "de", "fr", "pt", "it"}) {
            installInterfaceLanguage(language);
            SidebarProject project;
            project.setLayout({{"text_style", JSON("classic")}, {"title", JSON("Anna")}});
            StudioSidebar sidebar(*project.session);
            sidebar.resize(300, 1400);
            sidebar.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
            QTRY_VERIFY(!project.session->suggestedGrounds().empty());
            testing::settle();
            testing::saveScreenshot(sidebar, QStringLiteral("design-controls-sidebar-") + language);
        }
        installInterfaceLanguage("en");
    }

    void presentTheWordingSheet()
    {
        const RegisteredControls registered;
        SidebarProject project;
        QWidget window;
        StudioSheet sheet(window, true);
        QWidget* view = StudioViews::shared().wordingSheet(*project.session, sheet);
        auto* wording = qobject_cast<WordingSheet*>(view);
        QVERIFY(wording != nullptr);
        sheet.setContent(view);
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.open();
        wording->cancelButton()->click();
        QCOMPARE(finished.count(), 1);
        QVERIFY(project.engine.calls().empty());

        // Return in a field of the sheet saves once, although the dialog's default button hears it too.
        StudioSheet second(window, true);
        auto* saving = qobject_cast<WordingSheet*>(StudioViews::shared().wordingSheet(*project.session, second));
        second.setContent(saving);
        QSignalSpy secondFinished(&second, &QDialog::finished);
        second.open();
        project.session->setPrintJob(JSON::object({{"status", JSON("rendering")}}));
        QTest::keyClick(saving->captionField(), Qt::Key_Return);
        QCOMPARE(secondFinished.count(), 1);
        QCOMPARE(project.session->notice()->text, QStringLiteral("Pause the print worker to edit the mosaic."));
        project.session->setPrintJob(std::nullopt);
        QVERIFY(project.engine.calls().empty());
    }
};

RIRAZOVAR_QT_TEST(DesignControlsTest)

}  // namespace rirazovar

#include "design_controls_test.moc"
