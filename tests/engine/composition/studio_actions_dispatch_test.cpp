#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/core/project_lock.h"
#include "tests/engine/composition/studio_actions_fixture.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::StudioProject;
using Texts = std::vector<std::string>;

const Texts everyName{"export-pdf", "settings", "save-composition", "restore-composition", "restore-photo",
                      "restore-photos", "remove-photo", "remove-photos", "stage-photo", "put-back", "undo",
                      "replace", "add-photos", "render", "design", "mosaic-style", "recalculate", "expand",
                      "favorites"};

TEST(StudioActionsDispatch, WithoutACurrentLayoutEveryActionFailsBeforeTakingARunID)
{
    StudioProject project;
    project.actions.exporter = [](const ProjectStore&, const fs::path&, const StudioActions::Progress&) {
        ADD_FAILURE() << "exported without a current layout";
        return JSON::object();
    };
    fs::remove(project.root() / "output" / "current.json");
    const auto before = project.snapshot();
    Texts names = everyName;
    names.insert(names.end(), {"Render", "palette", "text_style", ""});
    for (const auto& name : names) {
        EXPECT_THROW(project.run(name, JSON::object({{"count", 300}})), fs::filesystem_error) << name;
        EXPECT_EQ(project.snapshot(), before) << name;
    }
    EXPECT_EQ(project.runIDsTaken, 0);
    EXPECT_TRUE(project.reports.empty());

    // A current layout that does not parse, or a manifest that cannot be loaded, ends the run as early.
    project.write("output/current.json", "{\"id\": ");
    EXPECT_THROW(project.run("render"), JSONParseError);
    project.write("output/current.json", project.store().layout("r0").pythonFileText());
    fs::remove(project.root() / "data" / "manifest.json");
    EXPECT_THROW(project.run("render"), fs::filesystem_error);
    EXPECT_EQ(project.runIDsTaken, 0);
}

TEST(StudioActionsDispatch, EveryRunTakesExactlyOneRunID)
{
    StudioProject project;
    project.actions.profile.reset();
    const struct {
        const char* action;
        JSON payload;
        const char* outcome;
    } cases[] = {
        {"Render", JSON::object(), "Unknown action."},
        {"palette", JSON::object({{"palette", "white"}}), "Unknown action."},
        {"text_style", JSON::object({{"text_style", "modern"}}), "Unknown action."},
        {"", JSON::object(), "Unknown action."},
        {"export-pdf", JSON::object(), "The print colour profile is missing."},
        {"settings", JSON::object({{"occasion", 40}}), "Settings must be text."},
        {"stage-photo", JSON::object({{"id", "photo-01"}}), "Choose an uploaded photo and To review or Later."},
        {"mosaic-style", JSON::object({{"style", "filled"}}), "(no error)"},
        {"render", JSON::object({{"count", 5}}), "Choose between 20 and 1,500 tiles."},
    };
    const auto before = project.snapshot();
    int taken = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(project.refusal(c.action, c.payload), c.outcome) << c.action;
        EXPECT_EQ(project.runIDsTaken, ++taken) << c.action;
        EXPECT_EQ(project.snapshot(), before) << c.action;
    }
    EXPECT_TRUE(project.reports.empty());

    project.run("render", JSON::object({{"palette", "white"}}));
    EXPECT_EQ(project.runIDsTaken, ++taken);
    EXPECT_EQ(project.current()["id"]->asString(), "run-" + std::to_string(taken));
}

TEST(StudioActionsDispatch, ExportPDFNeedsTheProfileThenHandsOverToTheExporter)
{
    StudioProject project;
    struct Call {
        fs::path root;
        fs::path profile;
        bool lockedWhileExporting = false;
    };
    std::vector<Call> calls;
    project.actions.exporter = [&](const ProjectStore& store, const fs::path& profile,
                                   const StudioActions::Progress& progress) {
        progress("Writing the PDF…");
        calls.push_back({store.root(), profile, !ProjectLock::tryAcquire(store.root())});
        return JSON::object({{"pdf", "/output/r0/poster.pdf"}});
    };
    const auto before = project.snapshot();

    const auto profile = project.actions.profile;
    project.actions.profile.reset();
    EXPECT_EQ(project.refusal("export-pdf", JSON::object()), "The print colour profile is missing.");
    EXPECT_TRUE(calls.empty());

    project.actions.profile = profile;
    project.run("export-pdf");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].root, project.root());
    EXPECT_EQ(calls[0].profile, *profile);
    EXPECT_TRUE(calls[0].lockedWhileExporting);
    EXPECT_EQ(project.reports, Texts{"Writing the PDF…"});
    // The record is the exporter's to write; the interpreter adds nothing.
    EXPECT_EQ(project.snapshot(), before);

    // An interpreter made without the export is a fault of its maker, never a user's refusal.
    project.actions.exporter = nullptr;
    EXPECT_THROW(project.run("export-pdf"), std::logic_error);
}

