#include "app/studio/choice_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/system_images.h"
#include "app/studio/mini_mosaic.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::enter;
using testing::leave;
using testing::near;
using testing::over;
using testing::picture;

class ChoiceStyleTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void choicesAndCommandsLookByTheirState();
    void aChosenChoiceDiffersFromACommandOnlyInLabelAndBorder();
    void givesTheLabelRoomAndDrawsInPlaceOfTheButton();
    void aButtonHasOneLook();
    void theContentsTakeTheLabelColour();
};

void ChoiceStyleTest::choicesAndCommandsLookByTheirState()
{
    using namespace StudioPalette;
    enum Kind { choice, chosenChoice, command };
    const struct {
        Kind kind;
        bool enabled, pressed, hovering;
        double tint;
        AdaptiveColour label;
        AdaptiveColour border;
        double width;
    } cases[] = {
        {choice, true, false, false, 0, primaryLabel, hairline, 1},
        {choice, true, false, true, 0.04, primaryLabel, hairline, 1},
        {choice, true, true, true, 0.08, primaryLabel, hairline, 1},
        {choice, false, false, true, 0, disabledInk, hairline, 1},
        {chosenChoice, true, false, false, 0, coral, coral, 1.5},
        {chosenChoice, true, false, true, 0.04, coral, coral, 1.5},
        {chosenChoice, true, true, false, 0.08, coral, coral, 1.5},
        {chosenChoice, false, false, true, 0, disabledInk, coral, 1.5},
        {command, true, false, false, 0, primaryLabel, hairline, 1},
        {command, true, false, true, 0.04, primaryLabel, hairline, 1},
        {command, true, true, false, 0.08, primaryLabel, hairline, 1},
        {command, false, false, true, 0, disabledInk, hairline, 1},
    };
    for (const auto& c : cases) {
        const QString name = QString("%1%2%3%4")
                                 .arg(c.kind == command ? "command" : c.kind == choice ? "choice" : "chosen choice")
                                 .arg(c.enabled ? "" : ", disabled", c.pressed ? ", pressed" : "",
                                      c.hovering ? ", hovering" : "");
        QPushButton button("Landscape");
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        leave(button);  // wherever the platform put the pointer
        ButtonLook* look = nullptr;
        if (c.kind == command)
            look = &CommandStyle::apply(button);
        else
            look = &ChoiceStyle::apply(button, c.kind == chosenChoice);
        button.setEnabled(c.enabled);
        if (c.hovering)
            enter(button);
        button.setDown(c.pressed);
        const StudioQuietButton::Look shown =
            c.kind == command ? static_cast<CommandStyle*>(look)->look() : static_cast<ChoiceStyle*>(look)->look();
        QVERIFY2(look->isHovering() == c.hovering, qPrintable(name));
        QVERIFY2(shown.fill == StudioPalette::card, qPrintable(name));
        QVERIFY2(shown.tintOpacity == c.tint, qPrintable(name));
        QVERIFY2(shown.label == c.label, qPrintable(name));
        QVERIFY2(shown.border == c.border, qPrintable(name));
        QVERIFY2(shown.borderWidth == c.width, qPrintable(name));
        // The label's colour is the palette's text colour, in every colour group.
        for (const auto group : {QPalette::Active, QPalette::Disabled}) {
            QVERIFY2(button.palette().color(group, QPalette::ButtonText) == c.label.resolved(), qPrintable(name));
            QVERIFY2(button.palette().color(group, QPalette::WindowText) == c.label.resolved(), qPrintable(name));
        }
        // The card left of the label shows the tint (or none).
        const QColor card = StudioPalette::card.resolved();
        const QColor expected = over(StudioPalette::primaryLabel.withOpacity(c.tint).resolved(), card);
        const QColor seen = picture(button).pixelColor(5, button.height() / 2);
        QVERIFY2(near(seen, expected), qPrintable(name + ": " + seen.name() + " for " + expected.name()));
    }
}

void ChoiceStyleTest::aChosenChoiceDiffersFromACommandOnlyInLabelAndBorder()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QPushButton chosen("Portrait");
        QPushButton command("Portrait");
        ChoiceStyle::apply(chosen, true);
        CommandStyle::apply(command);
        for (QPushButton* button : {&chosen, &command}) {
            button->resize(120, 32);
            button->show();
            QVERIFY(QTest::qWaitForWindowExposed(button));
            leave(*button);
        }
        const QImage a = picture(chosen);
        const QImage b = picture(command);
        // The label's ink: the text's box, centred.
        const int textWidth = chosen.fontMetrics().horizontalAdvance("Portrait");
        const QRect label(60 - textWidth / 2 - 2, 0, textWidth + 4, 32);
        int differing = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 120; ++x) {
                if (a.pixel(x, y) == b.pixel(x, y))
                    continue;
                ++differing;
                const bool inBorder = x < 3 || y < 3 || x >= 117 || y >= 29;
                QVERIFY2(inBorder || label.contains(x, y), qPrintable(QString("pixel %1, %2").arg(x).arg(y)));
            }
        }
        QVERIFY(differing > 20);
        // The outermost pixels in the middle of the left edge: the chosen border is coral, the command's
        // a hairline over the card's anti-aliased edge (half card, half the window behind it).
        const QColor card = StudioPalette::card.resolved(dark);
        const QColor behind = command.palette().color(QPalette::Window);
        const QColor edge = over(QColor::fromRgbF(card.redF(), card.greenF(), card.blueF(), 0.5f), behind);
        QVERIFY(near(a.pixelColor(0, 16), StudioPalette::coral.resolved(dark), 12));
        QVERIFY2(near(b.pixelColor(0, 16), over(StudioPalette::hairline.resolved(dark), edge), 6),
                 qPrintable(b.pixelColor(0, 16).name()));
        // Inside the border, the same card.
        QCOMPARE(a.pixelColor(5, 16), b.pixelColor(5, 16));
        QVERIFY(near(a.pixelColor(5, 16), card));
    }
}

