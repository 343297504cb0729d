#include "app/maker/maker_occasion_step.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/maker/maker_kind_mark.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using testing::MakerPageFixture;
using testing::PageHost;

// The page of the maker in a window, shown and active.
MakerOccasionStep& showPage(PageHost& host, MakerModel& maker)
{
    return host.hold(std::make_unique<MakerOccasionStep>(maker));
}

void choose(MakerModel& maker, MakerKind kind, std::string occasion)
{
    maker.changeChoices([&](MakerChoices& choices) {
        choices.setKind(kind);
        choices.occasion = std::move(occasion);
    });
}

// Types into a field as a user does, after selecting what it holds: printable ASCII one key after
// another, anything else (tabs, other scripts) as one paste.
void retype(QLineEdit& field, const QString& text)
{
    field.selectAll();
    const bool keys =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    if (text.isEmpty())
        QTest::keyClick(&field, Qt::Key_Backspace);
    else if (keys)
        QTest::keyClicks(&field, text);
    else
        field.insert(text);
}

QStringList chosenChips(const MakerOccasionStep& page)
{
    QStringList chosen;
    for (const MakerChip* chip : page.chips())
        if (chip->isChosen())
            chosen << chip->text();
    return chosen;
}

}  // namespace

class MakerOccasionStepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void typedNumbersAndWordsAreCleaned();
    void lowerHigherAndTheArrowKeysStepTheNumber();
    void returnReachesTheMakersNext();
    void choosingTheCurrentKindChangesNothing();
    void aNewKindSetsTheFocusAndTheEntry();
    void chipsAreChosenByTheirExactText();
    void kindTilesShowTheirShapeWordOrSymbol();
    void screenshotsOfTheKinds();
};

void MakerOccasionStepTest::typedNumbersAndWordsAreCleaned()
{
    const struct {
        const char* name;
        MakerKind kind;
        QString typed;
        std::string stored;
        bool valid;
    } cases[] = {
        {"one, space, two", MakerKind::birthday, "1 2", "12", true},
        {"five digits keep four", MakerKind::birthday, "12345", "1234", true},
        {"letters between digits", MakerKind::anniversary, "2a5b", "25", true},
        {"digits of another script stay, but are no whole number", MakerKind::birthday,
         QString::fromUtf8("\xD9\xA3\xD9\xA0"), "\xD9\xA3\xD9\xA0", false},
        {"a year", MakerKind::year, "20 19", "2019", true},
        {"letters only", MakerKind::year, "abc", "", false},
        {"own word in capitals", MakerKind::other, "mum", "MUM", true},
        {"love you", MakerKind::other, "love you", "LOVEY", true},
        {"tabs and a no-break space go", MakerKind::other, QString::fromUtf8("a\tb\xC2\xA0" "c"), "ABC", true},
        {"five characters as seen, an accent with its letter", MakerKind::other,
         QString::fromUtf8("e\xCC\x81" "toile"), "E\xCC\x81TOIL", true},
        {"a sharp s becomes SS and the word too long", MakerKind::other, QString::fromUtf8("stra\xC3\x9F" "e"),
         "STRASS", false},
        {"a number of four digits is a word too", MakerKind::other, "1984", "1984", true},
    };
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        choose(maker, c.kind, "");
        PageHost host;
        MakerOccasionStep& page = showPage(host, maker);
        QLineEdit* field = c.kind == MakerKind::other ? page.wordField() : page.numberField();
        QVERIFY2(field != nullptr, c.name);
        retype(*field, c.typed);
        QVERIFY2(maker.choices().occasion == c.stored, qPrintable(QString(c.name) + ": " +
                                                                  QString::fromStdString(maker.choices().occasion)));
        QVERIFY2(field->text() == QString::fromStdString(c.stored), c.name);
        QVERIFY2(maker.choices().validOccasion().has_value() == c.valid, c.name);
        QVERIFY2(fixture.applicationRequests() == 0, c.name);
    }
}

