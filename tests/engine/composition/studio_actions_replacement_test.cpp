#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "tests/engine/composition/studio_actions_fixture.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::StudioProject;
using testing::tileIDs;
using Texts = std::vector<std::string>;

const std::string replacing = "Replacing this photo; keeping every other tile in place…";

// A published first layout that leaves photo-22 and photo-23 off the mosaic.
struct SpareProject : StudioProject {
    SpareProject() : StudioProject(Setup{}, firstRender()) {}

    static Renderer::Options firstRender()
    {
        Renderer::Options options;
        options.excluded = {"photo-22", "photo-23"};
        return options;
    }

    // Moves a tile file out of the project, so that whatever needs it fails.
    void hideTile(const std::string& id) const
    {
        fs::rename(root() / "data" / "tiles" / (id + ".jpg"), outside() / (id + ".jpg"));
    }
};

JSON replacePayload(JSON layoutID, JSON slot, JSON replacement = JSON())
{
    JSON payload = JSON::object({{"slot", std::move(slot)}});
    if (!layoutID.isNull())
        payload.set("layout_id", std::move(layoutID));
    if (!replacement.isNull())
        payload.set("replacement", std::move(replacement));
    return payload;
}

TEST(StudioActionsReplace, TheGuardAndTheReplacementsRefusalsWriteNothing)
{
    SpareProject project;
    const JSON current = project.current();
    const std::string shown = tileIDs(current).at(1);
    const std::string changed = "The mosaic changed. Refresh the suggestions before choosing a replacement.";
    const struct {
        JSON payload;
        std::string message;
        bool withoutID = false;  // the current layout has no "id"
    } cases[] = {
        {replacePayload("r9", 0, "photo-23"), changed},
        {replacePayload(7, 0, "photo-23"), changed},
        {replacePayload("r0", 0, "photo-23"), changed, true},
        {replacePayload("r0", "0", "photo-23"), "Invalid tile."},
        {replacePayload(JSON(), JSON::number("1.0")), "Invalid tile."},
        {replacePayload("", 999), "Invalid tile."},
        {replacePayload(false, 0, shown), "Replacement must be an unused, available photo."},
        {replacePayload(JSON(), 0, "photo-99"), "Replacement must be an unused, available photo."},
        // Both photos off the mosaic are excluded: none is left to choose.
        {replacePayload("r0", 0), "No unused photos left. Expand the sample to add more choices."},
    };
    for (const auto& c : cases) {
        JSON layout = current;
        if (c.withoutID)
            layout.remove("id");
        project.store().setCurrent(layout);
        const auto before = project.snapshot();
        EXPECT_EQ(project.refusal("replace", c.payload), c.message) << c.payload.pythonCanonicalText();
        EXPECT_EQ(project.snapshot(), before) << c.payload.pythonCanonicalText();
        EXPECT_TRUE(project.reports.empty()) << c.payload.pythonCanonicalText();
    }
}

TEST(StudioActionsReplace, OneTileIsRedrawnInPlaceAndPublished)
{
    SpareProject project;
    JSON current = project.current();
    current.set("density", "dense");
    // Only photo-23 is kept out: photo-22 is left for the automatic choice.
    current.set("excluded", JSON::array({"photo-23"}));
    project.setCurrent(current);
    const Texts before = tileIDs(current);
    // The redraw needs no other tile's file; a render would.
    project.hideTile(before.at(5));

    project.run("replace", replacePayload("r0", 2, "photo-23"));
    EXPECT_EQ(project.reports, Texts{replacing});
    const JSON published = project.current();
    Texts expected = before;
    expected[2] = "photo-23";
    EXPECT_EQ(tileIDs(published), expected);
    EXPECT_EQ(published["id"], JSON("run-1"));
    EXPECT_EQ(published["parent"], JSON("r0"));
    EXPECT_EQ(published["density"], JSON("dense"));
    EXPECT_EQ(published["preview"], JSON("/output/run-1/preview.jpg"));
    EXPECT_EQ(published["excluded"], JSON::array({before[2]}));
    EXPECT_EQ(published["pinned_ids"], JSON::array({"photo-23"}));
    EXPECT_EQ(project.store().layout("run-1"), published);
    const PillowImage preview = ImageFiles::rawPixels(project.root() / "output" / "run-1" / "preview.jpg");
    EXPECT_EQ(published["width"], JSON(preview.width()));

    // The automatic choice: the one photo left that may be placed.
    project.run("replace", JSON::object({{"layout_id", "run-1"}, {"slot", 0}, {"replacement", 5}}));
    EXPECT_EQ(tileIDs(project.current()).at(0), "photo-22");
    EXPECT_EQ(project.current()["parent"], JSON("run-1"));
    EXPECT_EQ(project.current()["density"], JSON("dense"));
}

TEST(StudioActionsReplace, WhatCannotBeRedrawnIsRenderedInFull)
{
    SpareProject project;
    const Texts before = tileIDs(project.current());
    fs::remove(project.root() / "output" / "r0" / "preview.jpg");

    project.run("replace", replacePayload(JSON(), 1, "photo-22"));
    EXPECT_EQ(project.reports, Texts{replacing});
    const JSON published = project.current();
    Texts expected = before;
    expected[1] = "photo-22";
    EXPECT_EQ(tileIDs(published), expected);
    EXPECT_EQ(published["parent"], JSON("r0"));
    EXPECT_EQ(published["density"], JSON("balanced"));
    EXPECT_EQ(published["excluded"], JSON::array({before[1], "photo-23"}));
    EXPECT_EQ(published["pinned_ids"], JSON::array({"photo-22"}));
    EXPECT_TRUE(fs::exists(project.root() / "output" / "run-1" / "preview.jpg"));

}

