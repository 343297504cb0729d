#pragma once
// A platform for Photos access that the tests steer: the system's answer, the errno each database path
// gives when it is opened (a readable file by default when it exists), a gate that holds library tests
// until the test lets them go, the folders the panel answers with, and records of what was asked.
#include <QSemaphore>
#include <QString>
#include <atomic>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/access/access_platform.h"
#include "tests/support/app/bounded_waits.h"

namespace rirazovar::testing {

class FakeAccessPlatform {
public:
    struct PanelRequest {
        std::filesystem::path folder;
        QString prompt;
        QString message;
    };

    explicit FakeAccessPlatform(std::filesystem::path home) : state_(std::make_shared<Shared>()) { state_->home = home; }
    // A test held at the gate never outlives the test that held it.
    ~FakeAccessPlatform() { stopHolding(); }
    FakeAccessPlatform(const FakeAccessPlatform&) = delete;
    FakeAccessPlatform& operator=(const FakeAccessPlatform&) = delete;

    // The platform for a model; it shares this object's state, which outlives the model's tests.
    [[nodiscard]] AccessPlatform platform() const
    {
        auto state = state_;
        return AccessPlatform{
            .authorization = [state] { return state->authorization.load(); },
            .openForReading =
                [state](const std::filesystem::path& file) {
                    if (state->holding.load())
                        testing::passGate(state->gate);
                    std::lock_guard lock(state->mutex);
                    state->opened.push_back(file);
                    if (auto answer = state->errors.find(file); answer != state->errors.end())
                        return answer->second;
                    std::error_code ignored;
                    return std::filesystem::is_regular_file(file, ignored) ? 0 : ENOENT;
                },
            .homeFolder = [state] { return state->home; },
            .chooseFolder =
                [state](const std::filesystem::path& folder, const QString& prompt, const QString& message) {
                    state->panels.push_back({folder, prompt, message});
                    std::optional<std::filesystem::path> answer;
                    if (!state->panelAnswers.empty()) {
                        answer = state->panelAnswers.front();
                        state->panelAnswers.pop_front();
                    }
                    return answer;
                },
            .relaunch = [state] { ++state->relaunches; },
            .warmCache = [state](const std::filesystem::path& library) { state->warmUps.push_back(library); },
        };
    }

    void setAuthorization(AccessPlatform::Authorization answer) { state_->authorization = answer; }
    // Opening this file fails with the error.
    void failOpening(const std::filesystem::path& file, int error)
    {
        std::lock_guard lock(state_->mutex);
        state_->errors[file] = error;
    }
    // Library tests wait at the gate until released, one per release.
    void hold() { state_->holding = true; }
    void release(int tests = 1) { state_->gate.release(tests); }
    void stopHolding()
    {
        state_->holding = false;
        state_->gate.release(100);
    }
    void answerPanel(std::optional<std::filesystem::path> folder) { state_->panelAnswers.push_back(std::move(folder)); }

    [[nodiscard]] std::vector<std::filesystem::path> opened() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->opened;
    }
    [[nodiscard]] const std::vector<PanelRequest>& panels() const { return state_->panels; }
    [[nodiscard]] int relaunches() const { return state_->relaunches; }
    [[nodiscard]] const std::vector<std::filesystem::path>& warmUps() const { return state_->warmUps; }

private:
    struct Shared {
        std::atomic<AccessPlatform::Authorization> authorization = AccessPlatform::Authorization::authorized;
        std::atomic<bool> holding = false;
        QSemaphore gate;
        mutable std::mutex mutex;
        std::map<std::filesystem::path, int> errors;
        std::vector<std::filesystem::path> opened;
        std::filesystem::path home;
        std::deque<std::optional<std::filesystem::path>> panelAnswers;
        std::vector<PanelRequest> panels;
        int relaunches = 0;
        std::vector<std::filesystem::path> warmUps;
    };
    std::shared_ptr<Shared> state_;
};

}  // namespace rirazovar::testing
