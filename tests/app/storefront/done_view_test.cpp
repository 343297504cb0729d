// The completion screen: its headline, the poster's proportions and the order's sentence as tables, and
// the card on a project: what it shows, the friends' link only while the project has no upload link, and
// what each action does to the session.
#include "app/storefront/done_view.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantList>
#include <cmath>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/design/framed_poster.h"
#include "app/look/appearance.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/storefront/picture_share.h"
#include "app/studio/quiet_link.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

// The friends area's model as the screen reads it: its links, and the wish to make one.
class FakeFriendLinks : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList links READ links NOTIFY linksChanged)
    Q_PROPERTY(bool wantsCreate READ wantsCreate WRITE setWantsCreate NOTIFY wantsCreateChanged)
public:
    using QObject::QObject;

    [[nodiscard]] QVariantList links() const { return links_; }
    void setLinks(QVariantList links)
    {
        links_ = std::move(links);
        emit linksChanged();
    }
    [[nodiscard]] bool wantsCreate() const { return wantsCreate_; }
    void setWantsCreate(bool wants)
    {
        wantsCreate_ = wants;
        emit wantsCreateChanged();
    }

signals:
    void linksChanged();
    void wantsCreateChanged();

private:
    QVariantList links_;
    bool wantsCreate_ = false;
};

namespace {

using testing::Look;
using testing::lookName;
using testing::looks;

// The pictures handed to the desktop while the test runs.
struct RecordedShare : PictureShare {
    std::vector<std::filesystem::path> shared;
    void share(const std::filesystem::path& picture) override { shared.push_back(picture); }
};

// A project's session with friend links of the test's own, and the screen of a completion on it.
struct DoneProject {
    testing::TemporaryHome home;
    testing::SessionProject project;
    std::unique_ptr<StudioSession> session;
    FakeFriendLinks* links = nullptr;
    int newArtworks = 0;
    std::unique_ptr<DoneView> view;

    explicit DoneProject(bool withLinksModel = true)
    {
        StudioSession::registerFriendLinksMaker(withLinksModel ? std::function<QObject*(StudioSession&)>([this](StudioSession&) {
            links = new FakeFriendLinks;
            return links;
        })
                                                               : std::function<QObject*(StudioSession&)>());
        session = std::make_unique<StudioSession>(project.root(), testing::FakeActions().call());
        testing::waitUntilIdle(*session);
    }
    ~DoneProject()
    {
        view.reset();
        session.reset();
        StudioSession::registerFriendLinksMaker({});
        testing::settle();
    }
    DoneView& show(const Completion& completion)
    {
        session->setCompletion(completion);
        session->setStep(JourneyStep::order);
        view = std::make_unique<DoneView>(*session, completion, [this] { ++newArtworks; });
        view->resize(900, 700);
        view->show();
        return *view;
    }
};

const Completion framedOrder{u"A2"_s, u"oak"_s, u"Tue 12 May – Thu 14 May"_s, u"R-1001"_s, u"Keizersgracht 1, Amsterdam"_s};

}  // namespace

class DoneViewTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void headsWithThePackage();
    void takesThePostersProportionsFromTheLayout();
    void saysWhereAndWhenInOneSentence();
    void showsTheOrderOnACard();
    void offersFriendsOnlyWithoutLinks();
    void seeTheOrderAndCollectFromFriendsLeaveTheOrderStep();
    void sharesThePreviewAndStartsAnotherArtwork();
    void sharesNothingOutsideTheProject();
};

void DoneViewTest::headsWithThePackage()
{
    const struct {
        const char* frame;
        const char* headline;
    } cases[] = {
        {"none", "Your printed artwork is on its way"},
        {"oak", "Your framed artwork is on its way"},
        {"black", "Your framed artwork is on its way"},
        {"", "Your framed artwork is on its way"},
        {"None", "Your framed artwork is on its way"},
    };
    for (const auto& c : cases)
        QCOMPARE(DoneView::headline({u"A2"_s, QString::fromUtf8(c.frame), {}, {}, {}}), QString::fromUtf8(c.headline));
}

