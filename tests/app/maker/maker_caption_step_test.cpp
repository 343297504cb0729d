#include "app/maker/maker_caption_step.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/look/studio_palette.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using testing::MakerPageFixture;
using testing::PageHost;

QStringList chipTexts(const MakerCaptionStep& page)
{
    QStringList texts;
    for (const MakerChip* chip : page.suggestionChips())
        texts << chip->text();
    return texts;
}

QStringList chosenFaces(const MakerCaptionStep& page)
{
    QStringList chosen;
    for (const MakerTile* tile : page.faceTiles())
        if (tile->isChecked())
            chosen << tile->objectName();
    return chosen;
}

double gridOpacity(const MakerCaptionStep& page)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(page.faceGrid().graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

void clearField(QLineEdit& field)
{
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Backspace);
}

}  // namespace

class MakerCaptionStepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void theCaptionIsTypedChosenOrLeftOut();
    void theFaceFollowsTheLetteringUntilChosen();
    void faceNamesAndFonts();
    void theFooterIsKeptAsTyped();
    void screenshots();
    void theFaceNamesKeepTheirSizeInEveryLanguage();
};

void MakerCaptionStepTest::theCaptionIsTypedChosenOrLeftOut()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerCaptionStep& page = host.hold(std::make_unique<MakerCaptionStep>(maker));
    QLineEdit& field = page.captionField();
    QCOMPARE(QApplication::focusWidget(), &field);
    QCOMPARE(field.placeholderText(), QStringLiteral("A line, or nothing"));
    QCOMPARE(field.accessibleName(), QStringLiteral("The line under the photos"));

    // Never typed: the kind's first caption, its chip chosen.
    const auto suggestions = maker.captionSuggestions();
    QCOMPARE(chipTexts(page), (QStringList{QString::fromStdString(suggestions[0]), QString::fromStdString(suggestions[1]),
                                           QString::fromStdString(suggestions[2])}));
    QCOMPARE(field.text(), chipTexts(page)[0]);
    QVERIFY(page.suggestionChips()[0]->isChosen());
    QVERIFY(!page.noLine().isChosen());
    QCOMPARE(page.noLine().text(), QStringLiteral("No line"));
    QVERIFY(page.faceGrid().isEnabled());
    QCOMPARE(gridOpacity(page), 1.0);

    // Emptied: an empty caption, which is no line.
    (void)fixture.takeChanges();
    clearField(field);
    QCOMPARE(maker.choices().caption, std::optional<std::string>(""));
    QVERIFY(page.noLine().isChosen());
    QVERIFY(!page.suggestionChips()[0]->isChosen());
    QVERIFY(!page.faceGrid().isEnabled());
    QCOMPARE(gridOpacity(page), 0.45);
    // Typing again brings the faces back.
    QTest::keyClicks(&field, "Hi");
    QCOMPARE(maker.choices().caption, std::optional<std::string>("Hi"));
    QVERIFY(page.faceGrid().isEnabled());
    QCOMPARE(gridOpacity(page), 1.0);
    QVERIFY(!page.noLine().isChosen());

    // A suggestion, then "No line", each one write; the field follows, the focus stays.
    (void)fixture.takeChanges();
    QTest::mouseClick(page.suggestionChips()[2], Qt::LeftButton);
    QCOMPARE(maker.choices().caption, std::optional<std::string>(suggestions[2]));
    QCOMPARE(field.text(), QString::fromStdString(suggestions[2]));
    QVERIFY(page.suggestionChips()[2]->isChosen());
    QTest::mouseClick(&page.noLine(), Qt::LeftButton);
    QCOMPARE(maker.choices().caption, std::optional<std::string>(""));
    QCOMPARE(field.text(), QString());
    QCOMPARE(fixture.takeChanges(), 2);
    QCOMPARE(QApplication::focusWidget(), &field);
    QCOMPARE(fixture.applicationRequests(), 0);

    // Typed text is kept as typed, spaces and all.
    QTest::keyClicks(&field, " So proud ");
    QCOMPARE(maker.choices().caption, std::optional<std::string>(" So proud "));
}

