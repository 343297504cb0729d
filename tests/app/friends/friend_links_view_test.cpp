#include "app/friends/friend_links_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/base/mail_handoff.h"
#include "app/design/collection_controls.h"
#include "app/friends/friend_link_create_sheet.h"
#include "app/friends/friend_link_row.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/ordering/purchases.h"
#include "engine/core/json_members.h"
#include "tests/app/friends/friend_links_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace {

using namespace std::chrono_literals;
using testing::LinksWorld;
using testing::LoopbackServer;
using testing::ServedLink;
using Answer = LoopbackServer::Answer;

// The card in a window on the studio's paper, as the uploads tab shows it.
class CardWindow {
public:
    CardWindow(LinksWorld& world, FriendLinksModel& model, int width = 620)
    {
        tintWithInk(window_);
        window_.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(20, 20, 20, 20);
        card_ = new FriendLinksView(world.session, model, world.timers.source(), &window_);
        layout->addWidget(card_);
        layout->addStretch(1);
        window_.setFixedWidth(width);
    }

    [[nodiscard]] FriendLinksView& card() const { return *card_; }
    [[nodiscard]] QWidget& window() { return window_; }
    void show()
    {
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
    }

private:
    QWidget window_;
    FriendLinksView* card_ = nullptr;
};

// A link row of the card, by the link's drop id.
FriendLinkRow* rowOf(const FriendLinksView& card, const std::string& dropID)
{
    for (FriendLinkRow* row : card.rows())
        if (row->link().dropID == dropID)
            return row;
    return nullptr;
}

// Until released, the service does not answer a link's listing: a pass stays busy.
class HeldListing {
public:
    HeldListing(LoopbackServer& server, const ServedLink& link)
    {
        server.route("GET", link.listPath(), [released = released_, record = link.record](const LoopbackServer::Request&) {
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (!released->load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(10ms);
            return Answer::json(JSON::object({{"open", true}, {"files", JSON::array()}}));
        });
    }
    ~HeldListing() { release(); }
    void release() { released_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

// The drafts handed to the mail program while the value lives.
class RecordedMail {
public:
    RecordedMail() : saved_(mailHandOff())
    {
        mailHandOff() = [this](const MailDraft& draft) {
            drafts.push_back(draft);
            return true;
        };
    }
    ~RecordedMail() { mailHandOff() = saved_; }

    std::vector<MailDraft> drafts;

private:
    MailHandOff saved_;
};

QString addressOf(const ServedLink& link) { return QString::fromStdString(link.record.shareURL()->text()); }

}  // namespace

class FriendLinksViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        installStudioPalette();
        installInterfaceLanguage("en");
        Appearance::shared().setOverride(false);
    }
    void cleanup() { testing::settle(); }
    void cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }

    void offersTheShareButtonWhileLinksAreFewAndTheServiceIsThere();
    void waitsWhileTheModelIsBusy();
    void keepsTheChosenLifetimeAndTitlesTheLinkForThePoster();
    void opensTheSheetWhenAskedFor();
    void showsTheStatusInItsThreeForms();
    void copiesExactlyTheAddressForTwoSeconds();
    void handsTheAddressToTheMailProgram();
    void showsNoAddressForALinkWithoutAKey();
    void picturesTheCardAndTheSheet();
};

void FriendLinksViewTest::offersTheShareButtonWhileLinksAreFewAndTheServiceIsThere()
{
    for (const int count : {0, 2, 3}) {
        LinksWorld world;
        std::vector<std::unique_ptr<ServedLink>> links;
        for (int n = 0; n < count; ++n)
            links.push_back(world.storedLink(std::chrono::hours(n + 1)));
        FriendLinksModel model(world.session, world.surroundings());
        CardWindow window(world, model);
        window.show();
        QCOMPARE(window.card().rows().size(), std::size_t(count));
        QCOMPARE(window.card().shareButton().isVisible(), count < 3);
        QTRY_VERIFY(!model.busy());
        QVERIFY(window.card().shareButton().isEnabled());
        QVERIFY(window.card().serviceNote().isHidden());
        if (count == 3) {
            // One closed: offered again.
            QVERIFY(testing::finishes(model.close(links.front()->record)));
            QCOMPARE(window.card().rows().size(), std::size_t{2});
            QVERIFY(window.card().shareButton().isVisible());
        }
    }
    // Without the service the button is there, and waits; the card says why.
    for (const char* language : {"en", "de", "fr"}) {
        installInterfaceLanguage(language);
        LinksWorld world;
        Purchases::configuration().apiBase.clear();
        FriendLinksModel model(world.session, world.surroundings());
        CardWindow window(world, model, 640);
        window.show();
        QVERIFY(window.card().shareButton().isVisible());
        QVERIFY(!window.card().shareButton().isEnabled());
        const QString why = ui::localized("This build of Rirazovar has no upload service, so it can’t make upload links.");
        QVERIFY(window.card().serviceNote().isVisible());
        QCOMPARE(window.card().serviceNote().text(), why);
        QCOMPARE(window.card().shareButton().toolTip(), why);
        testing::saveScreenshot(window.window(), QStringLiteral("friend-links-card-no-service-") + language);
    }
    installInterfaceLanguage("en");
}