void ChoiceStyleTest::givesTheLabelRoomAndDrawsInPlaceOfTheButton()
{
    // The label keeps a studio button's padding beside it, in the style's height; a short one keeps the
    // style's least width.
    const QString text = QStringLiteral("Lay out again for A2");
    QPushButton plain(text);
    QPushButton styled(text);
    CommandStyle::apply(styled);
    QCOMPARE(styled.sizeHint().height(), plain.sizeHint().height());
    QCOMPARE(styled.sizeHint().width(), styled.fontMetrics().horizontalAdvance(text) + 2 * studioButtonPadding);
    QVERIFY(styled.sizeHint().width() > plain.sizeHint().width());
    QPushButton plainShort("A3");
    QPushButton choice("A3");
    ChoiceStyle::apply(choice, true);
    QCOMPARE(choice.sizeHint(), plainShort.sizeHint());

    // The desktop's bevel is not drawn: left of the label, at every height inside the border, is card.
    styled.show();
    QVERIFY(QTest::qWaitForWindowExposed(&styled));
    leave(styled);
    const QImage image = picture(styled);
    for (int y = 3; y < styled.height() - 3; ++y)
        QVERIFY2(near(image.pixelColor(4, y), StudioPalette::card.resolved(false)), qPrintable(QString::number(y)));

    // A click still reaches the button.
    int clicks = 0;
    connect(&styled, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(&styled, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 1);
}

void ChoiceStyleTest::aButtonHasOneLook()
{
    QPushButton button("US");
    ChoiceStyle& first = ChoiceStyle::apply(button, false);
    ChoiceStyle& again = ChoiceStyle::apply(button, true);
    QCOMPARE(&again, &first);
    QVERIFY(first.isChosen());
    QCOMPARE(ButtonLook::of(button), static_cast<ButtonLook*>(&first));

    CommandStyle& command = CommandStyle::apply(button);
    QCOMPARE(ButtonLook::of(button), static_cast<ButtonLook*>(&command));
    QCOMPARE(button.findChildren<ButtonLook*>().size(), qsizetype{1});
    QCOMPARE(&CommandStyle::apply(button), &command);
    // The look's label colour replaced the earlier one's coral.
    QCOMPARE(button.palette().color(QPalette::ButtonText), StudioPalette::primaryLabel.resolved());
}

void ChoiceStyleTest::theContentsTakeTheLabelColour()
{
    ContentButton button;
    auto* row = new QHBoxLayout(&button);
    row->setContentsMargins(10, 6, 10, 6);
    auto* mosaic = new MiniMosaic(5, &button);
    auto* text = new QLabel("More photos", &button);
    row->addWidget(mosaic);
    row->addWidget(text);
    ChoiceStyle& style = ChoiceStyle::apply(button, true);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.size(), button.sizeHint());
    QCOMPARE(button.sizeHint(), row->totalSizeHint());

    // The mosaic and the label inherit the one colour from the button.
    const auto colourOfContents = [&] {
        const QColor colour = mosaic->palette().color(QPalette::WindowText);
        return colour == text->palette().color(QPalette::WindowText) ? colour : QColor();
    };
    QCOMPARE(colourOfContents(), StudioPalette::coral.resolved(false));
    style.setChosen(false);
    QCOMPARE(colourOfContents(), StudioPalette::primaryLabel.resolved(false));
    button.setEnabled(false);
    QCOMPARE(colourOfContents(), StudioPalette::disabledInk.resolved(false));
    QCOMPARE(text->palette().color(QPalette::Disabled, QPalette::WindowText), StudioPalette::disabledInk.resolved(false));
    button.setEnabled(true);
    style.setChosen(true);
    Appearance::shared().setOverride(true);
    QCOMPARE(colourOfContents(), StudioPalette::coral.resolved(true));

    // The mosaic's cells in the chosen colour at 75 % over the card.
    const QImage image = picture(button);
    const QPoint cell = mosaic->geometry().topLeft() + QPoint(2, 2);
    const QColor expected = over(StudioPalette::coral.withOpacity(0.75).resolved(true), StudioPalette::card.resolved(true));
    QVERIFY2(near(image.pixelColor(cell), expected, 4), qPrintable(image.pixelColor(cell).name()));

    // A press on the contents is the button's.
    int clicks = 0;
    connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, text->geometry().center());
    QTest::mouseClick(&button, Qt::LeftButton, {}, mosaic->geometry().center());
    QCOMPARE(clicks, 2);
}

RIRAZOVAR_QT_TEST(ChoiceStyleTest)

}  // namespace rirazovar

#include "choice_style_test.moc"
