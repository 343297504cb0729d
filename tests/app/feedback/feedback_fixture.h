#pragma once
// What the feedback centre's tests share: the application model played by the test, time moved by hand,
// a centre whose outbox lies in the test's home and delivers to a loopback feedback service, a window
// with the feedback button in its header, and maker previews that draw nothing.
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/feedback/feedback_button.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_studio.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_previews.h"
#include "engine/core/engine_error.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/loopback_server.h"

namespace rirazovar::testing {

// The application model as the centre sees it: it publishes what the test sets and tells the followers.
class FakeFeedbackStudio : public FeedbackStudio {
public:
    [[nodiscard]] StudioSession* session() const override { return session_; }
    [[nodiscard]] FirstRunStep firstRunStep() const override { return step_; }
    [[nodiscard]] MakerModel* maker() const override { return maker_; }
    [[nodiscard]] std::optional<QString> buildError() const override { return buildError_; }
    [[nodiscard]] bool showingPricing() const override { return pricing_; }
    [[nodiscard]] bool showingHelp() const override { return help_; }
    [[nodiscard]] bool reportingProblem() const override { return problem_; }
    [[nodiscard]] PhotosAccess::State photosAccess() const override { return access_; }

    QMetaObject::Connection whenChanged(Change change, const QObject* context, std::function<void()> call) override
    {
        followers_.push_back({change, QPointer<QObject>(const_cast<QObject*>(context)), std::move(call)});
        return {};
    }

    void setSession(StudioSession* session)
    {
        session_ = session;
        tell(Change::phase);
    }
    void setFirstRunStep(FirstRunStep step)
    {
        step_ = std::move(step);
        tell(Change::firstRunStep);
    }
    void setMaker(MakerModel* maker)
    {
        maker_ = maker;
        tell(Change::maker);
    }
    void setBuildError(std::optional<QString> error)
    {
        buildError_ = std::move(error);
        tell(Change::buildError);
    }
    // The pricing, help and problem-report sheets on screen.
    void setSheets(bool pricing, bool help, bool problem)
    {
        pricing_ = pricing;
        help_ = help;
        problem_ = problem;
    }
    void setPhotosAccess(PhotosAccess::State state) { access_ = state; }
    // How many follow the change.
    [[nodiscard]] std::size_t followers(Change change) const
    {
        return static_cast<std::size_t>(std::count_if(followers_.begin(), followers_.end(), [&](const Follower& f) {
            return f.change == change && f.context;
        }));
    }

private:
    struct Follower {
        Change change;
        QPointer<QObject> context;
        std::function<void()> call;
    };

    void tell(Change change)
    {
        for (const Follower& follower : std::vector<Follower>(followers_))
            if (follower.change == change && follower.context)
                follower.call();
    }

    StudioSession* session_ = nullptr;
    FirstRunStep step_;
    MakerModel* maker_ = nullptr;
    std::optional<QString> buildError_;
    bool pricing_ = false;
    bool help_ = false;
    bool problem_ = false;
    PhotosAccess::State access_ = PhotosAccess::State::granted;
    std::vector<Follower> followers_;
};

// The centre's clock and timers, moved by the test.
class ManualTime {
public:
    using Milliseconds = std::chrono::milliseconds;

    [[nodiscard]] FeedbackCenter::Timing timing()
    {
        FeedbackCenter::Timing timing;
        timing.repeat = [this](Milliseconds interval, QObject* context, FeedbackCenter::Timing::Call call) {
            ++repeats;
            waits_.push_back({elapsed_ + interval, interval, context, std::move(call)});
        };
        timing.once = [this](Milliseconds delay, QObject* context, FeedbackCenter::Timing::Call call) {
            waits_.push_back({elapsed_ + delay, std::nullopt, context, std::move(call)});
        };
        timing.now = [this] { return start + elapsed_; };
        return timing;
    }

