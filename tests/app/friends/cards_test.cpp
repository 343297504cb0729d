#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "app/friends/byte_count_text.h"
#include "app/friends/photo_card.h"
#include "app/friends/video_card.h"
#include "app/look/studio_palette.h"
#include "tests/app/friends/friends_fixture.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace fs = std::filesystem;
using Badge = PhotoCard::Badge;
using Notice = StudioSession::Notice;
using testing::UploadsProject;

class CardsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        installInterfaceLanguage("en");
        testing::settle();
    }

    void readsACardAsItsCaptionBadgeAndDimming();
    void describesAVideoInTwoLines();
    void countsBytesInTheLargestUnitReached();
    void ringsTheSelectedCardWithoutResizingIt();
    void downloadsTheOriginalOrSaysItIsNotReady();
    void screenshots();
};

void CardsTest::readsACardAsItsCaptionBadgeAndDimming()
{
    testing::TemporaryHome home;
    UploadsProject project;
    const struct {
        QString caption;
        std::optional<Badge> badge;
        bool dimmed;
        QString read;
    } cases[] = {
        {"IMG_1.jpg", std::nullopt, false, "IMG_1.jpg"},
        {"", std::nullopt, false, ""},
        {"IMG_1.jpg", Badge::fromFriends, true, "IMG_1.jpg, from friends, not in mosaic"},
        {"IMG_1.jpg", Badge::notInMosaic, false, "IMG_1.jpg, not in mosaic"},
        {"", Badge::fromFriends, false, "from friends"},
        {"", std::nullopt, true, "not in mosaic"},
    };
    for (const auto& c : cases) {
        const PhotoCard card(project.session(), "u1", false, c.badge, c.dimmed, c.caption, {});
        QCOMPARE(card.accessibilityLabel(), c.read);
    }
    QCOMPARE(PhotoCard::label(Badge::notInMosaic), QStringLiteral("Not in mosaic"));
    QCOMPARE(PhotoCard::label(Badge::fromFriends), QStringLiteral("From friends"));

    installInterfaceLanguage("de");
    const PhotoCard card(project.session(), "u1", false, Badge::fromFriends, true, "IMG_1.jpg", {});
    QCOMPARE(card.accessibilityLabel(), QStringLiteral("IMG_1.jpg, von freunden, nicht im Mosaik"));
}

void CardsTest::describesAVideoInTwoLines()
{
    const JSON huge = JSON::number("1e400");
    const struct {
        JSON record;
        const char* caption;
    } cases[] = {
        {JSON::object({{"duration_seconds", 75}, {"width", 640}, {"height", 480}, {"bytes", 2621440}}),
         "1:15 · 640 × 480\n2.5 MB · original file"},
        {JSON::object({{"duration_seconds", 59.5}, {"width", 1920}, {"height", 1080}, {"bytes", 1536}}),
         "1:00 · 1920 × 1080\n2 KB · original file"},
        {JSON::object({{"duration_seconds", 0.4}, {"width", 1080}, {"height", 1920}, {"bytes", 1023}}),
         "0:00 · 1080 × 1920\n1,023 bytes · original file"},
        {JSON::object({{"duration_seconds", 3725}, {"width", 640}, {"height", 480}, {"bytes", 1}}),
         "62:05 · 640 × 480\n1 byte · original file"},
        {JSON::object({{"width", 640}, {"height", 480}, {"bytes", 1073741824}}),
         "Duration unknown · 640 × 480\n1 GB · original file"},
        {JSON::object({{"duration_seconds", 12}}), "0:12 · 0 × 0\nZero KB · original file"},
        // Members of another kind count as absent; a size's fraction is dropped.
        {JSON::object({{"duration_seconds", "75"}, {"width", "640"}, {"height", JSON()}, {"bytes", 2048.9}}),
         "Duration unknown · 0 × 0\n2 KB · original file"},
        // Numbers no count can hold read as absent, never as a failure.
        {JSON::object({{"duration_seconds", huge}, {"bytes", huge}}), "Duration unknown · 0 × 0\nZero KB · original file"},
        {JSON::object({{"duration_seconds", 1e19}, {"bytes", -1e19}}), "Duration unknown · 0 × 0\nZero KB · original file"},
    };
    for (const auto& c : cases)
        QCOMPARE(VideoCard::caption(c.record), QString::fromUtf8(c.caption));

    installInterfaceLanguage("de");
    QCOMPARE(VideoCard::caption(cases[0].record), QStringLiteral("1:15 · 640 × 480\n2,5\u00A0MB · Originaldatei"));
    QCOMPARE(VideoCard::caption(cases[5].record), QStringLiteral("0:12 · 0 × 0\nNull KB · Originaldatei"));
}

void CardsTest::countsBytesInTheLargestUnitReached()
{
    using Style = ByteCountStyle;
    const struct {
        std::int64_t bytes;
        Style style;
        const char* english;
        const char* german;
    } cases[] = {
        {0, Style::memory, "Zero KB", "Null KB"},
        {1, Style::memory, "1 byte", "1\u00A0Byte"},
        {1000, Style::memory, "1,000 bytes", "1.000\u00A0Byte"},
        {1024, Style::memory, "1 KB", "1\u00A0KB"},
        {1536, Style::memory, "2 KB", "2\u00A0KB"},
        {1572864, Style::memory, "1.5 MB", "1,5\u00A0MB"},
        // 1,023.999 KB rounds to the next unit.
        {1048575, Style::memory, "1 MB", "1\u00A0MB"},
        {2415919104, Style::memory, "2.25 GB", "2,25\u00A0GB"},
        {1000, Style::file, "1 KB", "1\u00A0KB"},
        {2500000, Style::file, "2.5 MB", "2,5\u00A0MB"},
        {std::numeric_limits<std::int64_t>::max(), Style::memory, "8 EB", "8\u00A0EB"},
        {-2048, Style::memory, "-2 KB", "-2\u00A0KB"},
    };
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        for (const auto& c : cases)
            QCOMPARE(byteCountText(c.bytes, c.style),
                     QString::fromUtf8(QString(language) == "en" ? c.english : c.german));
    }
}

