#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/more_options.h"
#include "app/studio/sidebar/printing_section.h"
#include "app/studio/sidebar/sidebar_glyph.h"
#include "app/studio/sidebar/sidebar_header.h"
#include "app/studio/sidebar/size_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "engine/core/subject.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::SidebarProject;

namespace {

// Replaces members of the manifest (a null value removes one) and reads the project again.
void setManifest(SidebarProject& project, std::initializer_list<std::pair<std::string, JSON>> members)
{
    JSON manifest = project.project.store().rawManifest();
    for (const auto& [key, value] : members) {
        if (value.isNull())
            manifest.remove(key);
        else
            manifest.set(key, value);
    }
    manifest.writePythonFile(project.project.store().data() / "manifest.json");
    project.session->reload();
}

JSON favourite(const std::string& id, JSON value = true) { return JSON::object({{"id", id}, {"favorite", std::move(value)}}); }

JSON photos(std::int64_t favourites, std::int64_t others)
{
    JSON::Array list;
    for (std::int64_t i = 0; i < favourites + others; ++i)
        list.push_back(favourite("photo-" + std::to_string(i), i < favourites));
    return JSON(std::move(list));
}

void showTall(QWidget& widget, int height = 900)
{
    widget.resize(300, height);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

}  // namespace

class MoreOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        installStudioPalette();
        installInterfaceLanguage("en");
    }
    void cleanup()
    {
        StudioViews::shared() = StudioViews{};
        installInterfaceLanguage("en");
    }

    void titlesTheHeaderByNameAndOccasion();
    void countsTheFavouritesInPhotos();
    void tellsHowManyFavouritesTheMosaicShows();
    void readsTheFavouritesAgainFromPhotos();
    void opensAndClosesTheGroupFromItsRow();
};

void MoreOptionsTest::titlesTheHeaderByNameAndOccasion()
{
    std::vector<QString> titles;
    StudioViews::shared().projectSwitcher = [&titles](StudioSession&, const QString& title) {
        titles.push_back(title);
        auto* view = new QLabel(title);
        view->setObjectName("switcher");
        return view;
    };
    const struct {
        const char* name;
        JSON displayName;  // null: none
        JSON layoutOccasion;
        std::string settingsOccasion;
        QString title;  // "{folder}" for the project folder's name
    } cases[] = {
        {"no name", JSON(), "80", "80", "{folder}"},
        {"an empty name", "", "80", "80", "{folder}"},
        {"a name that is no text", 7, "80", "80", "{folder}"},
        {"a name and the occasion 80", "Anna", "80", "80", "Anna · 80"},
        {"a name without an occasion", "Anna", "", "", "Anna"},
        {"a name and a heart", "Anna", "\u2665", "\u2665", "Anna · heart"},
        {"a word", "Anna", "LOVE", "LOVE", "Anna · LOVE"},
        // The layout's occasion goes before the settings'.
        {"the layout's occasion", "Anna", "40", "80", "Anna · 40"},
        {"the settings' occasion without the layout's", "Anna", JSON(), "30", "Anna · 30"},
    };
    for (const auto& c : cases) {
        titles.clear();
        SidebarProject project;
        JSON settings = JSON::object({{"occasion", c.settingsOccasion}, {"typography", "studio"}});
        if (!c.displayName.isNull())
            settings.set("display_name", c.displayName);
        project.project.writeSettings(settings);
        project.setLayout({{"occasion", c.layoutOccasion}});
        const QString folder = QString::fromStdString(project.project.root().filename().string());
        const QString title = QString(c.title).replace("{folder}", folder);
        QCOMPARE(StudioSidebar::headerTitle(*project.session), title);
        SidebarHeader header(*project.session);
        QCOMPARE(header.title(), title);
        QCOMPARE(titles, std::vector<QString>{title});
        QCOMPARE(header.switcher().objectName(), QString("switcher"));
    }

    // A new name makes the switcher again with the new title; another change does not.
    titles.clear();
    SidebarProject project;
    StudioSidebar sidebar(*project.session);
    QCOMPARE(titles, std::vector<QString>{"Anna · 40"});
    project.setLayout({{"count", 7}});
    QCOMPARE(titles.size(), 1U);
    project.project.writeSettings(JSON::object({{"display_name", "Bea"}, {"occasion", "40"}, {"typography", "studio"}}));
    project.session->reload();
    QCOMPARE(titles, (std::vector<QString>{"Anna · 40", "Bea · 40"}));
    QCOMPARE(sidebar.header().findChildren<QLabel*>("switcher").size(), 1);
    QCOMPARE(sidebar.header().title(), QString("Bea · 40"));
    // The header opens the column, 16 points above the design ideas card.
    showTall(sidebar);
    QCOMPARE(sidebar.header().y(), StudioSidebar::topInset);

    // Without its maker the header shows the title alone.
    StudioViews::shared() = StudioViews{};
    SidebarHeader plain(*project.session);
    auto* title = qobject_cast<QLabel*>(&plain.switcher());
    QVERIFY(title != nullptr);
    QCOMPARE(title->text(), QString("Bea · 40"));
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->property("title").toString(), QString("Bea · 40"));
    QCOMPARE(title->accessibleName(), QString("Bea · 40"));
}

