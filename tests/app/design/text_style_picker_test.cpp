#include "app/design/text_style_picker.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

#include "app/design/caption_face_picker.h"
#include "app/design/name_size_slider.h"
#include "app/studio/sidebar/accessible_value.h"
#include "tests/app/design/design_controls_fixture.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::callTexts;
using testing::HeldProject;
using testing::ManualTimers;
using testing::SidebarProject;
using testing::waitUntilIdle;

namespace {

// The text of a "render" call with one member.
std::string render(const std::string& member, const std::string& value)
{
    return "render " + JSON::object({{member, JSON(value)}}).pythonCanonicalText();
}

// Waits for the session's last action to end and gives its calls.
std::vector<std::string> sent(SidebarProject& project)
{
    waitUntilIdle(*project.session);
    testing::settle();
    return callTexts(project.engine);
}

}  // namespace

class TextStylePickerTest : public QObject {
    Q_OBJECT

private slots:
    void previewsThePosterName()
    {
        struct Case {
            const char* name;
            JSON style;
            JSON title;
            QString text;
            double tracking;
            QString shown;
        };
        const Case cases[] = {
            {"light in capitals", JSON("light"), JSON("home"), "HOME", 3.38, "Light"},
            {"classic as typed", JSON("classic"), JSON("Anna"), "Anna", 0, "Classic"},
            {"spaces only", JSON("modern"), JSON("  \t "), "Aa", 2.4, "Modern"},
            {"trimmed", JSON("quiet"), JSON(" Oma\t"), "OMA", 3.12, "Quiet"},
            {"no style", JSON(), JSON("Anna"), "Anna", 0, "Original style"},
            {"an unknown style", JSON("retro"), JSON("Anna"), "Anna", 0, "Original style"},
        };
        for (const Case& c : cases) {
            SidebarProject project;
            project.setLayout({{"text_style", c.style}, {"title", c.title}});
            TextStylePicker picker(*project.session);
            QVERIFY2(picker.previewText() == c.text, qPrintable(QString::fromUtf8(c.name) + ": " + picker.previewText()));
            QVERIFY2(qAbs(picker.previewTracking() - c.tracking) < 1e-9, c.name);
            QVERIFY2(picker.shownName() == c.shown, c.name);
            QVERIFY2(picker.preview()->text() == c.text, c.name);
            QVERIFY2(accessibleValue(*picker.styleButton()) == c.shown, c.name);
        }
    }

    void namesStylesAndSizesTheirPreviews()
    {
        const std::pair<const char*, double> sizes[] = {{"modern", 15}, {"classic", 22}, {"quiet", 13},
                                                        {"festive", 14}, {"light", 13},   {"editorial", 21}};
        for (const auto& [id, size] : sizes) {
            const auto style = TextStyle::named(std::string(id));
            QVERIFY2(TextStylePicker::previewSize(*style) == size, id);
            QVERIFY2(TextStylePicker::previewFonts().contains(id), id);
        }
        QCOMPARE(TextStylePicker::styleName(u"editorial"), QStringLiteral("Editorial"));
        QCOMPARE(TextStylePicker::styleName(u"Modern"), QStringLiteral("Modern"));
        QCOMPARE(TextStylePicker::styleName(u"retro"), QStringLiteral("Retro"));
        QCOMPARE(TextStylePicker::styleName(u"neon glow"), QStringLiteral("Neon Glow"));
        QCOMPARE(CaptionFacePicker::faceName(u"serif-italic"), QStringLiteral("Serif italic"));
        QCOMPARE(CaptionFacePicker::faceName(u"small-caps"), QStringLiteral("Small-caps"));
    }

    void stepsAroundTheStyles()
    {
        struct Case {
            JSON current;
            int delta;
            const char* expected;
        };
        const Case cases[] = {
            {JSON(), 1, "modern"},          {JSON(), -1, "editorial"},    {JSON("editorial"), 1, "modern"},
            {JSON("modern"), -1, "editorial"}, {JSON("classic"), 1, "quiet"}, {JSON("light"), -1, "festive"},
        };
        for (const Case& c : cases) {
            SidebarProject project;
            project.setLayout({{"text_style", c.current}});
            TextStylePicker picker(*project.session);
            (c.delta > 0 ? picker.nextButton() : picker.previousButton())->click();
            QVERIFY2(sent(project) == std::vector<std::string>{render("text_style", c.expected)}, c.expected);
        }
    }

