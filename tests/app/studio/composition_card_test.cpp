#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <memory>

#include "app/look/studio_buttons.h"
#include "app/session/studio_session.h"
#include "app/studio/composition_card.h"
#include "tests/app/studio/toolbar_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::SessionProject;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;

namespace {

const std::string key = "0123456789abcdef01234567";

// A record with one member changed, or removed when the value is none.
JSON withMember(JSON record, const std::string& name, std::optional<JSON> value)
{
    if (value)
        record.set(name, std::move(*value));
    else
        record.remove(name);
    return record;
}

}  // namespace

class CompositionCardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionProject> project_;
    std::unique_ptr<testing::TemporaryHome> home_;
    // The summary of a composition saved in the project (its preview a copy of the run's).
    JSON saved_;

private slots:
    void initTestCase()
    {
        project_ = std::make_unique<SessionProject>();
        const auto& store = project_->store();
        (void)store.saveComposition(store.currentLayout(), JSON("Summer"), key, std::chrono::system_clock::now());
        saved_ = store.listCompositions()[0].value();
    }
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup() { home_.reset(); }
    void cleanupTestCase() { project_.reset(); }

    void factsLineJoinsWhatTheRecordHolds()
    {
        const testing::IcuDefaults britishEnglish("en_GB", "UTC");
        const JSON full = testing::compositionRecord(key, "Summer");
        const struct {
            const char* name;
            JSON record;
            QString expected;
        } cases[] = {
            {"paper, count and time", full, QString::fromUtf8("A2 · 240 photos · 1 May 2024, 09:30")},
            {"microseconds", withMember(full, "created_at", JSON("2024-05-01T09:30:00.123456+00:00")),
             QString::fromUtf8("A2 · 240 photos · 1 May 2024, 09:30")},
            {"no count", withMember(full, "count", std::nullopt), QString::fromUtf8("A2 · 1 May 2024, 09:30")},
            {"a count with a zero fraction", withMember(full, "count", JSON::number("240.0")),
             QString::fromUtf8("A2 · 240 photos · 1 May 2024, 09:30")},
            {"a count of 2.5", withMember(full, "count", JSON::number("2.5")), QString::fromUtf8("A2 · 1 May 2024, 09:30")},
            {"a count as text", withMember(full, "count", JSON("240")), QString::fromUtf8("A2 · 1 May 2024, 09:30")},
            {"a paper that is no text", withMember(full, "paper", JSON::fromInt(2)),
             QString::fromUtf8("240 photos · 1 May 2024, 09:30")},
            {"a paper id as stored", withMember(full, "paper", JSON("US24x36")),
             QString::fromUtf8("US24x36 · 240 photos · 1 May 2024, 09:30")},
            {"a time with a space", withMember(full, "created_at", JSON("2024-05-01 09:30:00+00:00")),
             QString::fromUtf8("A2 · 240 photos")},
            {"a day without a time", withMember(full, "created_at", JSON("2024-05-01")), QString::fromUtf8("A2 · 240 photos")},
            {"a day that does not exist", withMember(full, "created_at", JSON("2024-02-30T09:30:00+00:00")),
             QString::fromUtf8("A2 · 240 photos")},
            {"a time that is no text", withMember(full, "created_at", JSON::fromInt(1714555800)),
             QString::fromUtf8("A2 · 240 photos")},
            {"nothing", JSON::object(), QString()},
            {"no object", JSON("Summer"), QString()},
        };
        for (const auto& c : cases) {
            const QString line = CompositionCard::factsLine(c.record);
            QVERIFY2(line == c.expected, qPrintable(QString(c.name) + ": " + line));
        }

        // The time of saving in the user's time zone and locale.
        const testing::IcuDefaults newYork("en_US", "America/New_York");
        const QString line = CompositionCard::factsLine(withMember(full, "count", std::nullopt));
        QVERIFY2(line.startsWith(QString::fromUtf8("A2 · May 1, 2024")) && line.contains(QStringLiteral("5:30")),
                 qPrintable(line));
    }

    void savePreviewSuggestsTheNameWithoutSeparators()
    {
        const JSON full = testing::compositionRecord(key, "Summer");
        const struct {
            const char* name;
            std::optional<JSON> value;
            QString expected;
        } cases[] = {
            {"a name with a colon and a slash", JSON("Trip: 2024/25"), QStringLiteral("Trip- 2024-25 preview.jpg")},
            {"no name", std::nullopt, QStringLiteral("Composition preview.jpg")},
            {"a name that is no text", JSON::fromInt(7), QStringLiteral("Composition preview.jpg")},
            {"an empty name", JSON(""), QStringLiteral(" preview.jpg")},
            {"a path", JSON("../../etc/passwd"), QStringLiteral("..-..-etc-passwd preview.jpg")},
        };
        for (const auto& c : cases)
            QVERIFY2(CompositionCard::previewFileName(withMember(full, "name", c.value)) == c.expected, c.name);
    }

    void savePreviewOffersTheFileOrSaysItIsNotReady()
    {
        testing::FakeActions actions;
        StudioSession session(project_->root(), actions.call());
        std::vector<QString> offered;
        session.savePanel = [&offered](const QString& name, auto answer) {
            offered.push_back(name);
            answer(std::nullopt);
        };
        CompositionCard card(session, withMember(saved_, "name", JSON("Trip: 2024/25")), {});
        QTest::mouseClick(&card.savePreviewButton(), Qt::LeftButton);
        QCOMPARE(offered, std::vector<QString>{QStringLiteral("Trip- 2024-25 preview.jpg")});
        QVERIFY(!session.notice());

        // A preview not there, outside the project's folders, or no path at all: the session's notice.
        for (const std::optional<JSON>& preview :
             {std::optional(JSON("/output/compositions/ffffffffffffffffffffffff/preview.jpg")),
              std::optional(JSON("/etc/hostname")), std::optional(JSON("/output/../../../etc/hostname")),
              std::optional<JSON>()}) {
            session.setNotice(std::nullopt);
            CompositionCard missing(session, withMember(saved_, "preview", preview), {});
            missing.savePreview();
            QVERIFY(offered.size() == 1U);
            QCOMPARE(session.notice(), std::optional(Notice{QStringLiteral("That file is not ready yet."), true}));
        }
    }

    void aCardReadsItsPreviewWhenItIsFirstDrawnAndAgainWhenMadeAgain()
    {
        testing::FakeActions actions;
        StudioSession session(project_->root(), actions.call());
        const QImage file(QString::fromStdString(*session.localURL(saved_["preview"].value())));
        QVERIFY(!file.isNull());

        for (int made = 0; made < 2; ++made) {
            QWidget page;
            auto* column = new QVBoxLayout(&page);
            auto* card = new CompositionCard(session, saved_, {}, &page);
            column->addWidget(card);
            // Not drawn yet: nothing read.
            QVERIFY(!card->loadStarted());
            page.resize(240, 320);
            page.show();
            QVERIFY(QTest::qWaitFor([card] { return card->loadFinished(); }));
            QVERIFY(card->image().has_value());
            QCOMPARE(card->image()->size(), file.size());
            // The box keeps the ratio of the A series across the card's width.
            QCOMPARE(card->previewBox().height(), static_cast<int>(std::lround(card->previewBox().width() / 1.414)));
        }

        // A preview that cannot be read leaves the box empty.
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* card = new CompositionCard(session, withMember(saved_, "preview", JSON("/etc/hostname")), {}, &page);
        column->addWidget(card);
        page.show();
        QVERIFY(QTest::qWaitFor([card] { return card->loadFinished(); }));
        QVERIFY(!card->image());
    }

    void aCardShowsItsRecordAndOpensOnlyWhileNoJobRuns()
    {
        testing::FakeActions actions;
        StudioSession session(project_->root(), actions.call());
        int opened = 0;
        // Names are plain text.
        CompositionCard card(session, withMember(saved_, "name", JSON("<b>Summer</b>")), [&opened] { ++opened; });
        QCOMPARE(card.nameLabel().text(), QStringLiteral("<b>Summer</b>"));
        QCOMPARE(card.nameLabel().textFormat(), Qt::PlainText);
        QCOMPARE(card.factsLabel().text(), CompositionCard::factsLine(saved_));
        QCOMPARE(card.openButton().text(), QStringLiteral("Open"));
        QCOMPARE(card.savePreviewButton().text(), QStringLiteral("Save preview"));
        card.openButton().click();
        QCOMPARE(opened, 1);

        session.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")});
        QVERIFY(!card.openButton().isEnabled());
        QVERIFY(card.savePreviewButton().isEnabled());
        session.setJob(Job{});
        QVERIFY(card.openButton().isEnabled());

        // A record without a name shows an empty title.
        CompositionCard nameless(session, withMember(saved_, "name", std::nullopt), {});
        QCOMPARE(nameless.nameLabel().text(), QString());
    }
};

RIRAZOVAR_QT_TEST(CompositionCardTest)

}  // namespace rirazovar

#include "composition_card_test.moc"