    // Moves the clock on, calling what falls due on the way in time order.
    void advance(Milliseconds step)
    {
        const Milliseconds end = elapsed_ + step;
        for (;;) {
            auto next = std::min_element(waits_.begin(), waits_.end(),
                                         [](const Wait& a, const Wait& b) { return a.due < b.due; });
            if (next == waits_.end() || next->due > end)
                break;
            Wait wait = *next;
            waits_.erase(next);
            elapsed_ = wait.due;
            if (!wait.context)
                continue;
            if (wait.interval)
                waits_.push_back({wait.due + *wait.interval, wait.interval, wait.context, wait.call});
            wait.call();
        }
        elapsed_ = end;
    }

    std::chrono::system_clock::time_point start{std::chrono::sys_days(std::chrono::year(2024) / 5 / 1)};
    int repeats = 0;  // timers started

private:
    struct Wait {
        Milliseconds due;
        std::optional<Milliseconds> interval;
        QPointer<QObject> context;
        FeedbackCenter::Timing::Call call;
    };

    Milliseconds elapsed_{0};
    std::vector<Wait> waits_;
};

// A home of its own, the feedback service on a loopback server, and the centre's delivery to it.
struct FeedbackPlace {
    TemporaryHome home;
    LoopbackServer service;
    ManualTime time;
    FakeFeedbackStudio studio;

    FeedbackPlace() { service.answer("POST", "/api/feedback", LoopbackServer::Answer::json(JSON::object(), 201)); }
    ~FeedbackPlace()
    {
        // Deliveries run on the global pool: none outlives the home it writes in.
        testing::waitForPool();
    }

    [[nodiscard]] std::filesystem::path folder() const { return home.path() / "Feedback"; }

    [[nodiscard]] FeedbackCenter::Delivery delivery()
    {
        FeedbackCenter::Delivery delivery{folder(), [origin = service.origin()] { return Url::parse(origin + "/api/"); },
                                          {}, {}};
        delivery.settings.certificateAuthorities = service.certificateFile();
        return delivery;
    }

    [[nodiscard]] std::unique_ptr<FeedbackCenter> center()
    {
        return std::make_unique<FeedbackCenter>(delivery(), time.timing());
    }
    // A centre that follows the application model the test plays.
    [[nodiscard]] std::unique_ptr<FeedbackCenter> followingCenter()
    {
        auto made = center();
        made->setStudio(&studio);
        return made;
    }

    [[nodiscard]] std::size_t delivered() const { return service.requests("/api/feedback").size(); }
};

// A window on the card colour with the feedback button at the end of its header, as the application's
// window has it; shown on construction.
class ButtonWindow : public QWidget {
public:
    explicit ButtonWindow(FeedbackCenter& center, QSize size = {760, 520})
    {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, StudioPalette::card.resolved());
        setPalette(colours);
        auto* header = new QHBoxLayout(this);
        header->setContentsMargins(0, 4, 0, 4);
        header->addStretch(1);
        button_ = new FeedbackButton(center, this);
        header->addWidget(button_, 0, Qt::AlignTop);
        resize(size);
        show();
        (void)QTest::qWaitForWindowExposed(this);
    }

    [[nodiscard]] FeedbackButton& button() const { return *button_; }

private:
    FeedbackButton* button_;
};

// Lets go of the popovers, panels and forms handed to deleteLater().
inline void releaseWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Previews of the maker that never draw: the description of the screen reads only its step and choices.
[[nodiscard]] inline MakerPreviewJobs quietMakerJobs()
{
    MakerPreviewJobs jobs;
    jobs.render = [](const MakerPreviewJob&) -> MakerPreview { throw EngineError("No previews here."); };
    jobs.ideas = [](const MakerIdeasJob&, const std::function<void(std::vector<PosterDesign>)>&,
                    const std::function<void(std::int64_t, const PillowImage&)>&) {};
    jobs.installSample = [](const std::filesystem::path&, const std::filesystem::path&) {
        return std::filesystem::path("/sample/Wrenna.rirazovar");
    };
    return jobs;
}

}  // namespace rirazovar::testing
