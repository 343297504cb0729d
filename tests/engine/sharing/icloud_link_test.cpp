#include "engine/sharing/icloud_link.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/icloud_services.h"

namespace rirazovar {
namespace {

// A link as "album TOKEN", "photos ID" or "none".
std::string described(const std::optional<ICloudLink>& link)
{
    if (!link)
        return "none";
    return (link->kind() == ICloudLink::Kind::sharedAlbum ? "album " : "photos ") + link->text();
}

TEST(ICloudLink, FindsAndParsesBothKinds)
{
    const std::string token = "B0aGWZuqDGxkq1N";
    const std::string id = "0aBcDeFgHiJkLmNoPq_-";
    const struct {
        const char* name;
        std::string text;
        std::string found;
    } cases[] = {
        {"a sentence ending in a link", "Our trip: https://www.icloud.com/sharedalbum/#" + token + ".", "album " + token},
        {"no scheme", "www.icloud.com/sharedalbum/#" + token, "album " + token},
        {"capital host and path, the token's case kept", "HTTPS://WWW.ICLOUD.COM/SHAREDALBUM/#" + token, "album " + token},
        {"the domain itself", "https://icloud.com/sharedalbum/#" + token, "album " + token},
        {"another scheme", "icloud-sharedalbums://www.icloud.com/sharedalbum/#" + token, "album " + token},
        {"a host outside the domain", "https://www.icloud.com.example.org/sharedalbum/#" + token, "none"},
        {"a host that only ends in the name", "https://noticloud.com/sharedalbum/#" + token, "none"},
        {"a fragment with more after ';'", "https://www.icloud.com/sharedalbum/#" + token + ";CAEFq;x", "album " + token},
        {"a fragment starting with ';'", "https://www.icloud.com/sharedalbum/#;;" + token + ";x", "album " + token},
        {"a shared album without a fragment", "https://www.icloud.com/sharedalbum/", "none"},
        {"a token of 9", "https://www.icloud.com/sharedalbum/#B0aGWZuqD", "none"},
        {"a token of 10", "https://www.icloud.com/sharedalbum/#B0aGWZuqDG", "album B0aGWZuqDG"},
        {"a token of 64", "https://www.icloud.com/sharedalbum/#" + std::string(64, 'a'), "album " + std::string(64, 'a')},
        {"a token of 65", "https://www.icloud.com/sharedalbum/#" + std::string(65, 'a'), "none"},
        {"a full stop inside", "https://www.icloud.com/sharedalbum/#B0aGWZ.qDGxkq1N", "none"},
        {"a percent sign", "https://www.icloud.com/sharedalbum/#B0aGWZ%41DGxkq1N", "none"},
        {"an accented letter", "https://www.icloud.com/sharedalbum/#B0aGWZ\xC3\xA9qDGxkq1N", "none"},
        {"the id as the third component", "https://share.icloud.com/photos/" + id, "photos " + id},
        {"the id in the fragment", "https://www.icloud.com/photos/#" + id, "photos " + id},
        {"an invalid third component and a valid fragment", "https://www.icloud.com/photos/bad.id/#" + id, "photos " + id},
        {"neither valid", "https://www.icloud.com/photos/bad.id/#bad", "none"},
        {"a longer first component", "https://www.icloud.com/photosharing/" + id, "photos " + id},
        {"another path", "https://www.icloud.com/iclouddrive/#" + id, "none"},
        {"two links: the first", "https://www.icloud.com/photos/#" + id + " https://www.icloud.com/sharedalbum/#" + token,
         "photos " + id},
        {"inside an anchor's quotes", "<a href=\"https://www.icloud.com/sharedalbum/#" + token + "\">Our album</a>",
         "album " + token},
        {"after a line break, before punctuation", "Look\r\nhttps://www.icloud.com/sharedalbum/#" + token + ");",
         "album " + token},
        {"words only", "See you on Sunday!", "none"},
        {"empty", "", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(described(ICloudLink::find(c.text)), c.found) << c.name;
        // Where the link is the whole text, parse() finds the same.
        if (c.text.find_first_of(" <\n") == std::string::npos) {
            EXPECT_EQ(described(ICloudLink::parse(c.text)), c.found) << c.name;
        }
    }
}

TEST(ICloudLink, RecognisesOnlyTheConfiguredDomain)
{
    const ICloudHosts hosts = testing::ICloudServices::hosts();
    EXPECT_EQ(described(ICloudLink::find("https://www.icloud.test/sharedalbum/#B0aGWZuqDGxkq1N", hosts)),
              "album B0aGWZuqDGxkq1N");
    EXPECT_EQ(described(ICloudLink::find("https://www.icloud.com/sharedalbum/#B0aGWZuqDGxkq1N", hosts)), "none");
    EXPECT_EQ(hosts.sharedAlbumAddress(), "www.icloud.test/sharedalbum");
    EXPECT_EQ(ICloudHosts().sharedAlbumAddress(), "www.icloud.com/sharedalbum");
    EXPECT_EQ(ICloudHosts().photosAddress(), "www.icloud.com/photos");
}

}  // namespace
}  // namespace rirazovar
