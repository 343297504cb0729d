#include <QTest>

#include "app/design/design_caption.h"
#include "app/session/design_choice.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

PosterDesign design(const std::string& orientation, const std::string& ground, const std::string& style,
                    bool shapeBehind = true)
{
    return {orientation, ground == "sand" ? "ivory" : ground, std::nullopt, style, shapeBehind, ground};
}

}  // namespace

class DesignChoiceCaptionTest : public QObject {
    Q_OBJECT

private slots:
    void namesTheOrientationOnlyWhenTheDesignsMixThem();
};

void DesignChoiceCaptionTest::namesTheOrientationOnlyWhenTheDesignsMixThem()
{
    struct Case {
        const char* name;
        DesignChoice::Designs designs;
        std::vector<QString> captions;
    };
    const std::vector<Case> cases{
        {"all portrait",
         {design("portrait", "ivory", "classic"), design("portrait", "midnight", "modern", false)},
         {"Warm ivory · Classic", "Midnight · Modern · without the shape"}},
        {"all landscape",
         {design("landscape", "white", "quiet"), design("landscape", "photos", "editorial")},
         {"Gallery white · Quiet", "From your photos · Editorial"}},
        {"one landscape among portraits",
         {design("portrait", "ivory", "classic"), design("landscape", "sand", "festive", false),
          design("portrait", "soft-pink", "light")},
         {"Portrait · Warm ivory · Classic", "Landscape · Sand · Festive · without the shape",
          "Portrait · Soft pink · Light"}},
        {"\"Portrait\" and an empty orientation count as landscape",
         {design("portrait", "ivory", "classic"), design("Portrait", "butter", "classic"),
          design("", "#123456", "retro style")},
         {"Portrait · Warm ivory · Classic", "Landscape · Butter · Classic", "Landscape · Own colour · Retro Style"}},
        {"\"Portrait\" alone mixes with nothing", {design("Portrait", "sea-blue", "modern")}, {"Sea blue · Modern"}},
    };
    for (const Case& each : cases) {
        const auto choice = DesignChoice::make();
        choice->setDesigns(each.designs);
        for (std::size_t at = 0; at < each.captions.size(); ++at) {
            const QString caption = choice->caption(static_cast<std::int64_t>(at));
            QVERIFY2(caption == each.captions[at],
                     qPrintable(QStringLiteral("%1, design %2: %3").arg(each.name).arg(at).arg(caption)));
        }
    }
    // The maker's captions: without the orientation word.
    QCOMPARE(DesignCaption::caption(design("landscape", "white", "classic", false), false),
             QStringLiteral("Gallery white · Classic · without the shape"));
}

RIRAZOVAR_QT_TEST(DesignChoiceCaptionTest)

}  // namespace rirazovar

#include "design_choice_caption_test.moc"
