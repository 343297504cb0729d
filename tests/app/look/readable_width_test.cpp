// The measure of explanatory text, the least height of wrapping texts at their width, and the rounded
// corners laid over a square view.
#include "app/look/readable_width.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "app/look/appearance.h"
#include "app/look/corner_cover.h"
#include "app/look/studio_palette.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using testing::near;
using testing::over;

namespace {

const QString paragraph = u"Stripe's page can open in your browser instead; this window moves on by itself when the "
                          "payment arrives either way. The text runs on for a while to wrap more than once."_s;

QLabel* wrapping(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

}  // namespace

class ReadableWidthTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Appearance::shared().setOverride(false); }

    void keepsAParagraphToItsMeasureAtTheLeadingEdge();
    void asksForTheHeightOfTheWidthItHas();
    void roundsTheCornersOfTheViewUnderIt();
};

void ReadableWidthTest::keepsAParagraphToItsMeasureAtTheLeadingEdge()
{
    for (const int width : {800, 300}) {
        QWidget place;
        auto* layout = new QVBoxLayout(&place);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* label = wrapping(paragraph);
        QWidget* frame = readableWidth(label);
        layout->addWidget(frame);
        layout->addStretch(1);
        place.resize(width, 400);
        place.show();
        QVERIFY(QTest::qWaitForWindowExposed(&place));
        QCOMPARE(frame->width(), width);
        QCOMPARE(label->x(), 0);
        QCOMPARE(label->width(), std::min(width, readableWidthLimit));
        // Every line shows: the frame is as tall as the paragraph at its width.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
    }
}

void ReadableWidthTest::asksForTheHeightOfTheWidthItHas()
{
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wrapping(paragraph));
    const QSize least = view.minimumSizeHint();
    // Narrower than its least width, or without wrapping texts: its own least size.
    view.resize(least.width(), 100);
    QCOMPARE(wrappedMinimumSize(view, least), least);
    QWidget plain;
    plain.resize(500, 100);
    QCOMPARE(wrappedMinimumSize(plain, QSize(10, 20)), QSize(10, 20));
    // Wider: the paragraph's height at that width.
    view.resize(500, 100);
    QCOMPARE(wrappedMinimumSize(view, least), QSize(least.width(), view.heightForWidth(500)));
    QVERIFY(view.heightForWidth(500) < view.heightForWidth(least.width()));
}

void ReadableWidthTest::roundsTheCornersOfTheViewUnderIt()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget view;
        view.setAutoFillBackground(true);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, Qt::magenta);
        view.setPalette(palette);
        view.resize(80, 60);
        auto* cover = new CornerCover(10, StudioPalette::paper, StudioPalette::hairline, view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // It follows its view's size, and stays above a child added after it.
        view.resize(120, 90);
        QCOMPARE(cover->geometry(), QRect(0, 0, 120, 90));
        auto* later = new QWidget(&view);
        later->setGeometry(40, 30, 10, 10);
        QCOMPARE(view.children().last(), static_cast<QObject*>(cover));
        QVERIFY(cover->testAttribute(Qt::WA_TransparentForMouseEvents));

        const QImage picture = view.grab().toImage();
        const QColor paper = StudioPalette::paper.resolved(dark);
        QVERIFY(near(picture.pixelColor(0, 0), paper));
        QVERIFY(near(picture.pixelColor(119, 89), paper));
        QVERIFY(near(picture.pixelColor(60, 0), over(StudioPalette::hairline.resolved(dark), Qt::magenta)));
        QVERIFY(near(picture.pixelColor(60, 45), Qt::magenta));
        delete later;
    }
}

RIRAZOVAR_QT_TEST(ReadableWidthTest)

}  // namespace rirazovar

#include "readable_width_test.moc"