void MoreOptionsTest::countsTheFavouritesInPhotos()
{
    const struct {
        const char* name;
        JSON catalogCount;  // null: none
        JSON photos;        // null: none
        std::int64_t count;
    } cases[] = {
        {"three marked, one of them with 0", JSON(),
         JSON(JSON::Array{favourite("a"), favourite("b"), favourite("c", 0), favourite("d", false)}), 2},
        {"marks of every kind", JSON(),
         JSON(JSON::Array{favourite("a", 1), favourite("b", "yes"), favourite("c", ""), favourite("d", JSON()),
                          JSON::object({{"id", "e"}})}),
         2},
        {"the Photos library's count", 12, photos(3, 2), 12},
        {"a count of 0", 0, photos(3, 2), 0},
        {"a count written as 12.0", JSON::number("12.0"), photos(3, 2), 12},
        {"a count that is no whole number", 12.5, photos(3, 2), 3},
        {"a count as text", "12", photos(3, 2), 3},
        {"no photos", JSON(), JSON(), 0},
        {"photos that are no list", JSON(), "many", 0},
    };
    for (const auto& c : cases) {
        JSON manifest = JSON::object();
        if (!c.catalogCount.isNull())
            manifest.set("favorite_catalog_count", c.catalogCount);
        if (!c.photos.isNull())
            manifest.set("photos", c.photos);
        QVERIFY2(StudioSidebar::favoritesCount(manifest) == c.count, c.name);
    }
}

void MoreOptionsTest::tellsHowManyFavouritesTheMosaicShows()
{
    const JSON album = Subject(Subject::Album{"album-1", "Summer"}).json();
    const JSON event = Subject(Subject::Event{"trip-1", "trip", "Rome", std::nullopt, std::nullopt}).json();
    const JSON search = Subject(Subject::Search{"beach", "Beach", {"photo-0"}}).json();
    const JSON person = Subject(Subject::Person{"person-1"}).json();
    const JSON people = Subject(Subject::People{{"person-1", "person-2"}, false}).json();
    const QString none = "No Favorites in Photos yet. Mark some with ♥ in Photos and they go in first.";
    const struct {
        const char* name;
        JSON subject;  // null: none
        JSON catalogCount;
        std::int64_t favouritesInTiles;
        std::int64_t count;
        const char* language;
        QString line;
    } cases[] = {
        {"an album", album, 12, 5, 480, "en", "5 of the 480 photos are Favorites in Photos; 12 Favorites in the album in all."},
        {"an event", event, 12, 5, 480, "en", "5 of the 480 photos are Favorites in Photos; 12 Favorites in the album in all."},
        {"a search", search, 12, 5, 480, "en", "5 of the 480 photos are Favorites in Photos; 12 Favorites in the album in all."},
        {"a person", person, 12, 5, 480, "en", "5 of the 480 photos are Favorites in Photos; 12 Favorites of Anna in all."},
        {"people", people, 12, 5, 480, "en", "5 of the 480 photos are Favorites in Photos; 12 Favorites of Anna in all."},
        {"no subject", JSON(), 12, 5, 480, "en", "5 of the 480 photos are Favorites in Photos; 12 Favorites of Anna in all."},
        {"one of each", person, 1, 1, 480, "en", "1 of the 480 photos is a Favorite in Photos; 1 Favorite of Anna in all."},
        {"none in the mosaic", album, 12, 0, 1200, "en", "0 of the 1,200 photos are Favorites in Photos; 12 Favorites in the album in all."},
        // No favourites in Photos: only that, even with favourites in the mosaic.
        {"no favourites", album, 0, 3, 480, "en", none},
        {"German, an album", album, 12, 5, 480, "de", "5 der 480 Fotos sind Favoriten in Fotos; insgesamt 12 Favoriten im Album."},
        {"German, one", person, 1, 1, 480, "de", "1 der 480 Fotos ist ein Favorit in Fotos; insgesamt 1 Favorit von Anna."},
    };
    for (const auto& c : cases) {
        installInterfaceLanguage(c.language);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.language)));
        SidebarProject project;
        setManifest(project, {{"subject", c.subject}, {"person_uuid", JSON()}, {"favorite_catalog_count", c.catalogCount},
                              {"photos", photos(c.favouritesInTiles, 2)}});
        std::vector<std::string> tiles;
        for (std::int64_t i = 0; i < c.favouritesInTiles + 2; ++i)
            tiles.push_back("photo-" + std::to_string(i));
        project.project.setTiles(tiles);
        project.setLayout({{"count", c.count}});
        QCOMPARE(project.session->favoritesInMosaic(), c.favouritesInTiles);
        QCOMPARE(StudioSidebar::favoritesLine(*project.session), c.line);
        FavoritesBlock block(*project.session);
        QCOMPARE(block.line().text(), c.line);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installInterfaceLanguage("en");

    // The line follows the manifest after the favourites are read again.
    SidebarProject project;
    FavoritesBlock block(*project.session);
    QCOMPARE(block.label().text(), QString("Favorites"));
    setManifest(project, {{"favorite_catalog_count", 0}});
    QCOMPARE(block.line().text(), none);
}

