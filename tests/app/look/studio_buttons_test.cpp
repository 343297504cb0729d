#include "app/look/studio_buttons.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QImage>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/system_images.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

QString stateName(ButtonState state)
{
    return QString("%1%2%3").arg(state.enabled ? "enabled" : "disabled", state.pressed ? ", pressed" : "",
                                 state.hovering ? ", hovering" : "");
}

}  // namespace

class StudioButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void filledButtonColoursByState();
    void quietButtonColoursByState();
    void linkLooksByState();
    void buttonsFollowThePointerAndTheirPress();
    void buttonsTakeTheStylesSize();
    void theBoxedButtonsKeepRoomBesideTheirLabels();
    void theIconCanFollowTheText();
    void theLinkShowsAPointingHand();
    void theCheckboxIsTintedBlue();
};

void StudioButtonsTest::filledButtonColoursByState()
{
    using namespace StudioPalette;
    const struct {
        ButtonState state;
        AdaptiveColour fill;
        AdaptiveColour label;
    } cases[] = {
        {{true, false, false}, buttonFill, darkInk},
        {{true, false, true}, buttonFillHover, darkInk},
        {{true, true, false}, buttonFillPressed, darkInk},
        {{true, true, true}, buttonFillPressed, darkInk},
        {{false, false, false}, disabledFill, disabledInk},
        {{false, false, true}, disabledFill, disabledInk},
        {{false, true, true}, disabledFill, disabledInk},
    };
    for (const auto& c : cases) {
        const auto look = StudioFilledButton::lookFor(c.state);
        QVERIFY2(look.fill == c.fill, qPrintable(stateName(c.state)));
        QVERIFY2(look.label == c.label, qPrintable(stateName(c.state)));
    }
}

void StudioButtonsTest::quietButtonColoursByState()
{
    using namespace StudioPalette;
    const struct {
        ButtonState state;
        bool chosen;
        double tint;
        AdaptiveColour label;
        AdaptiveColour border;
        double width;
    } cases[] = {
        {{true, false, false}, false, 0, primaryLabel, hairline, 1},
        {{true, false, true}, false, 0.04, primaryLabel, hairline, 1},
        {{true, true, true}, false, 0.08, primaryLabel, hairline, 1},
        {{false, false, true}, false, 0, disabledInk, hairline, 1},
        {{false, true, false}, false, 0.08, disabledInk, hairline, 1},
        {{true, false, false}, true, 0, coral, coral, 1.5},
        {{true, false, true}, true, 0.04, coral, coral, 1.5},
        {{false, false, false}, true, 0, disabledInk, coral, 1.5},
    };
    for (const auto& c : cases) {
        const auto look = StudioQuietButton::lookFor(c.state, c.chosen);
        const QString name = stateName(c.state) + (c.chosen ? ", chosen" : "");
        QVERIFY2(look.fill == card, qPrintable(name));
        QVERIFY2(look.tintOpacity == c.tint, qPrintable(name));
        QVERIFY2(look.label == c.label, qPrintable(name));
        QVERIFY2(look.border == c.border, qPrintable(name));
        QVERIFY2(look.borderWidth == c.width, qPrintable(name));
    }
    QVERIFY(!StudioQuietButton::usesCapsule);
}

void StudioButtonsTest::linkLooksByState()
{
    using namespace StudioPalette;
    const struct {
        ButtonState state;
        AdaptiveColour colour;
        bool underlined;
        double opacity;
    } cases[] = {
        {{true, false, false}, coralInk, false, 1},   {{true, false, true}, coralInk, true, 1},
        {{true, true, true}, coralInk, true, 0.7},    {{false, false, true}, disabledInk, false, 1},
        {{false, false, false}, disabledInk, false, 1},
    };
    for (const auto& c : cases) {
        const auto look = StudioLink::lookFor(c.state);
        QVERIFY2(look.colour == c.colour, qPrintable(stateName(c.state)));
        QVERIFY2(look.underlined == c.underlined, qPrintable(stateName(c.state)));
        QVERIFY2(look.opacity == c.opacity, qPrintable(stateName(c.state)));
    }
}

void StudioButtonsTest::buttonsFollowThePointerAndTheirPress()
{
    StudioFilledButton button("Order print");
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Left of the label, inside the rounded shape.
    const QPoint fillPoint(4, button.height() / 2);
    const auto fillNow = [&] { return QColor(button.grab().toImage().pixel(fillPoint)); };
    leave(button);  // wherever the platform put the pointer
    QCOMPARE(fillNow(), StudioPalette::buttonFill.resolved(false));

    enter(button);
    QVERIFY(button.isHovering());
    QCOMPARE(fillNow(), StudioPalette::buttonFillHover.resolved(false));
    button.setDown(true);
    QCOMPARE(button.state().pressed, true);
    QCOMPARE(fillNow(), StudioPalette::buttonFillPressed.resolved(false));
    button.setDown(false);
    button.setEnabled(false);
    QCOMPARE(button.state().enabled, false);
    leave(button);
    QVERIFY(!button.isHovering());

    StudioQuietButton quiet("A3", true);
    quiet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quiet));
    // The chosen border lies inside the edge: coral at the outermost pixel's middle row.
    const QImage image = quiet.grab().toImage();
    QCOMPARE(QColor(image.pixel(0, image.height() / 2)).name(), StudioPalette::coral.resolved(false).name());
    enter(quiet);
    QVERIFY(quiet.isHovering());
    quiet.setChosen(false);
    QVERIFY(!quiet.isChosen());
}

