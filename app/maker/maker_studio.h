#pragma once
// The application model as the maker's three screens see it: the open maker, how far the new project's
// gathering and build have got, why they failed, the first-run step they may set, and the maker's
// operations. The maker never includes the shell: the application model implements this interface, and
// the window's root view hands it to the screens. Lives on the GUI thread.
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/base/chosen_subject.h"

namespace rirazovar {

class MakerModel;

class MakerStudio {
public:
    // The photos a new project gathers, into its own folder.
    struct Gathering {
        std::filesystem::path folder;
        ChosenSubject subject;
        std::optional<std::int64_t> photoYear;  // the only year whose photos are gathered
        std::int64_t limit = 0;                 // how many photos are gathered
        bool done = false;                      // the gathering finished
        // How many photos it found to gather, once its first photo came; fewer than the limit means
        // every photo of the subject.
        std::optional<std::int64_t> found;
        friend bool operator==(const Gathering&, const Gathering&) = default;
    };

    // How far the new project's gathering and build have got.
    struct BuildProgress {
        // A thumbnail of a photo gathered so far.
        struct Face {
            QString id;
            QImage image;
            friend bool operator==(const Face&, const Face&) = default;
        };
        QString stage;  // what happens now, in words
        std::int64_t done = 0;
        std::int64_t total = 0;
        std::vector<Face> faces;  // in the order the photos arrived
        friend bool operator==(const BuildProgress&, const BuildProgress&) = default;
    };

    // What a screen follows.
    enum class Change { maker, build, buildError, gathering };

    virtual ~MakerStudio() = default;

    // --- Published ---

    // The open maker; none before a subject is chosen and after the maker was left.
    [[nodiscard]] virtual MakerModel* maker() const = 0;
    [[nodiscard]] virtual const BuildProgress& build() const = 0;
    // Why gathering the photos or building the poster failed.
    [[nodiscard]] virtual const std::optional<QString>& buildError() const = 0;
    [[nodiscard]] virtual const std::optional<Gathering>& gathering() const = 0;
    // Calls `call` after each change of `change`, until `context` goes.
    virtual QMetaObject::Connection whenChanged(Change change, const QObject* context, std::function<void()> call) = 0;

    // --- The first-run step ---

    // The choice of who or what the poster is for.
    virtual void showSubjectChooser() = 0;
    // The maker for the subject: a new subject makes or updates the maker and starts gathering; the
    // subject of the open maker keeps it as it is.
    virtual void showMaker(const ChosenSubject& subject) = 0;

    // --- The maker's operations ---

    // The last Next: the building screen, and the build once the photos are gathered; also the retry.
    virtual void finishMaker() = 0;
    // From the building screen back to the maker's caption page; the gathering goes on.
    virtual void returnToMaker() = 0;
    // Gives the maker up and shows the choice of subject.
    virtual void leaveMaker() = 0;

protected:
    MakerStudio() = default;
    MakerStudio(const MakerStudio&) = default;
    MakerStudio& operator=(const MakerStudio&) = default;
};

}  // namespace rirazovar