TEST(StudioActionsReplace, EveryLayoutTheRedrawCannotTakeGoesToTheFullRender)
{
    SpareProject project;
    const JSON base = project.current();
    // The full render reads every tile, the redraw only the new one: with another tile's file gone,
    // the action fails exactly when it renders.
    project.hideTile(tileIDs(base).at(5));
    testing::writeJpeg(project.outside() / "small.jpg", testing::ProjectFixture::tileImage(3, 100));
    fs::copy_file(project.root() / "output" / "r0" / "preview.jpg", project.outside() / "r0.jpg");
    const struct {
        const char* label;
        JSON current;
        bool smallPreview = false;
    } cases[] = {
        {"a missing preview file", base.merging(JSON::object({{"preview", "/output/r7/preview.jpg"}}))},
        {"a preview path without the leading /output/",
         base.merging(JSON::object({{"preview", "output/r0/preview.jpg"}}))},
        {"a layout width that is not the preview's", base.merging(JSON::object({{"width", 2000}}))},
        {"a preview of another size", base, true},
    };
    for (const auto& c : cases) {
        if (c.smallPreview)
            fs::copy_file(project.outside() / "small.jpg", project.root() / "output" / "r0" / "preview.jpg",
                          fs::copy_options::overwrite_existing);
        project.store().setCurrent(c.current);
        EXPECT_THROW(project.run("replace", replacePayload(JSON(), 1, "photo-23")), ImageFiles::ReadError) << c.label;
        EXPECT_EQ(project.current(), c.current) << c.label;
    }
    // With its own preview back, the same layout is redrawn in place.
    fs::copy_file(project.outside() / "r0.jpg", project.root() / "output" / "r0" / "preview.jpg",
                  fs::copy_options::overwrite_existing);
    project.store().setCurrent(base);
    project.run("replace", replacePayload(JSON(), 1, "photo-23"));
    EXPECT_EQ(tileIDs(project.current()).at(1), "photo-23");
}

TEST(StudioActionsReplace, AMissingTileFileFailsTheActionInsteadOfARender)
{
    SpareProject project;
    const JSON current = project.current();
    project.hideTile("photo-23");
    EXPECT_THROW(project.run("replace", replacePayload("r0", 0, "photo-23")), ImageFiles::ReadError);
    EXPECT_EQ(project.current(), current);
    EXPECT_FALSE(fs::exists(project.root() / "output" / "run-1" / "layout.json"));
    EXPECT_EQ(project.reports, Texts{replacing});
}

TEST(StudioActionsAddPhotos, ChosenPhotosTakeTilesAndTheRunNamesThemAll)
{
    SpareProject project;
    const JSON current = project.current();
    const Texts before = tileIDs(current);
    const std::string refresh = "The mosaic changed. Refresh before adding these photos.";
    const std::string nothingNew = "Choose photos that are not in the mosaic yet.";
    const auto snapshot = project.snapshot();
    for (const auto& [payload, message] : std::vector<std::pair<JSON, std::string>>{
             {JSON::object({{"layout_id", "r1"}, {"ids", JSON::array({"photo-23"})}}), refresh},
             {JSON::object({{"ids", JSON::array({before[0], "photo-99", 23})}}), nothingNew},
             {JSON::object({{"ids", "photo-23"}}), nothingNew},
             {JSON::object(), nothingNew},
         }) {
        EXPECT_EQ(project.refusal("add-photos", payload), message) << payload.pythonCanonicalText();
        EXPECT_EQ(project.snapshot(), snapshot) << payload.pythonCanonicalText();
    }
    EXPECT_TRUE(project.reports.empty());

    // Three ids given, one of them already a tile: the progress and the record name all three.
    project.run("add-photos",
                JSON::object({{"layout_id", "r0"}, {"ids", JSON::array({"photo-23", before[3], 4, "photo-22"})}}));
    EXPECT_EQ(project.reports, Texts{"Adding 3 photos; keeping every other tile in place…"});
    const JSON published = project.current();
    EXPECT_EQ(published["added_photo_ids"], JSON::array({"photo-23", before[3], "photo-22"}));
    // Every refusal above took a run id as well.
    const std::string run = "run-" + std::to_string(project.runIDsTaken);
    EXPECT_EQ(published["id"], JSON(run));
    EXPECT_EQ(published["parent"], JSON("r0"));
    EXPECT_EQ(published["density"], JSON("balanced"));
    EXPECT_EQ(project.store().layout(run), published);

    // Both spare photos hold a tile each and are pinned; every other tile kept its photo, and nothing
    // is excluded any more.
    const Texts after = tileIDs(published);
    ASSERT_EQ(after.size(), before.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            ++changed;
            EXPECT_TRUE(after[i] == "photo-22" || after[i] == "photo-23") << after[i];
        }
    EXPECT_EQ(changed, 2u);
    EXPECT_EQ(published["pinned_ids"], JSON::array({"photo-22", "photo-23"}));
    EXPECT_EQ(published["excluded"], JSON::array());
}

}  // namespace
}  // namespace rirazovar