void MakerOccasionStepTest::lowerHigherAndTheArrowKeysStepTheNumber()
{
    const std::string now = std::to_string(currentCalendarYear());
    enum class Control { higher, lower, up, down, model };
    const struct {
        const char* name;
        MakerKind kind;
        std::string occasion;
        Control control;
        std::string result;
    } cases[] = {
        {"empty anniversary, Higher", MakerKind::anniversary, "", Control::higher, "26"},
        {"empty anniversary, Lower", MakerKind::anniversary, "", Control::lower, "24"},
        {"empty year, Higher stops at this year", MakerKind::year, "", Control::higher, now},
        {"empty year, Lower", MakerKind::year, "", Control::lower, std::to_string(currentCalendarYear() - 1)},
        {"1900, Lower stays", MakerKind::year, "1900", Control::down, "1900"},
        {"a year as a word steps from this year", MakerKind::year, "WORD", Control::model, now},
        {"birthday 0, Higher jumps in", MakerKind::birthday, "0", Control::up, "1"},
        {"birthday 0, Lower jumps in", MakerKind::birthday, "0", Control::down, "1"},
        {"birthday 150, Lower jumps in", MakerKind::birthday, "150", Control::lower, "120"},
        {"birthday 150, Higher stays at the top", MakerKind::birthday, "150", Control::higher, "120"},
        {"birthday 1, Lower stays", MakerKind::birthday, "1", Control::lower, "1"},
        {"anniversary 99, Higher stays", MakerKind::anniversary, "99", Control::up, "99"},
        {"a signed number", MakerKind::birthday, "+5", Control::higher, "6"},
        {"a negative number", MakerKind::birthday, "-3", Control::higher, "1"},
        {"a number past 64 bits steps from the default", MakerKind::birthday, "99999999999999999999", Control::model,
         "31"},
        {"the highest 64-bit number", MakerKind::birthday, "9223372036854775807", Control::model, "120"},
    };
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        choose(maker, c.kind, c.occasion);
        PageHost host;
        MakerOccasionStep& page = showPage(host, maker);
        QVERIFY2(page.numberField() != nullptr, c.name);
        switch (c.control) {
        case Control::higher: page.higherButton()->click(); break;
        case Control::lower: page.lowerButton()->click(); break;
        case Control::up: QTest::keyClick(page.numberField(), Qt::Key_Up); break;
        case Control::down: QTest::keyClick(page.numberField(), Qt::Key_Down); break;
        case Control::model: maker.stepOccasion(+1); break;
        }
        QVERIFY2(maker.choices().occasion == c.result,
                 qPrintable(QString(c.name) + ": " + QString::fromStdString(maker.choices().occasion)));
        QVERIFY2(page.numberField()->text() == QString::fromStdString(c.result), c.name);
        // The arrows are the field's: nothing reaches the window.
        QVERIFY2(host.keysHeard().empty(), c.name);
    }

    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerOccasionStep& page = showPage(host, maker);
    for (QPushButton* button : {page.lowerButton(), page.higherButton()}) {
        QCOMPARE(button->size(), QSize(22, 26));
        QCOMPARE(button->accessibleName(), button->toolTip());
    }
    QCOMPARE(page.lowerButton()->accessibleName(), QString("Lower"));
    QCOMPARE(page.higherButton()->accessibleName(), QString("Higher"));
    QCOMPARE(page.numberField()->accessibleName(), QString("Which birthday?"));
    QCOMPARE(page.numberField()->placeholderText(), QString("age"));
}

void MakerOccasionStepTest::returnReachesTheMakersNext()
{
    for (const MakerKind kind : {MakerKind::birthday, MakerKind::other}) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        choose(maker, kind, "");
        PageHost host;
        MakerOccasionStep& page = showPage(host, maker);
        QLineEdit* field = kind == MakerKind::other ? page.wordField() : page.numberField();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(host.keysHeard(), (std::vector<int>{Qt::Key_Return, Qt::Key_Enter}));
    }
}

void MakerOccasionStepTest::choosingTheCurrentKindChangesNothing()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerOccasionStep& page = showPage(host, maker);
    // Nothing on the page has the focus as it appears.
    QCOMPARE(QApplication::focusWidget(), &host);
    page.numberField()->setFocus();
    retype(*page.numberField(), "42");
    QTRY_VERIFY(fixture.jobs().renderCount() > 0 && !maker.previews().rendering());
    const std::size_t renders = fixture.jobs().renderCount();
    (void)fixture.takeChanges();

    QTest::mouseClick(page.kindTile(MakerKind::birthday), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.takeChanges(), 0);
    QCOMPARE(fixture.jobs().renderCount(), renders);
    QCOMPARE(maker.choices().occasion, std::string("42"));
    QCOMPARE(QApplication::focusWidget(), page.numberField());
    QVERIFY(page.kindTile(MakerKind::birthday)->isChosen());
}

