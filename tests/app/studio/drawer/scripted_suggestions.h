#pragma once
// The suggestion index as a test writes it beforehand: each question takes the next step of the script
// (an answer, or an error thrown), waiting first for release() when the step is held; every question is
// recorded with what it asked. Past the end of the script the index answers that it is still busy (or
// what answerFromNowOn() gave).
// Answers and suggestion records are built by the helpers below.
#include <QSemaphore>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/studio/drawer/suggestions_model.h"
#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "tests/support/app/bounded_waits.h"

namespace rirazovar::testing {

// An answer while the index is still being built.
inline JSON busyAnswer(std::int64_t done, std::int64_t total)
{
    return JSON::object({{"layout_id", JSON()},
                         {"index", JSON::object({{"busy", true}, {"done", done}, {"total", total}})},
                         {"items", JSON::array()},
                         {"total", 0}});
}

// A page of suggestions ranked for the layout (none: the answer names no layout).
inline JSON pageAnswer(std::optional<std::string> layoutID, JSON::Array items, std::int64_t total,
                       std::optional<std::int64_t> analysed = std::nullopt)
{
    JSON answer = JSON::object({{"layout_id", layoutID ? JSON(*layoutID) : JSON()},
                                {"index", JSON::object({{"busy", false}, {"done", 0}, {"total", 0}})},
                                {"items", JSON(std::move(items))},
                                {"total", total}});
    if (analysed)
        answer.set("analysed", *analysed);
    return answer;
}

// One suggested tile: the photo in the tile at the slot.
inline JSON suggestion(const std::string& id, std::int64_t slot, const std::string& reason = "Looks similar",
                       bool favorite = false, bool kept = false, JSON::Array similar = {})
{
    return JSON::object({{"id", id},
                         {"slot", slot},
                         {"reason", reason},
                         {"favorite", favorite},
                         {"kept", kept},
                         {"similar_photos", JSON(std::move(similar))}});
}

// A record of "similar_photos".
inline JSON similarPhoto(const std::string& id, std::int64_t slot) { return JSON::object({{"id", id}, {"slot", slot}}); }

class ScriptedIndex {
public:
    struct Step {
        std::optional<JSON> answer;
        std::optional<std::string> engineError;  // thrown as EngineError
        std::optional<std::string> otherError;   // thrown as another error
        bool held = false;
    };

    void answer(JSON value, bool held = false) { push({std::move(value), std::nullopt, std::nullopt, held}); }
    void failWithEngineError(std::string message) { push({std::nullopt, std::move(message), std::nullopt, false}); }
    void failWithOtherError(std::string message) { push({std::nullopt, std::nullopt, std::move(message), false}); }
    // What every question past the end of the script answers.
    void answerFromNowOn(JSON value)
    {
        const std::lock_guard lock(state_->mutex);
        state_->fallback = std::move(value);
    }
    // Lets one held question answer.
    void release() { state_->gate.release(); }

    [[nodiscard]] SuggestionsModel::Search search() const
    {
        return [state = state_](const SuggestionsModel::Query& query) {
            Step step;
            {
                const std::lock_guard lock(state->mutex);
                step.answer = state->fallback;
                state->queries.push_back(query);
                if (!state->steps.empty()) {
                    step = std::move(state->steps.front());
                    state->steps.pop_front();
                }
            }
            if (step.held)
                testing::passGate(state->gate);
            if (step.engineError)
                throw EngineError(*step.engineError);
            if (step.otherError)
                throw std::runtime_error(*step.otherError);
            return *step.answer;
        };
    }

    [[nodiscard]] std::vector<SuggestionsModel::Query> queries() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->queries;
    }
    [[nodiscard]] std::size_t questions() const { return queries().size(); }

private:
    void push(Step step)
    {
        const std::lock_guard lock(state_->mutex);
        state_->steps.push_back(std::move(step));
    }

    // Shared with the questions, which may outlive the test's script (a model let go mid-question).
    struct State {
        std::mutex mutex;
        std::deque<Step> steps;
        std::vector<SuggestionsModel::Query> queries;
        JSON fallback = busyAnswer(0, 0);
        QSemaphore gate;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace rirazovar::testing