    void listsTheStylesInItsPopover()
    {
        SidebarProject project;
        project.setLayout({{"text_style", JSON("festive")}, {"title", JSON("Anna")}});
        TextStylePicker picker(*project.session);
        picker.resize(268, 42);
        picker.show();
        picker.styleButton()->click();
        QVERIFY(picker.showingStyles());
        const auto rows = picker.popoverRows();
        QCOMPARE(rows.size(), std::size_t(6));
        QStringList names;
        for (QAbstractButton* row : rows) {
            names << row->accessibleName();
            const bool current = row->objectName() == QStringLiteral("style-festive");
            QVERIFY2((row->findChild<QLabel*>(QStringLiteral("checkmark")) != nullptr) == current, qPrintable(row->objectName()));
            QVERIFY2((accessibleValue(*row) == QStringLiteral("chosen")) == current, qPrintable(row->objectName()));
            QVERIFY(row->height() >= 38);
        }
        QCOMPARE(names, (QStringList{"Modern", "Classic", "Quiet", "Festive", "Light", "Editorial"}));
        QCOMPARE(picker.popover()->width(), 240);
        testing::saveScreenshot(*picker.popover(), "text-style-popover");

        // The row in use only closes the popover; another closes it and sends its style.
        rows[3]->click();
        QVERIFY(!picker.showingStyles());
        QVERIFY(sent(project).empty());
        picker.styleButton()->click();
        picker.popoverRows()[5]->click();
        QVERIFY(!picker.showingStyles());
        QCOMPARE(sent(project), std::vector<std::string>{render("text_style", "editorial")});
        // The style button opens and closes it.
        picker.styleButton()->click();
        QVERIFY(picker.showingStyles());
        picker.setShowingStyles(false);
        QVERIFY(!picker.showingStyles());
    }

    void isDisabledWhileBusy()
    {
        HeldProject project;
        TextStylePicker picker(*project.session);
        NameSizeSlider slider(*project.session);
        CaptionFacePicker faces(*project.session, true);
        project.setLayout({{"text_style", JSON("modern")}});
        QVERIFY(picker.nextButton()->isEnabled() && slider.row()->isEnabled() && faces.tiles()[0]->parentWidget()->isEnabled());
        project.makeBusy();
        QVERIFY(!picker.previousButton()->isEnabled());
        QVERIFY(!picker.styleButton()->isEnabled());
        QVERIFY(!picker.nextButton()->isEnabled());
        QVERIFY(!slider.row()->isEnabled());
        QVERIFY(!faces.tiles()[0]->isEnabledTo(nullptr) || !faces.tiles()[0]->isEnabled());
        project.finish();
        QVERIFY(picker.styleButton()->isEnabled());
    }
};

class NameSizeSliderTest : public QObject {
    Q_OBJECT

    static void drag(NameSizeSlider& slider, int thousandths)
    {
        slider.slider()->setSliderDown(true);
        slider.slider()->setValue(thousandths);
        slider.slider()->setSliderDown(false);
    }

private slots:
    void sendsTheReleasedValueAtOnce()
    {
        struct Case {
            const char* name;
            JSON layoutScale;
            int released;
            std::optional<const char*> sentScale;
        };
        const Case cases[] = {
            {"112.6 % snaps to 115 %", JSON(), 1126, "1.15"},
            {"the layout's value within a thousandth", JSON::fromDouble(1.2004), 1200, std::nullopt},
            {"down to the least", JSON::fromDouble(1.0), 600, "0.6"},
            {"1.02 is 1.0", JSON::fromDouble(1.0), 1020, std::nullopt},
            {"1.13 snaps to 1.15", JSON::fromDouble(1.0), 1130, "1.15"},
        };
        for (const Case& c : cases) {
            SidebarProject project;
            project.setLayout({{"text_style", JSON("classic")}, {"text_scale", c.layoutScale}});
            ManualTimers timers;
            NameSizeSlider slider(*project.session);
            slider.timers = timers.source();
            drag(slider, c.released);
            QCOMPARE(timers.pending(), 0);
            const auto calls = sent(project);
            if (c.sentScale) {
                QVERIFY2(calls == std::vector<std::string>{std::string("render {\"text_scale\": ") + *c.sentScale + "}"},
                         c.name);
            } else {
                QVERIFY2(calls.empty(), c.name);
            }
        }
    }

    void followsTheLayoutAndWaitsForARest()
    {
        SidebarProject project;
        project.setLayout({{"text_style", JSON("classic")}, {"text_scale", JSON::fromInt(2)}});
        ManualTimers timers;
        NameSizeSlider slider(*project.session);
        slider.timers = timers.source();
        QCOMPARE(slider.percent()->text(), QStringLiteral("100 %"));  // 2 is out of range
        project.setLayout({{"text_scale", JSON::fromDouble(1.15)}});
        QCOMPARE(slider.percent()->text(), QStringLiteral("115 %"));
        QCOMPARE(slider.slider()->value(), 1150);
        QCOMPARE(timers.pending(), 0);  // the poster's value is no edit

        // Two changes without a drag, 0.3 s apart: one commit, 0.6 s after the second.
        slider.setScale(1.3);
        timers.advance(std::chrono::milliseconds(300));
        slider.setScale(1.41);
        timers.advance(std::chrono::milliseconds(599));
        QVERIFY(sent(project).empty());
        timers.advance(std::chrono::milliseconds(1));
        QCOMPARE(sent(project), std::vector<std::string>{"render {\"text_scale\": 1.4}"});
        QCOMPARE(slider.percent()->text(), QStringLiteral("140 %"));
    }

