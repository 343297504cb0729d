#pragma once
// The application model as the feedback centre sees it: whether a project is open (its session), the
// first-run step and the maker while none is, the last failed build, the sheets on screen and whether
// the Photos library can be read. The shell sits above this area: the application model implements this
// interface at start, and tests play it. Lives on the GUI thread.
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/access/photos_access.h"
#include "app/base/chosen_subject.h"

namespace rirazovar {

class MakerModel;
class StudioSession;

class FeedbackStudio {
public:
    // The screen of the first-run flow while no project is open: the Photos access screen, the choice
    // of who or what the poster is for, the maker for a chosen subject, or the building screen.
    struct FirstRunStep {
        enum class Kind { access, people, occasion, building };
        Kind kind = Kind::access;
        std::optional<ChosenSubject> subject;  // of the occasion step
        QString buildingName;                  // the name on the poster being built
        friend bool operator==(const FirstRunStep&, const FirstRunStep&) = default;
    };

    // What the centre follows.
    enum class Change { phase, firstRunStep, maker, buildError, showingPricing, showingHelp, reportingProblem };

    virtual ~FeedbackStudio() = default;

    // The open project's session; none while no project is open (the first-run flow shows).
    [[nodiscard]] virtual StudioSession* session() const = 0;
    [[nodiscard]] virtual FirstRunStep firstRunStep() const = 0;
    // The open new-poster wizard.
    [[nodiscard]] virtual MakerModel* maker() const = 0;
    // The message of the last failed project build.
    [[nodiscard]] virtual std::optional<QString> buildError() const = 0;
    // The pricing, help and problem-report sheets are shown.
    [[nodiscard]] virtual bool showingPricing() const = 0;
    [[nodiscard]] virtual bool showingHelp() const = 0;
    [[nodiscard]] virtual bool reportingProblem() const = 0;
    // The state of access to the Photos library.
    [[nodiscard]] virtual PhotosAccess::State photosAccess() const = 0;
    // Calls `call` after each change of `change`, until `context` goes.
    virtual QMetaObject::Connection whenChanged(Change change, const QObject* context, std::function<void()> call) = 0;

protected:
    FeedbackStudio() = default;
    FeedbackStudio(const FeedbackStudio&) = default;
    FeedbackStudio& operator=(const FeedbackStudio&) = default;
};

}  // namespace rirazovar