void DoneViewTest::takesThePostersProportionsFromTheLayout()
{
    const struct {
        const char* layout;
        double aspect;
    } cases[] = {
        {R"({"paper": "A2", "orientation": "portrait"})", 420.0 / 594.0},
        {R"({"paper": "A2"})", 594.0 / 420.0},
        {R"({"paper": "A2", "orientation": "landscape"})", 594.0 / 420.0},
        {R"({"paper": "50x70", "orientation": "portrait"})", 50.0 / 70.0},
        {R"({"orientation": "portrait"})", 420.0 / 594.0},
        {R"({"paper": 3, "orientation": "portrait"})", 420.0 / 594.0},
        {R"({"paper": "B9", "orientation": "portrait"})", 99.0 / 70.0},
    };
    for (const auto& c : cases)
        QVERIFY2(std::abs(DoneView::posterAspect(JSON::parse(c.layout)) - c.aspect) < 1e-3, c.layout);
}

void DoneViewTest::saysWhereAndWhenInOneSentence()
{
    const std::optional<QString> none;
    const struct {
        std::optional<QString> delivery;
        std::optional<QString> address;
        std::optional<QString> order;
        const char* sentence;
    } cases[] = {
        {u"Tue 12 May – Thu 14 May"_s, u"Keizersgracht 1"_s, u"R-1001"_s, "Arrives Tue 12 May – Thu 14 May at Keizersgracht 1 · order R-1001."},
        {u"Tue 12 May – Thu 14 May"_s, none, none, "Arrives Tue 12 May – Thu 14 May."},
        {none, u"Keizersgracht 1"_s, none, "at Keizersgracht 1."},
        {none, none, u"R-1001"_s, "It is being printed and delivered to your door · order R-1001."},
        {none, none, none, "It is being printed and delivered to your door."},
        // Presence decides, not emptiness.
        {u""_s, none, none, "Arrives ."},
    };
    for (const auto& c : cases)
        QCOMPARE(DoneView::orderSummary(c.delivery, c.address, c.order), QString::fromUtf8(c.sentence));
}

void DoneViewTest::showsTheOrderOnACard()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        DoneProject done;
        DoneView& view = done.show(framedOrder);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.title().text().front().text, ui::localized("Your framed artwork is on its way"));
        // The headline in the navy of the other headlines, not in the near-black of the body text.
        const QImage headline = view.title().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto pixelsOf = [&headline](const QColor& colour) {
            int count = 0;
            for (int y = 0; y < headline.height(); ++y)
                for (int x = 0; x < headline.width(); ++x)
                    count += headline.pixel(x, y) == colour.rgb() ? 1 : 0;
            return count;
        };
        QVERIFY(pixelsOf(StudioPalette::headlineInk.resolved(look.dark)) > 100);
        if (!look.dark)
            QCOMPARE(pixelsOf(StudioPalette::ink.resolved(false)), 0);
        QCOMPARE(view.summary().text(), DoneView::orderSummary(framedOrder.delivery, framedOrder.address, framedOrder.order));
        // The poster of the layout, in the order's frame, on its wall.
        const FramedPoster::Fields poster = view.poster().fields();
        QCOMPARE(poster.preview, done.session->localURL(done.session->layout()["preview"].value_or(JSON())));
        QVERIFY(poster.preview.has_value());
        QCOMPARE(poster.frame, u"oak"_s);
        QVERIFY(poster.wall);
        QCOMPARE(poster.aspect, DoneView::posterAspect(done.session->layout()));
        QCOMPARE(view.poster().height(), DoneView::posterHeight);
        QVERIFY(view.seeOrderButton().isVisible());
        QVERIFY(view.shareLink().isVisible());
        QVERIFY(view.friendsLink().isVisible());
        QVERIFY(view.newArtworkLink().isVisible());
        // "Make another artwork" at the right end of its row.
        QVERIFY(view.newArtworkLink().geometry().right() > view.friendsLink().geometry().right());
        QTest::qWait(100);
        testing::saveScreenshot(view, u"done-view-framed-%1"_s.arg(lookName(look)));
    }
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
    DoneProject done(false);
    DoneView& view = done.show({u"A2"_s, u"none"_s, std::nullopt, std::nullopt, std::nullopt});
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.summary().text(), u"It is being printed and delivered to your door."_s);
    QTest::qWait(100);
    testing::saveScreenshot(view, u"done-view-printed"_s);
}

