#include <QTest>
#include <string>
#include <vector>

#include "app/session/studio_session.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// A photo record with an id and the members given.
JSON photo(const std::string& id, JSON::Object members = {})
{
    members.insert(members.begin(), {"id", id});
    return JSON(std::move(members));
}

std::vector<std::string> idsOf(const std::vector<JSON>& photos)
{
    std::vector<std::string> ids;
    for (const JSON& record : photos)
        ids.push_back(record["id"] ? record["id"]->asString().value_or("?") : "(no object)");
    return ids;
}

QString joined(const std::vector<std::string>& ids)
{
    QStringList texts;
    for (const auto& id : ids)
        texts << QString::fromStdString(id);
    return texts.join(' ');
}

}  // namespace

class CandidateOrderTest : public QObject {
    Q_OBJECT
private slots:
    void putsUploadsThenFavouritesThenTheHigherScoreFirst();
    void readsEachMemberStrictly();
    void keepsTheManifestOrderOfEqualPhotos();
};

void CandidateOrderTest::putsUploadsThenFavouritesThenTheHigherScoreFirst()
{
    const struct {
        const char* name;
        JSON a, b;
        bool aFirst, bFirst;
    } cases[] = {
        {"an upload at 0 before a favourite at 0.95",
         photo("a", {{"source_kind", "upload"}, {"score", 0}}),
         photo("b", {{"favorite", true}, {"score", 0.95}}), true, false},
        {"a favourite before a higher score", photo("a", {{"favorite", true}, {"score", 0.1}}),
         photo("b", {{"score", 0.9}}), true, false},
        {"a favourite upload before an upload", photo("a", {{"source_kind", "upload"}, {"favorite", 1}}),
         photo("b", {{"source_kind", "upload"}, {"score", 1}}), true, false},
        {"the higher score", photo("a", {{"score", 0.4}}), photo("b", {{"score", 0.5}}), false, true},
        {"equal", photo("a", {{"score", 0.5}}), photo("b", {{"score", 0.5}}), false, false},
        {"a record that is no object scores 0", JSON("photo"), photo("b", {{"score", -0.1}}), true, false},
        {"a record that is no object is no upload", JSON::array({"upload"}), photo("b", {{"source_kind", "upload"}}),
         false, true},
    };
    for (const auto& c : cases) {
        QVERIFY2(StudioSession::candidateOrder(c.a, c.b) == c.aFirst, c.name);
        QVERIFY2(StudioSession::candidateOrder(c.b, c.a) == c.bFirst, c.name);
    }
}

void CandidateOrderTest::readsEachMemberStrictly()
{
    const struct {
        const char* name;
        std::vector<JSON> photos;  // in manifest order
        std::vector<std::string> expected;
    } cases[] = {
        {"favourites by truthiness",
         {photo("null", {{"favorite", JSON()}, {"score", 0.1}}),
          photo("empty list", {{"favorite", JSON::array()}, {"score", 0.2}}),
          photo("empty text", {{"favorite", ""}, {"score", 0.3}}), photo("zero", {{"favorite", 0}, {"score", 0.4}}),
          photo("false", {{"favorite", false}, {"score", 0.5}}), photo("yes", {{"favorite", "yes"}}),
          photo("one", {{"favorite", 1}}), photo("true", {{"favorite", true}})},
         {"yes", "one", "true", "false", "zero", "empty text", "empty list", "null"}},
        {"only the exact upload",
         {photo("none", {{"score", 0.1}}), photo("number", {{"source_kind", 1}, {"score", 0.2}}),
          photo("library", {{"source_kind", "library"}, {"score", 0.3}}),
          photo("upload ", {{"source_kind", "upload "}, {"score", 0.4}}),
          photo("Upload", {{"source_kind", "Upload"}, {"score", 0.5}}), photo("upload", {{"source_kind", "upload"}})},
         {"upload", "Upload", "upload ", "library", "number", "none"}},
        {"a score only as a number",
         {photo("negative", {{"score", -0.2}}), photo("zero", {{"score", 0}}), photo("text", {{"score", "0.8"}}),
          photo("null", {{"score", JSON()}}), photo("missing"), photo("high", {{"score", 0.9}})},
         {"high", "zero", "text", "null", "missing", "negative"}},
    };
    for (const auto& c : cases) {
        std::vector<JSON> photos = c.photos;
        StudioSession::sortCandidates(photos);
        QVERIFY2(idsOf(photos) == c.expected, qPrintable(QString(c.name) + ": " + joined(idsOf(photos))));
    }
}

void CandidateOrderTest::keepsTheManifestOrderOfEqualPhotos()
{
    std::vector<JSON> photos;
    for (int i = 0; i < 40; ++i) {
        JSON::Object members{{"score", (i % 3) * 0.25}};
        if (i % 5 == 0)
            members.push_back({"favorite", true});
        if (i % 7 == 0)
            members.push_back({"source_kind", "upload"});
        photos.push_back(photo("p" + std::to_string(i), std::move(members)));
    }
    std::vector<JSON> sorted = photos;
    StudioSession::sortCandidates(sorted);
    // Within each group of equals the manifest order stays: indices rise.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const bool before = StudioSession::candidateOrder(sorted[i - 1], sorted[i]);
        const bool equal = !before && !StudioSession::candidateOrder(sorted[i], sorted[i - 1]);
        QVERIFY(before || equal);
        if (equal)
            QVERIFY2(std::stoi(sorted[i - 1]["id"]->asString()->substr(1)) < std::stoi(sorted[i]["id"]->asString()->substr(1)),
                     qPrintable(joined(idsOf(sorted))));
    }
    // The uploads that are favourites, the higher score first.
    QCOMPARE(joined(idsOf(sorted)).left(7), QString("p35 p0 "));
    std::vector<JSON> again = photos;
    StudioSession::sortCandidates(again);
    QVERIFY(idsOf(again) == idsOf(sorted));

    std::vector<JSON> none;
    StudioSession::sortCandidates(none);
    QVERIFY(none.empty());
    std::vector<JSON> one{photo("only", {{"score", "x"}})};
    StudioSession::sortCandidates(one);
    QVERIFY(one.front() == photo("only", {{"score", "x"}}));
}

RIRAZOVAR_QT_TEST(CandidateOrderTest)

}  // namespace rirazovar

#include "candidate_order_test.moc"