void MakerCaptionStepTest::theFaceFollowsTheLetteringUntilChosen()
{
    const struct {
        const char* textStyle;
        const char* face;
    } defaults[] = {{"modern", "italic"},     {"classic", "serif-italic"}, {"quiet", "serif-italic"},
                    {"festive", "italic"},    {"light", "italic"},         {"editorial", "serif-italic"}};
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerCaptionStep page(maker);
    QStringList ids;
    for (const MakerTile* tile : page.faceTiles())
        ids << tile->objectName();
    QCOMPARE(ids, (QStringList{"italic", "serif-italic", "plain", "capitals"}));
    QCOMPARE(page.faceTiles()[1]->accessibleName(), QStringLiteral("Serif italic"));
    for (const auto& c : defaults) {
        maker.changeChoices([&](MakerChoices& choices) { choices.textStyle = c.textStyle; });
        QVERIFY2(chosenFaces(page) == QStringList{c.face}, c.textStyle);
    }

    // Clicking the face chosen by default makes it the choice: the lettering no longer moves it.
    maker.changeChoices([](MakerChoices& choices) { choices.textStyle = "classic"; });
    (void)fixture.takeChanges();
    QTest::mouseClick(page.faceTiles()[1], Qt::LeftButton);
    QCOMPARE(maker.choices().captionStyle, std::optional<std::string>("serif-italic"));
    QCOMPARE(fixture.takeChanges(), 1);
    maker.changeChoices([](MakerChoices& choices) { choices.textStyle = "modern"; });
    QCOMPARE(chosenFaces(page), QStringList{"serif-italic"});
    QTest::mouseClick(page.faceTiles()[3], Qt::LeftButton);
    QCOMPARE(maker.choices().captionStyle, std::optional<std::string>("capitals"));
    QCOMPARE(chosenFaces(page), QStringList{"capitals"});
    QCOMPARE(MakerCaptionStep::currentFace(maker.choices()), std::string("capitals"));
}

void MakerCaptionStepTest::faceNamesAndFonts()
{
    const struct {
        const char* face;
        QString name;
        double size;
    } cases[] = {
        {"italic", "Italic", 15}, {"serif-italic", "Serif italic", 15}, {"plain", "Plain", 14},
        {"capitals", "Capitals", 11}, {"script", "script", 14}, {"Italic", "Italic", 14},
    };
    for (const auto& c : cases) {
        QVERIFY2(MakerCaptionStep::faceName(c.face) == c.name, c.face);
        QVERIFY2(std::abs(MakerCaptionStep::faceFont(c.face).size() - c.size) < 0.01, c.face);
    }
    // Fraunces italic drawn from its own file; Playfair Display from the registered fonts.
    QVERIFY(MakerCaptionStep::faceFont("serif-italic").face().has_value());
    QVERIFY(MakerCaptionStep::faceFont("italic").fallback().italic());
    QCOMPARE(MakerCaptionStep::faceFont("capitals").fallback().weight(), QFont::Medium);
    QCOMPARE(MakerCaptionStep::faceFont("plain").fallback().weight(), QFont::Normal);
}

void MakerCaptionStepTest::theFooterIsKeptAsTyped()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerCaptionStep& page = host.hold(std::make_unique<MakerCaptionStep>(maker));
    QLineEdit& footer = page.footerField();
    QCOMPARE(footer.text(), QString());
    QCOMPARE(footer.placeholderText(), QStringLiteral("For example: Original since 1986"));
    footer.setFocus();
    QTest::keyClicks(&footer, "Since 1986 ");
    QCOMPARE(maker.choices().footer, std::string("Since 1986 "));
    clearField(footer);
    QCOMPARE(maker.choices().footer, std::string());
    QCOMPARE(footer.text(), QString());
}

void MakerCaptionStepTest::screenshots()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(MakerPageFixture::person("Wrenna"));
    PageHost host;
    host.hold(std::make_unique<MakerCaptionStep>(maker));
    host.shoot(QStringLiteral("maker-caption"));
    maker.changeChoices([](MakerChoices& choices) {
        choices.caption = std::string();
        choices.footer = "Original since 1986";
    });
    host.shoot(QStringLiteral("maker-caption-no-line"));
}

void MakerCaptionStepTest::theFaceNamesKeepTheirSizeInEveryLanguage()
{
    // Four tiles a row where every name fits at its size, else two: the maker's column at the window's
    // least width, and wider.
    for (const char* language : {"en", "nl", "es", "de", "fr", "pt", "it"}) {
        installInterfaceLanguage(language);
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker(MakerPageFixture::person("Wrenna"));
        PageHost host;
        const MakerCaptionStep& step = host.hold(std::make_unique<MakerCaptionStep>(maker));
        for (const int width : {404, 640}) {
            host.resize(width, host.height());
            host.shoot(QStringLiteral("maker-caption-%1-%2").arg(language).arg(width));
            int rows = 0;
            for (const MakerTile* tile : step.faceTiles()) {
                const auto* name = tile->findChild<QWidget*>();
                QVERIFY(name != nullptr);
                QVERIFY2(name->width() >= name->sizeHint().width(),
                         qPrintable(QString("%1 at %2: %3").arg(language).arg(width).arg(tile->accessibleName())));
                rows = std::max(rows, 1 + tile->y() / tile->height());
            }
            if (QString(language) == "en")
                QCOMPARE(rows, 1);
        }
    }
    installInterfaceLanguage("en");
}

RIRAZOVAR_QT_TEST(MakerCaptionStepTest)

}  // namespace rirazovar

#include "maker_caption_step_test.moc"