void MakerOccasionStepTest::aNewKindSetsTheFocusAndTheEntry()
{
    enum class Entry { number, word, chips, line };
    const struct {
        MakerKind kind;
        Entry entry;
        const char* heading;  // none for a shape
        bool focused;
    } cases[] = {
        {MakerKind::anniversary, Entry::number, "How many years?", true},
        {MakerKind::mother, Entry::chips, "The word on the poster", false},
        {MakerKind::year, Entry::number, "Which year?", true},
        {MakerKind::christmas, Entry::line, nullptr, false},
        {MakerKind::other, Entry::word, "Your word", true},
        {MakerKind::star, Entry::line, nullptr, false},
        {MakerKind::birthday, Entry::number, "Which birthday?", true},
        {MakerKind::grandparent, Entry::chips, "The word on the poster", false},
        {MakerKind::memory, Entry::line, nullptr, false},
        {MakerKind::father, Entry::chips, "The word on the poster", false},
    };
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerOccasionStep& page = showPage(host, maker);
    for (const auto& c : cases) {
        const QString name = QString::fromStdString(std::string(c.kind.rawValue()));
        // The word field had the focus before a kind without a field: it goes with the field.
        QTest::mouseClick(page.kindTile(c.kind), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY2(maker.choices().kind == c.kind, qPrintable(name));
        for (const MakerKind other : MakerKind::all()) {
            QVERIFY2(page.kindTile(other)->isChosen() == (other == c.kind), qPrintable(name));
            // Assistive technology hears which tile is the choice.
            const QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(page.kindTile(other));
            QVERIFY2(tile != nullptr && tile->state().checked == (other == c.kind), qPrintable(name));
        }
        QVERIFY2((page.numberField() != nullptr) == (c.entry == Entry::number), qPrintable(name));
        QVERIFY2((page.wordField() != nullptr) == (c.entry == Entry::word), qPrintable(name));
        QVERIFY2((page.shapeLine() != nullptr) == (c.entry == Entry::line), qPrintable(name));
        QVERIFY2(page.chips().isEmpty() == (c.entry == Entry::word || c.entry == Entry::line), qPrintable(name));
        QVERIFY2((page.yearFilter() != nullptr) == (c.kind == MakerKind::year), qPrintable(name));
        if (c.heading != nullptr) {
            QVERIFY2(page.findChild<QLabel*>() != nullptr, qPrintable(name));
            bool found = false;
            for (const QLabel* label : page.findChildren<QLabel*>())
                found = found || (label->text() == c.heading && label->isVisibleTo(&page));
            QVERIFY2(found, qPrintable(name + ": " + c.heading));
        }
        QWidget* focus = QApplication::focusWidget();
        QWidget* field = page.numberField() != nullptr ? static_cast<QWidget*>(page.numberField()) : page.wordField();
        QVERIFY2((focus != nullptr && focus == field) == c.focused, qPrintable(name));
        if (!c.focused)
            QVERIFY2(qobject_cast<QLineEdit*>(focus) == nullptr, qPrintable(name));
    }
    QCOMPARE(page.findChild<QWidget*>("kindGrid")->accessibleName(), QString("Occasion"));
    QCOMPARE(fixture.applicationRequests(), 0);

    // A page shown for the own word gives its field the focus at once.
    MakerPageFixture another;
    MakerModel& own = another.maker();
    choose(own, MakerKind::other, "");
    PageHost ownHost;
    MakerOccasionStep& ownPage = showPage(ownHost, own);
    QCOMPARE(QApplication::focusWidget(), ownPage.wordField());
    QCOMPARE(ownPage.wordField()->placeholderText(), QString("up to 5 characters"));
}

void MakerOccasionStepTest::chipsAreChosenByTheirExactText()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerOccasionStep& page = showPage(host, maker);
    QStringList numbers;
    for (const MakerChip* chip : page.chips())
        numbers << chip->text();
    QCOMPARE(numbers, (QStringList{"1", "18", "21", "30", "40", "50", "60", "65", "70", "80", "90"}));
    QCOMPARE(chosenChips(page), QStringList{"30"});

    page.numberField()->setFocus();
    const struct {
        QString typed;
        QStringList chosen;
    } typed[] = {{"030", {}}, {"3", {}}, {"18", {"18"}}, {"", {}}, {"90", {"90"}}};
    for (const auto& t : typed) {
        retype(*page.numberField(), t.typed);
        QVERIFY2(chosenChips(page) == t.chosen, qPrintable(t.typed));
    }
    for (const MakerChip* chip : page.chips())
        QVERIFY2(chip->isCheckable() && chip->isChecked() == chip->isChosen(), qPrintable(chip->text()));

    // A chip sets the occasion; the typing focus stays in the field.
    QTest::mouseClick(page.chips().at(1), Qt::LeftButton);
    QCOMPARE(maker.choices().occasion, std::string("18"));
    QCOMPARE(page.numberField()->text(), QString("18"));
    QCOMPARE(QApplication::focusWidget(), page.numberField());
    // Clicking the chosen chip keeps it chosen.
    QTest::mouseClick(page.chips().at(1), Qt::LeftButton);
    QCOMPARE(chosenChips(page), QStringList{"18"});

    // Family words: picked only, the first one chosen with the kind.
    QTest::mouseClick(page.kindTile(MakerKind::mother), Qt::LeftButton);
    const auto words = MakerKind::mother.suggestedWords();
    QCOMPARE(static_cast<std::size_t>(page.chips().size()), words.size());
    QCOMPARE(chosenChips(page), QStringList{QString::fromStdString(words.front())});
    QCOMPARE(page.findChild<QWidget*>("chips")->accessibleName(), QString("The word on the poster"));
    QTest::mouseClick(page.chips().last(), Qt::LeftButton);
    QCOMPARE(maker.choices().occasion, words.back());
    QCOMPARE(chosenChips(page), QStringList{QString::fromStdString(words.back())});
    for (const MakerChip* chip : page.chips()) {
        QCOMPARE(chip->font().family(), QString("Archivo Black"));
        QVERIFY(chip->sizeHint().width() >= 40);
    }
}