void DoneViewTest::offersFriendsOnlyWithoutLinks()
{
    // No model counts as no links.
    {
        DoneProject done(false);
        DoneView& view = done.show(framedOrder);
        QVERIFY(view.friendsLink().isVisible());
    }
    DoneProject done;
    DoneView& view = done.show(framedOrder);
    QVERIFY(done.links != nullptr);
    QVERIFY(view.friendsLink().isVisible());
    done.links->setLinks({u"https://drop.example/l/1"_s});
    QVERIFY(!view.friendsLink().isVisible());
    QVERIFY(view.newArtworkLink().isVisible());
    // "Make another artwork" stays at the right end of its row.
    QTest::qWait(50);
    QVERIFY(view.newArtworkLink().geometry().right() > view.newArtworkLink().parentWidget()->width() / 2);
    done.links->setLinks({});
    QVERIFY(view.friendsLink().isVisible());
}

void DoneViewTest::seeTheOrderAndCollectFromFriendsLeaveTheOrderStep()
{
    DoneProject done;
    DoneView& view = done.show(framedOrder);
    StudioSession& session = *done.session;
    QTest::mouseClick(&view.seeOrderButton(), Qt::LeftButton);
    QCOMPARE(session.requestedTab(), std::optional<QString>(u"mosaic"_s));
    QCOMPARE(session.step(), JourneyStep::mosaic);
    QVERIFY(!done.links->wantsCreate());
    // The completion stays: the order step shows it again.
    QCOMPARE(session.completion(), std::optional<Completion>(framedOrder));

    session.setRequestedTab(std::nullopt);
    session.setStep(JourneyStep::order);
    QTest::mouseClick(&view.friendsLink(), Qt::LeftButton);
    QVERIFY(done.links->wantsCreate());
    QCOMPARE(session.requestedTab(), std::optional<QString>(u"uploads"_s));
    QCOMPARE(session.step(), JourneyStep::mosaic);
    QCOMPARE(session.completion(), std::optional<Completion>(framedOrder));
    QCOMPARE(done.newArtworks, 0);
}

void DoneViewTest::sharesThePreviewAndStartsAnotherArtwork()
{
    const auto saved = PictureShare::shared();
    const auto recorded = std::make_shared<RecordedShare>();
    PictureShare::shared() = recorded;
    {
        DoneProject done;
        DoneView& view = done.show(framedOrder);
        QTest::mouseClick(&view.shareLink(), Qt::LeftButton);
        QCOMPARE(recorded->shared, std::vector<std::filesystem::path>{*view.poster().fields().preview});
        QTest::mouseClick(&view.newArtworkLink(), Qt::LeftButton);
        QCOMPARE(done.newArtworks, 1);
        QCOMPARE(done.session->step(), JourneyStep::order);
        QCOMPARE(done.session->requestedTab(), std::nullopt);
    }
    PictureShare::shared() = saved;
}

void DoneViewTest::sharesNothingOutsideTheProject()
{
    for (const char* preview : {"/tmp/poster.png", "/output/../../poster.png", "output/r0/preview.png"}) {
        DoneProject done;
        done.project.setCurrentMember("preview", preview);
        done.session->reload();
        DoneView& view = done.show(framedOrder);
        QVERIFY2(!view.shareLink().isVisible(), preview);
        QCOMPARE(view.poster().fields().preview, std::nullopt);
        QVERIFY(view.seeOrderButton().isVisible());
    }
    // A preview that comes later brings the link.
    DoneProject done;
    done.project.setCurrentMember("preview", 7);
    done.session->reload();
    DoneView& view = done.show(framedOrder);
    QVERIFY(!view.shareLink().isVisible());
    done.project.setCurrentMember("preview", "/output/r0/preview.png");
    done.session->reload();
    QVERIFY(view.shareLink().isVisible());
}

RIRAZOVAR_QT_TEST(DoneViewTest)

}  // namespace rirazovar

#include "done_view_test.moc"
