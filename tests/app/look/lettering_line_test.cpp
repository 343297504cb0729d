#include "app/look/lettering_line.h"

#include <QTest>

#include "app/base/app_folders.h"
#include "engine/project/text_style.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class LetteringLineTest : public QObject {
    Q_OBJECT

private slots:
    void tracksAndShrinksToFit()
    {
        const auto style = TextStyle::named(std::string("light"));
        const LetteringFace engineFace{style->nameFont(13, appResourcesFolder() / "assets"), QFont()};
        const LetteringFace desktopFace{std::nullopt, QFont()};
        for (const LetteringFace* face : {&engineFace, &desktopFace}) {
            double plain = 0;
            double tracked = 0;
            QVERIFY(!letteringOutline(*face, u"HOME", 0, &plain).isEmpty());
            (void)letteringOutline(*face, u"HOME", 3.38, &tracked);
            QVERIFY(plain > 10);
            // Tracking comes after every letter but the last.
            QVERIFY2(qAbs(tracked - plain - 3 * 3.38) < 0.5, qPrintable(QString::number(tracked - plain)));
            double none = -1;
            QVERIFY(letteringOutline(*face, u"", 2, &none).isEmpty());
            QCOMPARE(none, 0.0);
        }

        LetteringLine line;
        line.setFace(engineFace);
        line.setText(QStringLiteral("HOME"));
        const double width = line.naturalWidth();
        QCOMPARE(line.scaleFor(width + 1), 1.0);
        QCOMPARE(line.scaleFor(width * 0.8), 1.0);  // never shrinks by default
        line.setMinimumScale(0.5);
        QVERIFY(qAbs(line.scaleFor(width * 0.8) - 0.8) < 1e-9);
        QCOMPARE(line.scaleFor(width * 0.2), 0.5);
        QVERIFY(line.sizeHint().width() >= width);
    }
};

RIRAZOVAR_QT_TEST(LetteringLineTest)

}  // namespace rirazovar

#include "lettering_line_test.moc"