void FriendLinksViewTest::waitsWhileTheModelIsBusy()
{
    LinksWorld world;
    const auto other = world.storedLink(2h);
    const auto link = world.storedLink(1h);
    HeldListing held(world.shop.server, *link);
    FriendLinksModel model(world.session, world.surroundings());
    CardWindow window(world, model);
    window.show();
    QTRY_VERIFY(model.busy());
    FriendLinkRow* row = rowOf(window.card(), link->record.dropID);
    QVERIFY(row != nullptr);
    QVERIFY(!window.card().shareButton().isEnabled());
    QVERIFY(!row->checkButton().isEnabled());
    QVERIFY(!row->closeButton().isEnabled());
    QVERIFY(row->copyButton().isEnabled());
    QVERIFY(row->shareButton()->isEnabled());

    held.release();
    QTRY_VERIFY(!model.busy());
    QVERIFY(window.card().shareButton().isEnabled());
    QVERIFY(row->checkButton().isEnabled());
    QVERIFY(row->closeButton().isEnabled());
    // "Check now" runs a pass over every link, not only the row's.
    QCOMPARE(other->listings(), std::size_t{1});
    row->checkButton().click();
    QTRY_COMPARE(other->listings(), std::size_t{2});
    QTRY_VERIFY(!model.busy());
}

void FriendLinksViewTest::keepsTheChosenLifetimeAndTitlesTheLinkForThePoster()
{
    LinksWorld world;
    FriendLinksModel model(world.session, world.surroundings());
    CardWindow window(world, model);
    window.show();
    const ServedLink first(world.shop.server, world.projectID(), world.now);
    world.shop.server.answer("POST", "/shop/drops",
                             Answer::json(JSON::object({{"drop_id", first.record.dropID},
                                                        {"owner_token", "token"},
                                                        {"expires_at", "2030-05-08T12:00:00Z"}})));

    window.card().shareButton().click();
    QVERIFY(window.card().creating());
    FriendLinkCreateSheet* sheet = window.card().sheetContent();
    QVERIFY(sheet != nullptr);
    QTRY_VERIFY(window.card().sheet()->isVisible());
    QCOMPARE(sheet->days(), std::int64_t{14});
    QCOMPARE(sheet->lifetime().segment(0).text(), QStringLiteral("3 days"));
    sheet->lifetime().segment(3).click();
    QCOMPARE(window.card().days(), std::int64_t{30});
    QVERIFY(sheet->explanation().text().contains(QStringLiteral("videos for Anna;")));

    // "Make the link" closes the sheet at once; the model makes the link.
    sheet->makeButton().click();
    QVERIFY(!window.card().creating());
    QTRY_COMPARE(model.links().size(), std::size_t{1});
    const auto posts = world.shop.server.requests("/shop/drops");
    QCOMPARE(posts.size(), std::size_t{1});
    QCOMPARE(integerMember(posts.front().json(), "expires_in_days"), std::optional<std::int64_t>(30));
    QCOMPARE(model.links().front().title, std::string("Photos for Anna"));
    QCOMPARE(window.card().rows().size(), std::size_t{1});

    // Opened again with the last choice; Escape cancels, Return makes the link.
    QTRY_VERIFY(!model.busy());
    window.card().shareButton().click();
    QTRY_VERIFY(window.card().sheet() && window.card().sheet()->isVisible());
    QCOMPARE(window.card().sheetContent()->days(), std::int64_t{30});
    QTest::keyClick(window.card().sheet(), Qt::Key_Escape);
    QTRY_VERIFY(!window.card().creating());
    QCOMPARE(world.shop.server.requests("/shop/drops").size(), std::size_t{1});
    QVERIFY(window.card().shareButton().isEnabled());
    window.card().shareButton().click();
    QTRY_VERIFY(window.card().sheet() && window.card().sheet()->isVisible());
    QTest::keyClick(window.card().sheet(), Qt::Key_Return);
    QTRY_VERIFY(!window.card().creating());
    QTRY_COMPARE(world.shop.server.requests("/shop/drops").size(), std::size_t{2});
}

