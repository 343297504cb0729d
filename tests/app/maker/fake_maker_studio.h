#pragma once
// The application model as the maker's screens see it, played by a test: it publishes what the test
// sets (and tells the screens following it) and records the calls the screens make.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/maker/maker_model.h"
#include "app/maker/maker_studio.h"
#include "engine/core/subject.h"

namespace rirazovar::testing {

class FakeMakerStudio : public MakerStudio {
public:
    [[nodiscard]] MakerModel* maker() const override { return maker_; }
    [[nodiscard]] const BuildProgress& build() const override { return build_; }
    [[nodiscard]] const std::optional<QString>& buildError() const override { return buildError_; }
    [[nodiscard]] const std::optional<Gathering>& gathering() const override { return gathering_; }

    QMetaObject::Connection whenChanged(Change change, const QObject* context, std::function<void()> call) override
    {
        followers_.push_back({change, QPointer<QObject>(const_cast<QObject*>(context)), std::move(call)});
        return {};
    }

    void showSubjectChooser() override { calls.append(QStringLiteral("people")); }
    void showMaker(const ChosenSubject& subject) override
    {
        calls.append(QStringLiteral("occasion ") + QString::fromStdString(subject.name));
    }
    void finishMaker() override { calls.append(QStringLiteral("finish")); }
    void returnToMaker() override { calls.append(QStringLiteral("return")); }
    void leaveMaker() override { calls.append(QStringLiteral("leave")); }

    void setMaker(MakerModel* maker)
    {
        maker_ = maker;
        tell(Change::maker);
    }
    void setBuild(BuildProgress build)
    {
        build_ = std::move(build);
        tell(Change::build);
    }
    void setBuildError(std::optional<QString> error)
    {
        buildError_ = std::move(error);
        tell(Change::buildError);
    }
    void setGathering(std::optional<Gathering> gathering)
    {
        gathering_ = std::move(gathering);
        tell(Change::gathering);
    }
    // A gathering of the subject, done or not.
    void gather(bool done)
    {
        setGathering(Gathering{"/projects/Anna", ChosenSubject{Subject(Subject::Person{"P-1"}), "Anna", 120, std::nullopt},
                               std::nullopt, 420, done, std::nullopt});
    }

    // What the screens asked, in order: "people", "occasion <name>", "finish", "return", "leave".
    QStringList calls;

private:
    struct Follower {
        Change change;
        QPointer<QObject> context;
        std::function<void()> call;
    };
    void tell(Change change)
    {
        const auto followers = followers_;
        for (const auto& follower : followers)
            if (follower.change == change && follower.context)
                follower.call();
    }

    MakerModel* maker_ = nullptr;
    BuildProgress build_;
    std::optional<QString> buildError_;
    std::optional<Gathering> gathering_;
    std::vector<Follower> followers_;
};

}  // namespace rirazovar::testing