void MoreOptionsTest::readsTheFavouritesAgainFromPhotos()
{
    SidebarProject project({.setup = {}, .held = true});
    FavoritesBlock block(*project.session);
    showTall(block, block.sizeHint().height());
    QPushButton& update = block.updateButton();
    QCOMPARE(update.text(), QString("Update Favorites from Photos"));
    QVERIFY(update.toolTip().contains("Marked more photos with ♥ in Photos? They go in first."));
    QVERIFY(update.isEnabled());
    QTest::mouseClick(&update, Qt::LeftButton);
    QVERIFY(project.session->job().busy);
    QVERIFY(!update.isEnabled());
    project.engine.release();
    QVERIFY(testing::waitUntilIdle(*project.session));
    QCOMPARE(project.lastCall(), std::string("favorites {}"));
    QVERIFY(update.isEnabled());
}

void MoreOptionsTest::opensAndClosesTheGroupFromItsRow()
{
    const testing::TestCatalogue catalogue(testing::TestCatalogue::bothSystems);
    SidebarProject project;
    StudioSidebar sidebar(*project.session);
    showTall(sidebar, 700);
    MoreOptions& more = sidebar.moreOptions();
    MoreOptionsRow& row = more.row();

    // Closed: the subtitle, the chevron pointing right, "Expand"; no group.
    QCOMPARE(row.title().text(), QString("More options"));
    QVERIFY(row.subtitle().isVisibleTo(&sidebar));
    QCOMPARE(row.subtitle().text(), QString("Centimetre or US sizes, Favorites"));
    QCOMPARE(row.chevron().angle(), 0.0);
    QCOMPARE(row.accessibleDescription(), QString("Expand"));
    QVERIFY(!more.group().isVisibleTo(&sidebar));
    // 4 points further down than the gap between sections.
    QCOMPARE(more.y() + row.y() - (sidebar.printingSection().geometry().bottom() + 1), StudioSidebar::moreOptionsGap);

    // A press opens it, stores it, and turns the chevron down over 0.15 s.
    QTest::mouseClick(&row, Qt::LeftButton);
    QVERIFY(sidebar.moreOpen());
    QCOMPARE(studioPref(StudioSidebar::moreOptionsPref), std::optional<QString>("1"));
    QCOMPARE(more.animation().duration(), 150);
    QCOMPARE(more.animation().easingCurve().type(), QEasingCurve::InOutQuad);
    QVERIFY(more.group().isVisibleTo(&sidebar));
    QVERIFY(!row.subtitle().isVisibleTo(&sidebar));
    QCOMPARE(row.accessibleDescription(), QString("Collapse"));
    QTRY_COMPARE(more.animation().state(), QAbstractAnimation::Stopped);
    QCOMPARE(row.chevron().angle(), 90.0);
    QVERIFY(more.paperSize() != nullptr && more.paperSize()->isVisibleTo(&sidebar));
    QVERIFY(more.favorites().isVisibleTo(&sidebar));
    QVERIFY(more.paperSize()->y() < more.favorites().y());
    QCOMPARE(more.group().layout()->contentsMargins().left(), MoreOptions::groupIndent);

    // Another press closes it: the group fades out, then goes.
    QTest::mouseClick(&row, Qt::LeftButton);
    QVERIFY(!sidebar.moreOpen());
    QCOMPARE(studioPref(StudioSidebar::moreOptionsPref), std::optional<QString>("0"));
    QVERIFY(row.subtitle().isVisibleTo(&sidebar));
    QCOMPARE(row.accessibleDescription(), QString("Expand"));
    QTRY_VERIFY(!more.group().isVisibleTo(&sidebar));
    QCOMPARE(row.chevron().angle(), 0.0);

    // A sidebar made with the group open shows it at once.
    setStudioPref(StudioSidebar::moreOptionsPref, "1");
    StudioSidebar open(*project.session);
    QVERIFY(open.moreOptions().isOpen());
    QVERIFY(open.moreOptions().group().isVisibleTo(&open));
    QCOMPARE(open.moreOptions().row().chevron().angle(), 90.0);
    QCOMPARE(open.moreOptions().animation().state(), QAbstractAnimation::Stopped);
}

RIRAZOVAR_QT_TEST(MoreOptionsTest)

}  // namespace rirazovar

#include "more_options_test.moc"