TEST(StudioActionsDispatch, StagePhotoSetsAnUploadAside)
{
    Renderer::Options first;
    first.excluded = {"photo-23"};  // never a tile
    StudioProject project(StudioProject::Setup{}, first);
    const std::string tile = testing::tileIDs(project.current()).at(0);
    const std::string removed = testing::tileIDs(project.current()).at(1);
    for (const auto& id : {std::string("photo-23"), tile}) {
        project.setPhotoMember(id, "source_kind", "upload");
        project.setPhotoMember(id, "upload_status", "approved");
        project.setPhotoMember(id, "must_include", true);
    }
    project.removePhotos({removed});
    const auto before = project.snapshot();

    const std::string choose = "Choose an uploaded photo and To review or Later.";
    const struct {
        JSON payload;
        std::string message;
    } refusals[] = {
        {JSON::object({{"id", "photo-05"}, {"status", "staged"}}), choose},  // not an upload
        {JSON::object({{"id", "photo-23"}, {"status", "approved"}}), choose},
        {JSON::object({{"id", "photo-23"}, {"status", "Later"}}), choose},
        {JSON::object({{"id", "photo-23"}}), choose},
        {JSON::object({{"id", "photo-99"}, {"status", "later"}}), choose},
        {JSON::object({{"id", 23}, {"status", "later"}}), choose},
        {JSON::object({{"id", tile}, {"status", "staged"}}),
         "This photo is in the mosaic. Replace it first to set it aside."},
        {JSON::object({{"id", tile}, {"status", "approved"}}), choose},  // the status is checked first
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(project.refusal("stage-photo", r.payload), r.message) << r.payload.pythonCanonicalText();
        EXPECT_EQ(project.snapshot(), before) << r.payload.pythonCanonicalText();
    }

    const JSON current = project.current();
    for (const std::string status : {"later", "staged"}) {
        project.run("stage-photo", JSON::object({{"id", "photo-23"}, {"status", status}}));
        const JSON written = JSON::parseFile(project.root() / "data" / "manifest.json");
        std::optional<JSON> staged;
        Texts ids;
        for (const JSON& photo : *written["photos"]->asArray()) {
            ids.push_back(*photo["id"]->asString());
            if (photo["id"]->asString() == "photo-23")
                staged = photo;
        }
        ASSERT_TRUE(staged) << status;
        EXPECT_EQ(staged->find("upload_status")->asString(), status);
        EXPECT_EQ(staged->find("must_include")->asBool(), false) << status;
        // Written as loaded: the removed photo lives on in its removal record only.
        EXPECT_EQ(ids.size(), 23u) << status;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), removed), 0) << status;
    }
    EXPECT_EQ(project.current(), current);
    EXPECT_FALSE(fs::exists(project.root() / "output" / "run-1"));
    EXPECT_TRUE(project.reports.empty());
}

TEST(StudioActionsDispatch, ARunHoldsTheProjectLockWhileItWorks)
{
    StudioProject project;
    std::vector<bool> refused;
    project.actions.progress = [&](const std::string&) {
        refused.push_back(!ProjectLock::tryAcquire(project.root()));
    };
    project.run("render", JSON::object({{"palette", "midnight"}}));
    EXPECT_EQ(refused, std::vector<bool>{true});
    EXPECT_TRUE(ProjectLock::tryAcquire(project.root()));

    // A refused run releases it as well.
    EXPECT_EQ(project.refusal("render", JSON::object({{"paper", "A4"}})), "Choose A0, A2 or A3.");
    EXPECT_EQ(refused, (std::vector<bool>{true, true}));
    EXPECT_TRUE(ProjectLock::tryAcquire(project.root()));
}

}  // namespace
}  // namespace rirazovar