    void springsBackWhenRefused()
    {
        SidebarProject project;
        project.setLayout({{"text_style", JSON("light")}, {"text_scale", JSON::fromDouble(0.9)}});
        project.session->setPrintJob(JSON::object({{"status", JSON("rendering")}}));
        NameSizeSlider slider(*project.session);
        ManualTimers timers;
        slider.timers = timers.source();
        drag(slider, 1300);
        QCOMPARE(slider.slider()->value(), 900);
        QCOMPARE(slider.percent()->text(), QStringLiteral("90 %"));
        QVERIFY(project.engine.calls().empty());
        QCOMPARE(timers.pending(), 0);
    }

    void needsAStyle()
    {
        SidebarProject project;
        project.setLayout({{"text_style", JSON()}});
        NameSizeSlider slider(*project.session);
        QVERIFY(!slider.row()->isEnabled());
        QVERIFY(!slider.hint()->isHidden());
        QCOMPARE(slider.hint()->text(), QStringLiteral("Choose a lettering style above first."));
        QCOMPARE(slider.slider()->accessibleName(), QStringLiteral("The name's size"));
        project.setLayout({{"text_style", JSON("modern")}});
        QVERIFY(slider.row()->isEnabled());
        QVERIFY(slider.hint()->isHidden());
    }
};

class CaptionFacePickerTest : public QObject {
    Q_OBJECT

    static QStringList chosen(const CaptionFacePicker& picker)
    {
        QStringList names;
        for (QAbstractButton* tile : picker.tiles())
            if (accessibleValue(*tile) == QStringLiteral("chosen"))
                names << tile->accessibleName();
        return names;
    }

private slots:
    void choosesAndStoresTheFace()
    {
        SidebarProject project;
        project.setLayout({{"text_style", JSON("classic")}, {"caption_style", JSON()}});
        CaptionFacePicker picker(*project.session, true);
        QCOMPARE(picker.tiles().size(), std::size_t(4));
        QCOMPARE(picker.currentFace(), std::string("serif-italic"));
        QCOMPARE(chosen(picker), QStringList{"Serif italic"});
        QVERIFY(picker.hint()->isHidden());
        // Chosen only by default: the click stores it.
        picker.tiles()[1]->click();
        QCOMPARE(sent(project), std::vector<std::string>{render("caption_style", "serif-italic")});
        project.setLayout({{"caption_style", JSON("serif-italic")}});
        picker.tiles()[1]->click();
        QCOMPARE(sent(project).size(), std::size_t(1));
        picker.tiles()[3]->click();
        QCOMPARE(sent(project).back(), render("caption_style", "capitals"));
        project.setLayout({{"text_style", JSON("modern")}, {"caption_style", JSON()}});
        QCOMPARE(chosen(picker), QStringList{"Italic"});
    }

    void waitsForACaptionAndAStyle()
    {
        struct Case {
            const char* name;
            bool hasCaption;
            JSON style;
            std::optional<QString> hint;
        };
        const Case cases[] = {
            {"no caption", false, JSON("classic"), QStringLiteral("Type a caption to choose its lettering.")},
            {"no style", true, JSON(), QStringLiteral("Choose a lettering style above first.")},
            {"neither", false, JSON(), QStringLiteral("Type a caption to choose its lettering.")},
        };
        for (const Case& c : cases) {
            SidebarProject project;
            project.setLayout({{"text_style", c.style}});
            CaptionFacePicker picker(*project.session, c.hasCaption);
            QVERIFY2(!picker.tiles()[0]->isEnabled(), c.name);
            QVERIFY2(chosen(picker).isEmpty(), c.name);
            QVERIFY2(!picker.hint()->isHidden() && picker.hint()->text() == *c.hint, c.name);
        }
        // The host hands a new caption through the property.
        SidebarProject project;
        project.setLayout({{"text_style", JSON("festive")}});
        CaptionFacePicker picker(*project.session, false);
        picker.setProperty("hasCaption", true);
        QVERIFY(picker.tiles()[0]->isEnabled());
        QCOMPARE(chosen(picker), QStringList{"Italic"});
    }
};

RIRAZOVAR_QT_TEST(TextStylePickerTest)
RIRAZOVAR_QT_TEST(NameSizeSliderTest)
RIRAZOVAR_QT_TEST(CaptionFacePickerTest)

}  // namespace rirazovar

#include "text_style_picker_test.moc"
