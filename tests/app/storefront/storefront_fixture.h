#pragma once
// What the storefront's tests share: small shop catalogues given as documents, the region and the
// number formats of an Irish English user (prices read "€39"), and an open project (the session's
// fixture, its actions recorded and, when asked, held) with a real print worker whose preparation waits,
// and the loopback shop for the order form.
#include <QTest>
#include <memory>
#include <string>

#include "app/look/appearance.h"
#include "app/session/studio_session.h"
#include "engine/core/json.h"
#include "engine/print/catalog.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/app/session/print_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar::testing {

// A catalogue whose print section is the given object.
inline JSON printCatalogue(const std::string& print) { return JSON::object({{"print", JSON::parse(print)}}); }

// Three sizes (A2 too, to price a layout without a paper), the four frames, two delivery countries; the
// white frame costs a little more than the black one at 50 × 70, and 70 × 100 is not sold framed.
inline JSON storefrontCatalogue()
{
    return printCatalogue(R"({"sizes": ["70x100", "50x70", "A2"],
                              "frames": ["none", "black", "white", "oak"],
                              "launch_countries": ["IE", "NL"],
                              "from_cents": {"70x100": {"none": 5900},
                                             "50x70": {"none": 3900, "black": 10900, "white": 10950, "oak": 11900},
                                             "A2": {"none": 2900, "black": 8900, "white": 8900, "oak": 9900}}})");
}

// The catalogue, metric paper and an Irish region for the test's life; none afterwards.
class ShopWorld {
public:
    explicit ShopWorld(const JSON& catalogue = storefrontCatalogue()) : savedUsPaper_(Catalog::usPaper)
    {
        Catalog::usPaper = [] { return false; };
        Catalog::setRaw(catalogue);
    }
    ~ShopWorld()
    {
        Catalog::setRaw(std::nullopt);
        Catalog::usPaper = savedUsPaper_;
    }
    ShopWorld(const ShopWorld&) = delete;
    ShopWorld& operator=(const ShopWorld&) = delete;

    void setCatalogue(const JSON& catalogue) { Catalog::setRaw(catalogue); }

private:
    IcuDefaults region_{"en_IE"};
    std::function<bool()> savedUsPaper_;
};

// An open project on a paper, with the storefront's catalogue. Actions are recorded; `holdActions`
// keeps each one running until release().
class StorefrontProject {
public:
    explicit StorefrontProject(const std::string& paper = "50x70", bool holdActions = false)
    {
        world.hold();
        if (!paper.empty())
            project.setCurrentMember("paper", paper);
        actions.held = holdActions;
        session = std::make_unique<StudioSession>(project.root(), actions.call());
        (void)waitUntilIdle(*session);
    }
    ~StorefrontProject()
    {
        world.release();
        session.reset();
        settle();
    }
    StorefrontProject(const StorefrontProject&) = delete;
    StorefrontProject& operator=(const StorefrontProject&) = delete;

    // Gives the layout a print file of the paper, as a finished preparation does, and reads it again.
    void makePrint(const std::string& name = "print-50x70.png") const
    {
        const std::filesystem::path file = project.store().output() / "r0" / name;
        std::filesystem::create_directories(file.parent_path());
        JSON::object({{"png", true}}).writePythonFile(file);
        project.setCurrentMember("print", "/output/r0/" + name);
        session->reload();
    }

    TemporaryHome home;
    ShopWorld shop;
    PrintWorld world;
    LoopbackShop loopback;
    SessionProject project;
    FakeActions actions;
    std::unique_ptr<StudioSession> session;
};

}  // namespace rirazovar::testing
