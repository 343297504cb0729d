#include "app/studio/drawer/photo_quality_note.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class PhotoQualityNoteTest : public QObject {
    Q_OBJECT
private slots:
    void saysWhatTheRecordSaysOfTheQuality();
};

void PhotoQualityNoteTest::saysWhatTheRecordSaysOfTheQuality()
{
    const struct {
        const char* record;
        std::optional<QString> note;
    } cases[] = {
        {R"({"judged": true})", std::nullopt},
        {R"({"judged": true, "frontal": false, "smile": false})", std::nullopt},
        {R"({"judged": true, "blur": 0.8})", "Sharp"},
        {R"({"judged": true, "blur": 0.79})", "A little soft"},
        {R"({"judged": true, "blur": 0.5})", "A little soft"},
        {R"({"judged": true, "blur": 0.49})", "Blurred"},
        {R"({"judged": true, "blur": -3})", "Blurred"},
        {R"({"judged": true, "blur": "0.9"})", std::nullopt},
        {R"({"judged": true, "eyes_open": false})", "eyes closed"},
        {R"({"judged": true, "eyes_open": true})", "eyes open"},
        {R"({"judged": true, "eyes_open": 1})", std::nullopt},
        {R"({"judged": true, "frontal": true})", "facing the camera"},
        {R"({"judged": true, "frontal": 1, "smile": "yes"})", std::nullopt},
        {R"({"judged": true, "smile": true})", "smiling"},
        {R"({"judged": true, "aesthetic": 0.6})", "one Photos rates highly"},
        {R"({"judged": true, "aesthetic": 0.59})", std::nullopt},
        {R"({"judged": true, "aesthetic": true})", std::nullopt},
        {R"({"judged": true, "blur": 0.93, "eyes_open": true, "smile": true})", "Sharp · eyes open · smiling"},
        {R"({"aesthetic": 0.9, "smile": true, "frontal": true, "eyes_open": true, "blur": 0.1, "judged": true})",
         "Blurred · eyes open · facing the camera · smiling · one Photos rates highly"},
        // Only the Bool true counts as judged.
        {R"({"judged": 1, "blur": 0.9})", std::nullopt},
        {R"({"judged": "true", "blur": 0.9})", std::nullopt},
        {R"({"judged": false, "blur": 0.9})", std::nullopt},
        {R"({"blur": 0.9})", std::nullopt},
        // The last of repeated keys wins.
        {R"({"judged": false, "judged": true, "blur": 0.1, "blur": 0.9})", "Sharp"},
        {R"([1, 2])", std::nullopt},
    };
    for (const auto& c : cases)
        QCOMPARE(photoQualityNote(JSON::parse(c.record)), c.note);
}

RIRAZOVAR_QT_TEST(PhotoQualityNoteTest)

}  // namespace rirazovar

#include "photo_quality_note_test.moc"