void CardsTest::ringsTheSelectedCardWithoutResizingIt()
{
    testing::TemporaryHome home;
    UploadsProject project;
    project.setUploads({testing::upload("u1", "staged")});
    const double width = 160;
    const QRectF bounds(0, 0, width, PhotoCard::height(width));
    const auto picture = [&](bool selected) {
        const PhotoCard card(project.session(), "u1", selected, std::nullopt, false, "u1.jpg", {});
        QImage image(bounds.size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        card.paint(painter, bounds, std::nullopt);
        painter.end();
        return std::pair(card.geometry(bounds).thumbnail, image);
    };
    const auto [plainSquare, plain] = picture(false);
    const auto [ringedSquare, ringed] = picture(true);
    QCOMPARE(ringedSquare, plainSquare);
    QCOMPARE(plainSquare, QRectF(0, 0, width, width));
    const QColor coral = StudioPalette::coral.resolved();
    // The ring fills the outer 3 points of the square's edge and nothing further in.
    const int middle = static_cast<int>(width / 2);
    for (const int inside : {0, 1, 2})
        QVERIFY2(testing::near(ringed.pixelColor(inside, middle), coral, 40), qPrintable(QString::number(inside)));
    QVERIFY(!testing::near(ringed.pixelColor(4, middle), coral, 40));
    QVERIFY(!testing::near(plain.pixelColor(1, middle), coral, 40));
    QCOMPARE(ringed.pixelColor(middle, middle), plain.pixelColor(middle, middle));
}

void CardsTest::downloadsTheOriginalOrSaysItIsNotReady()
{
    testing::TemporaryHome home;
    UploadsProject project;
    StudioSession& session = project.session();
    fs::create_directories(project.store().data() / "videos");
    testing::writeBytes(project.store().data() / "videos" / "video-1.mp4", std::string("movie"));
    std::vector<QString> suggested;
    session.savePanel = [&suggested](const QString& name, auto answer) {
        suggested.push_back(name);
        answer(std::nullopt);
    };
    const Notice notReady{"That file is not ready yet.", true};
    const struct {
        JSON record;
        std::optional<QString> suggested;  // the panel opened with this name; none: the notice instead
        QString name;
    } cases[] = {
        {JSON::object({{"filename", "Beach.mov"}, {"stored_name", "video-1.mp4"}}), "Beach.mov", "Beach.mov"},
        {JSON::object({{"stored_name", "video-1.mp4"}}), "video.mp4", "Video"},
        {JSON::object({{"filename", "Beach.mov"}}), std::nullopt, "Beach.mov"},
        {JSON::object({{"filename", "Beach.mov"}, {"stored_name", "video-2.mp4"}}), std::nullopt, "Beach.mov"},
        // A stored name that is not one safe file name names no file.
        {JSON::object({{"stored_name", "../videos/video-1.mp4"}}), std::nullopt, "Video"},
        {JSON::object({{"stored_name", "."}}), std::nullopt, "Video"},
        {JSON::object({{"stored_name", 12}}), std::nullopt, "Video"},
    };
    for (const auto& c : cases) {
        suggested.clear();
        session.setNotice(std::nullopt);
        const VideoCard card(session, c.record);
        QCOMPARE(card.name(), c.name);
        card.saveVideoFile();
        if (c.suggested) {
            QCOMPARE(suggested, std::vector<QString>{*c.suggested});
            QCOMPARE(session.notice(), std::optional<Notice>());
        } else {
            QVERIFY(suggested.empty());
            QCOMPARE(session.notice(), std::optional<Notice>(notReady));
        }
    }
}

// Cards the uploads tab does not make (badges, dimmed), as other views will show them.
void CardsTest::screenshots()
{
    testing::TemporaryHome home;
    for (const bool dark : {false, true}) {
        testing::useLook("en", dark);
        UploadsProject project;
        project.setUploads({testing::upload("u1", "staged"), testing::upload("u2", "staged"), testing::upload("u3", "staged")});
        testing::settle();
        struct Shown {
            const char* id;
            std::optional<Badge> badge;
            bool dimmed;
            bool selected;
        };
        const Shown shown[] = {{"u1", Badge::fromFriends, false, true}, {"u2", Badge::notInMosaic, true, false},
                               {"u3", std::nullopt, false, false}};
        const double width = 150;
        QImage image(QSize(3 * 162 + 12, static_cast<int>(PhotoCard::height(width)) + 24), QImage::Format_RGB32);
        image.fill(studioPalette(dark).color(QPalette::Window));
        QPainter painter(&image);
        double left = 12;
        for (const Shown& card : shown) {
            const auto file = project.store().data() / "thumbs" / (std::string(card.id) + ".jpg");
            const auto thumbnail = StudioSession::imageCache().load(file).result();
            PhotoCard(project.session(), card.id, card.selected, card.badge, card.dimmed, QString(card.id) + ".jpg", {})
                .paint(painter, QRectF(left, 12, width, PhotoCard::height(width)), thumbnail);
            left += width + 12;
        }
        painter.end();
        QLabel label;
        label.setPixmap(QPixmap::fromImage(image));
        label.resize(image.size());
        testing::saveScreenshot(label, dark ? "photo-cards-dark" : "photo-cards-light");
    }
}

RIRAZOVAR_QT_TEST(CardsTest)

}  // namespace rirazovar

#include "cards_test.moc"
