#pragma once
// An application model for the window's tests: a temporary home, its own Photos access, a maker whose
// previews are done at once and a builder that gathers nothing, and a project folder to open.
#include <QCoreApplication>
#include <QThreadPool>
#include <QTest>
#include <memory>
#include <optional>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/maker/maker_model.h"
#include "app/session/studio_session.h"
#include "app/shell/studio_model.h"
#include "engine/core/engine_error.h"
#include "tests/app/shell/scripted_builds.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar::testing {

class RootFixture {
public:
    RootFixture()
    {
        home_.setVariable(StudioModel::projectVariable, std::nullopt);
        installInterfaceLanguage("en");
        std::filesystem::create_directories(projectsFolder());
        project = makeProject(home_.path() / "Documents" / "Anna", "Anna", "40");
        access = std::make_unique<PhotosAccess>();
        model = std::make_unique<StudioModel>(access.get());
        model->makeMaker = [](const ChosenSubject& subject, QObject* parent) {
            return new MakerModel(subject, instantMakerJobs(), parent);
        };
        model->projectBuilder = [](ProjectBuilder::Request, GatheringReader::Clock) -> ProjectBuilder::Stream {
            throw EngineError("No photos are gathered here.");
        };
    }

    ~RootFixture()
    {
        model.reset();
        (void)GatheringReader::waitForAll(10000);
        testing::waitForPool();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        access.reset();
    }

    // Lets go of the views and sessions handed to deleteLater().
    static void release() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TemporaryHome home_;
    std::filesystem::path project;
    std::unique_ptr<PhotosAccess> access;
    std::unique_ptr<StudioModel> model;
};

}  // namespace rirazovar::testing