void FriendLinksViewTest::opensTheSheetWhenAskedFor()
{
    LinksWorld world;
    FriendLinksModel model(world.session, world.surroundings());
    // Asked before the card is shown: answered as it appears.
    model.setWantsCreate(true);
    CardWindow window(world, model);
    QVERIFY(!window.card().creating());
    window.show();
    QVERIFY(window.card().creating());
    QVERIFY(!model.wantsCreate());
    window.card().setCreating(false);
    QTRY_VERIFY(!window.card().sheet());

    // Asked while shown.
    model.setWantsCreate(true);
    QVERIFY(window.card().creating());
    QVERIFY(!model.wantsCreate());
    // Set back to false by someone else: nothing happens.
    window.card().setCreating(false);
    model.setWantsCreate(false);
    QVERIFY(!window.card().creating());
}

void FriendLinksViewTest::showsTheStatusInItsThreeForms()
{
    const testing::IcuDefaults icu("en_US", "Europe/Berlin");
    LinksWorld world;
    // Late on May 8 in UTC is May 9 in Berlin.
    ServedLink link(world.shop.server, world.projectID(), world.now - 1h);
    link.record.expiresAt = "2030-05-08T23:30:00Z";
    storeLink(link.record);
    FriendLinksModel model(world.session, world.surroundings());
    QCOMPARE(FriendLinkRow::statusText(link.record, model), QStringLiteral("Open until May 9, 2030 · not checked yet"));

    const struct {
        bool open;
        std::int64_t photos;
        std::int64_t videos;
        QString text;
    } cases[] = {
        {true, 3, 0, "3 photos and 0 videos received · open until May 9, 2030"},
        {true, 1, 1, "1 photo and 1 video received · open until May 9, 2030"},
        {false, 3, 0, "Closed"},
    };
    CardWindow window(world, model);
    for (const auto& c : cases) {
        QTRY_VERIFY(!model.busy());
        link.list(c.open, c.photos, c.videos);
        QVERIFY(testing::finishes(model.fetch()));
        QCOMPARE(rowOf(window.card(), link.record.dropID)->status().text(), c.text);
    }

    FriendLink unreadable = link.record;
    unreadable.expiresAt = "May 9";
    unreadable.dropID = "another";
    QCOMPARE(FriendLinkRow::statusText(unreadable, model), QStringLiteral("Open until  · not checked yet"));
}

void FriendLinksViewTest::copiesExactlyTheAddressForTwoSeconds()
{
    LinksWorld world;
    const auto link = world.storedLink(1h);
    FriendLinksModel model(world.session, world.surroundings());
    CardWindow window(world, model);
    window.show();
    FriendLinkRow& row = *rowOf(window.card(), link->record.dropID);
    QCOMPARE(row.copyButton().text(), QStringLiteral("Copy link"));
    row.copyButton().click();
    QCOMPARE(QGuiApplication::clipboard()->text(), addressOf(*link));
    QCOMPARE(row.copyButton().text(), QStringLiteral("Copied"));
    world.timers.advance(1999ms);
    QCOMPARE(row.copyButton().text(), QStringLiteral("Copied"));
    world.timers.advance(1ms);
    QCOMPARE(row.copyButton().text(), QStringLiteral("Copy link"));

    // Every copy ends two seconds after itself: a later one does not hold off an earlier one's end.
    row.copyButton().click();
    world.timers.advance(1s);
    row.copyButton().click();
    world.timers.advance(1s);
    QCOMPARE(row.copyButton().text(), QStringLiteral("Copy link"));
    world.timers.advance(1s);
    QCOMPARE(row.copyButton().text(), QStringLiteral("Copy link"));
}