void MakerOccasionStepTest::kindTilesShowTheirShapeWordOrSymbol()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    PageHost host;
    MakerOccasionStep& page = showPage(host, maker);
    const struct {
        MakerKind kind;
        const char* shape;
        bool word;
        const char* symbol;
    } cases[] = {
        {MakerKind::birthday, nullptr, false, "gift"},     {MakerKind::mother, nullptr, true, nullptr},
        {MakerKind::father, nullptr, true, nullptr},       {MakerKind::grandparent, nullptr, true, nullptr},
        {MakerKind::anniversary, nullptr, false, "infinity"}, {MakerKind::year, nullptr, false, "calendar"},
        {MakerKind::christmas, "tree", false, nullptr},    {MakerKind::memory, "heart", false, nullptr},
        {MakerKind::star, "star", false, nullptr},         {MakerKind::other, nullptr, false, "character.cursor.ibeam"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromStdString(std::string(c.kind.rawValue()));
        MakerTile* tile = page.kindTile(c.kind);
        QVERIFY2(tile != nullptr, qPrintable(name));
        QCOMPARE(tile->accessibleName(), QString::fromStdString(c.kind.title()));
        QVERIFY2(tile->minimumHeight() >= 42, qPrintable(name));
        auto* mark = tile->findChild<MakerKindMark*>();
        QVERIFY2(mark != nullptr && mark->size() == QSize(34, 22), qPrintable(name));
        const auto& drawing = mark->drawing();
        QVERIFY2(drawing.shape.has_value() == (c.shape != nullptr), qPrintable(name));
        if (c.shape != nullptr)
            QCOMPARE(drawing.shape->id, std::string_view(c.shape));
        if (c.word) {
            QCOMPARE(drawing.word, QString::fromStdString(c.kind.suggestedWords().front()));
            const double size = PlatformText::pixels(MakerKindMark::wordFont(drawing.word));
            QVERIFY2(size >= 0.6 * 12 - 0.01 && size <= 12.01, qPrintable(name));
        } else {
            QVERIFY2(drawing.word.isEmpty(), qPrintable(name));
        }
        QCOMPARE(drawing.symbol, std::string_view(c.symbol != nullptr ? c.symbol : ""));
        // Every kind's symbol, shown or not, is one the studio can draw.
        QVERIFY2(SystemImage::find(MakerKindMark::symbolFor(c.kind)) != nullptr, qPrintable(name));
    }
    // A short word keeps its 12 points; a long one shrinks, to 0.6 at the least.
    QVERIFY(std::abs(PlatformText::pixels(MakerKindMark::wordFont("MA")) - 12) < 0.01);
    QVERIFY(std::abs(PlatformText::pixels(MakerKindMark::wordFont("GROOTOUDERS")) - 12 * 0.6) < 0.01);

    // The marks are drawn in the tile's colour: coral on the chosen tile.
    const QImage picture = page.kindTile(MakerKind::birthday)->grab().toImage();
    const QColor coral = StudioPalette::coral.resolved(false);
    bool coralFound = false;
    for (int y = 0; y < picture.height() && !coralFound; ++y)
        for (int x = 0; x < picture.width() / 3 && !coralFound; ++x)
            coralFound = picture.pixelColor(x, y) == coral;
    QVERIFY(coralFound);
}

void MakerOccasionStepTest::screenshotsOfTheKinds()
{
    const struct {
        MakerKind kind;
        std::string occasion;
        const char* name;
    } cases[] = {
        {MakerKind::birthday, "30", "maker-occasion-birthday"},
        {MakerKind::mother, "", "maker-occasion-family"},
        {MakerKind::christmas, "", "maker-occasion-tree"},
        {MakerKind::other, "LOVE", "maker-occasion-own-word"},
    };
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        maker.changeChoices([&](MakerChoices& choices) { choices.setKind(c.kind); });
        if (!c.occasion.empty())
            maker.changeChoices([&](MakerChoices& choices) { choices.occasion = c.occasion; });
        PageHost host;
        showPage(host, maker);
        host.shoot(c.name);
    }
}

RIRAZOVAR_QT_TEST(MakerOccasionStepTest)

}  // namespace rirazovar

#include "maker_occasion_step_test.moc"
