#include "app/base/shape_noun.h"

#include <QTest>

#include "app/base/interface_language.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class ShapeNounTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { installInterfaceLanguage("en"); }
    void theThreeShapesAreTranslatedAndOthersKeepTheirNoun();
};

void ShapeNounTest::theThreeShapesAreTranslatedAndOthersKeepTheirNoun()
{
    const struct {
        const char* language;
        const char* tree;
        const char* heart;
        const char* star;
    } cases[] = {{"en", "tree", "heart", "star"}, {"de", "Weihnachtsbaum", "Herz", "Stern"}};
    for (const auto& c : cases) {
        installInterfaceLanguage(c.language);
        const auto nounOf = [](const char* id) {
            for (const auto& shape : Shapes::all())
                if (shape.id == id)
                    return localizedNoun(shape);
            return QString();
        };
        QCOMPARE(nounOf("tree"), QString::fromUtf8(c.tree));
        QCOMPARE(nounOf("heart"), QString::fromUtf8(c.heart));
        QCOMPARE(nounOf("star"), QString::fromUtf8(c.star));
        const Shapes::Shape moon{"moon", "\u263E", "moon", 1.0, nullptr};
        QCOMPARE(localizedNoun(moon), QString("moon"));
    }
}

RIRAZOVAR_QT_TEST(ShapeNounTest)

}  // namespace rirazovar

#include "shape_noun_test.moc"