void StudioButtonsTest::buttonsTakeTheStylesSize()
{
    // The boxed buttons' height is the style's at any label; their width too where the label and its
    // padding fit in the style's least width.
    QPushButton plain("Continue");
    StudioFilledButton filled("Continue");
    StudioQuietButton quiet("Continue");
    QCOMPARE(filled.sizeHint().height(), plain.sizeHint().height());
    QCOMPARE(quiet.sizeHint().height(), plain.sizeHint().height());
    QPushButton plainShort("OK");
    StudioFilledButton filledShort("OK");
    StudioQuietButton quietShort("OK");
    QCOMPARE(filledShort.sizeHint(), plainShort.sizeHint());
    QCOMPARE(quietShort.sizeHint(), plainShort.sizeHint());
}

void StudioButtonsTest::theBoxedButtonsKeepRoomBesideTheirLabels()
{
    // A label longer than the style's least width: the fill or the card keeps the padding beside it at
    // both ends, for the text alone and with an icon before it; the height stays the style's.
    for (const bool withIcon : {false, true}) {
        const QString text = QStringLiteral("Add 3 photos to the mosaic");
        QPushButton plain(text);
        StudioFilledButton filled(text);
        StudioQuietButton quiet(text);
        if (withIcon) {
            for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{&plain, &filled, &quiet})
                button->setIcon(SystemImage::icon("arrow.right"));
        }
        const int label = filled.fontMetrics().horizontalAdvance(text) + (withIcon ? filled.iconSize().width() + 4 : 0);
        QVERIFY2(plain.sizeHint().width() < label + 2 * studioButtonPadding, withIcon ? "with an icon" : "text alone");
        for (const QAbstractButton* button : std::initializer_list<const QAbstractButton*>{&filled, &quiet}) {
            QCOMPARE(button->sizeHint().width(), label + 2 * studioButtonPadding);
            QCOMPARE(button->sizeHint().height(), plain.sizeHint().height());
        }
    }
}

void StudioButtonsTest::theIconCanFollowTheText()
{
    // The columns of the label (what differs from the fill in the middle rows), and the label drawn.
    const auto label = [](bool withIcon, bool after, QRect& box, QImage& image) {
        StudioFilledButton button("Next: the occasion");
        if (withIcon)
            button.setIcon(SystemImage::icon("arrow.right"));
        button.setIconAfterText(after);
        QCOMPARE(button.iconAfterText(), after);
        button.resize(240, 36);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        leave(button);
        image = button.grab().toImage();
        const QColor fill = StudioPalette::buttonFill.resolved(false);
        int left = image.width();
        int right = -1;
        for (int y = 8; y < image.height() - 8; ++y) {
            for (int x = 8; x < image.width() - 8; ++x) {
                if (QColor(image.pixel(x, y)) != fill) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY(right > left);
        box = QRect(left, 0, right - left + 1, image.height());
    };
    QRect before;
    QRect after;
    QRect textOnly;
    QImage iconFirst;
    QImage iconLast;
    QImage text;
    label(true, false, before, iconFirst);
    label(true, true, after, iconLast);
    label(false, false, textOnly, text);
    if (QTest::currentTestFailed())
        return;
    // The same label, centred alike (to a pixel of anti-aliasing).
    QCOMPARE(after.width(), before.width());
    QVERIFY(std::abs(after.left() - before.left()) <= 1);
    // The icon is still drawn: the label is wider than its text by about the icon and the gap.
    QVERIFY2(after.width() >= textOnly.width() + 12, qPrintable(QString::number(after.width() - textOnly.width())));
    // The label begins with text where it began with the icon: its first columns differ.
    const int side = 16;
    QVERIFY(iconLast.copy(QRect(after.left(), 0, side, after.height())) !=
            iconFirst.copy(QRect(before.left(), 0, side, before.height())));
}

void StudioButtonsTest::theLinkShowsAPointingHand()
{
    StudioLink link("Terms of sale");
    link.show();
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    for (int i = 0; i < 2; ++i) {
        enter(link);
        enter(link);
        QVERIFY(link.isHovering());
        leave(link);
        leave(link);
        QVERIFY(!link.isHovering());
    }
    // The cursor was never pushed on the application: nothing to restore.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
}

void StudioButtonsTest::theCheckboxIsTintedBlue()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        StudioCheckbox box("Include a frame");
        box.setChecked(true);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        // Near the box's top-left corner, inside its rounding: the tint, not the check.
        const QImage image = box.grab().toImage();
        const QPoint inside = indicator.topLeft() + QPoint(indicator.width() / 4, 3);
        QCOMPARE(QColor(image.pixel(inside)).name(), StudioCheckbox::tint.resolved(dark).name());
    }
}

RIRAZOVAR_QT_TEST(StudioButtonsTest)

}  // namespace rirazovar

#include "studio_buttons_test.moc"