void FriendLinksViewTest::handsTheAddressToTheMailProgram()
{
    LinksWorld world;
    const auto link = world.storedLink(1h);
    FriendLinksModel model(world.session, world.surroundings());
    CardWindow window(world, model);
    window.show();
    RecordedMail mail;
    FriendLinkRow& row = *rowOf(window.card(), link->record.dropID);
    QCOMPARE(row.shareButton()->text(), QStringLiteral("Share…"));
    row.shareButton()->click();
    QCOMPARE(mail.drafts.size(), std::size_t{1});
    QVERIFY(mail.drafts.front() == (MailDraft{{}, {}, addressOf(*link), {}}));
    QCOMPARE(row.address()->accessibleName(), addressOf(*link));
}

void FriendLinksViewTest::showsNoAddressForALinkWithoutAKey()
{
    LinksWorld world;
    ServedLink link(world.shop.server, world.projectID(), world.now - 1h);
    link.record.privateKeyRaw.pop_back();
    storeLink(link.record);
    FriendLinksModel model(world.session, world.surroundings());
    CardWindow window(world, model);
    window.show();
    FriendLinkRow& row = *rowOf(window.card(), link.record.dropID);
    QVERIFY(row.qrCode() == nullptr);
    QVERIFY(row.address() == nullptr);
    QVERIFY(row.shareButton() == nullptr);
    QCOMPARE(row.title().text(), QStringLiteral("Photos for Anna"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    row.copyButton().click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(row.copyButton().text(), QStringLiteral("Copy link"));
    // The pass passes it over; closing still works.
    QTRY_VERIFY(!model.busy());
    QCOMPARE(link.listings(), std::size_t{0});
    row.closeButton().click();
    QTRY_VERIFY(model.links().empty());
}

void FriendLinksViewTest::picturesTheCardAndTheSheet()
{
    for (const auto& look : testing::looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        LinksWorld world;
        // Three links: closed, open with what came, and one not listed yet.
        const auto closed = world.storedLink(3h, "Fotos für Oma");
        const auto open = world.storedLink(2h, "Photos for Anna");
        closed->list(false, 12, 0);
        open->list(true, 3, 1);
        FriendLinksModel model(world.session, world.surroundings());
        QTRY_VERIFY(model.status().size() == 2 && !model.busy());
        const ServedLink fresh(world.shop.server, world.projectID(), world.now);
        world.shop.server.answer("POST", "/shop/drops",
                                 Answer::json(JSON::object({{"drop_id", fresh.record.dropID},
                                                            {"owner_token", "token"},
                                                            {"expires_at", "2030-05-22T12:00:00Z"}})));
        // Made while the studio is busy, so that no pass lists it.
        world.session.setJob(StudioSession::Job{true, "Working…", std::nullopt, std::nullopt});
        QVERIFY(testing::finishes(model.create(14, "Photos for Anna and Ben")));
        QTest::qWait(20);
        world.session.setJob(StudioSession::Job{false, "Ready", std::nullopt, std::nullopt});

        // The addresses as friends get them, on the maker's website; the service stays the loopback one.
        const QString service = Purchases::configuration().apiBase;
        Purchases::configuration().apiBase = QStringLiteral("https://api.rirazovar.com/v1/");
        CardWindow window(world, model, 640);
        Purchases::configuration().apiBase = service;
        window.show();
        QCOMPARE(window.card().rows().size(), std::size_t{3});
        QVERIFY(!window.card().shareButton().isVisible());
        const QString suffix = testing::lookName(look);
        testing::saveScreenshot(window.window(), "friend-links-card-" + suffix);

        // The card with one link, and its sheet.
        QVERIFY(testing::finishes(model.close(model.links().front())));
        QVERIFY(testing::finishes(model.close(model.links().front())));
        QTRY_VERIFY(window.card().shareButton().isVisible());
        window.window().adjustSize();
        window.card().setCreating(true);
        QTRY_VERIFY(window.card().sheet()->isVisible());
        testing::saveScreenshot(window.window(), "friend-links-card-one-" + suffix);
        testing::saveScreenshot(*window.card().sheet(), "friend-links-sheet-" + suffix);
        window.card().setCreating(false);
    }
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
}

RIRAZOVAR_QT_TEST(FriendLinksViewTest)

}  // namespace rirazovar

#include "friend_links_view_test.moc"
