#include "engine/feedback/feedback_outbox.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/address_space.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using Answer = testing::LoopbackServer::Answer;
using Names = std::vector<std::string>;

const FeedbackApp app{"linux", "1.4", "212", "Debian GNU/Linux 12", "PC", "en"};

FeedbackReport outboxReport(const std::string& id, bool withScreenshot = false)
{
    return FeedbackReport(id, FeedbackTag::bug, "It broke: " + id, std::nullopt, std::chrono::system_clock::now(), app,
                          "studio/fine-tune", {{"photos", FeedbackValue::number(3)}},
                          withScreenshot ? std::optional(std::vector<std::uint8_t>(64, 0xAB)) : std::nullopt);
}

void writeOutboxText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

Names names(const std::vector<fs::path>& files)
{
    Names result;
    for (const auto& file : files)
        result.push_back(file.filename().string());
    return result;
}

// The feedback service on a loopback server under "/api/", answering each POST with the next status
// the test queued (200 once they are used up), and an outbox in a scratch folder that trusts it.
class FeedbackOutboxTest : public ::testing::Test {
protected:
    testing::TemporaryFolder scratch;
    testing::LoopbackServer service;
    fs::path folder = scratch / "Feedback";
    std::optional<std::string> base = service.origin() + "/api/";
    std::mutex lock;
    std::deque<Answer> answers;

    void SetUp() override
    {
        service.route("POST", "/api/feedback", [this](const testing::LoopbackServer::Request&) {
            const std::lock_guard guard(lock);
            if (answers.empty())
                return Answer{};
            Answer next = answers.front();
            answers.pop_front();
            return next;
        });
    }

    void answerWith(std::initializer_list<int> statuses)
    {
        const std::lock_guard guard(lock);
        for (const int status : statuses)
            answers.push_back(Answer::json(JSON::object(), status));
    }

    [[nodiscard]] FeedbackOutbox outbox()
    {
        TransferSettings settings;
        settings.certificateAuthorities = service.certificateFile();
        return FeedbackOutbox(folder, [this] { return base ? Url::parse(*base) : std::nullopt; }, {}, settings);
    }

    [[nodiscard]] Names rejected() const
    {
        return fs::exists(folder / "rejected") ? testing::folderEntries(folder / "rejected") : Names{};
    }
};

TEST_F(FeedbackOutboxTest, KeepsEachReportPrivatelyUnderItsID)
{
    FeedbackOutbox box = outbox();
    EXPECT_TRUE(box.pending().empty());  // no folder yet
    const FeedbackReport first = outboxReport("a1", true);
    const fs::path file = box.enqueue(first);
    EXPECT_EQ(file, folder / "a1.json");
    EXPECT_EQ(testing::readText(file), first.encoded());
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::owner_all);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);

    // The same id again replaces the file; nothing else is left in the folder.
    const FeedbackReport again = outboxReport("a1");
    box.enqueue(again);
    EXPECT_EQ(testing::readText(file), again.encoded());
    EXPECT_EQ(testing::folderEntries(folder), Names{"a1.json"});

    // An id that is no plain file name names no file.
    for (const std::string id : {"", "..", "../escape", "a/b"})
        EXPECT_THROW(box.enqueue(outboxReport(id)), std::invalid_argument) << id;
    EXPECT_EQ(testing::folderEntries(scratch.path()), Names{"Feedback"});
}

TEST_F(FeedbackOutboxTest, PostsTheDocumentToTheFeedbackPath)
{
    FeedbackOutbox box = outbox();
    const FeedbackReport sent = outboxReport("p1", true);
    box.enqueue(sent);
    base = service.origin() + "/api";  // without the final "/" the path is appended all the same
    EXPECT_EQ(box.flush(), 1);
    const auto requests = service.requests("/api/feedback");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, sent.encoded());
    EXPECT_TRUE(box.pending().empty());
}

TEST_F(FeedbackOutboxTest, FollowsTheServicesAnswers)
{
    enum class Fate { gone, pending, rejected };
    const struct {
        const char* name;
        bool screenshot;
        std::initializer_list<int> statuses;
        FeedbackOutbox::Outcome outcome;
        Fate fate;
        std::size_t requests;
        bool copyWithoutPicture;
    } cases[] = {
        {"201", false, {201}, FeedbackOutbox::Outcome::sent, Fate::gone, 1, false},
        {"503", false, {503}, FeedbackOutbox::Outcome::kept, Fate::pending, 1, false},
        {"413 then 201", true, {413, 201}, FeedbackOutbox::Outcome::sent, Fate::gone, 2, true},
        {"413 twice", true, {413, 413}, FeedbackOutbox::Outcome::rejected, Fate::rejected, 2, true},
        {"413 then 400", true, {413, 400}, FeedbackOutbox::Outcome::rejected, Fate::rejected, 2, true},
        {"413 then 500", true, {413, 500}, FeedbackOutbox::Outcome::kept, Fate::pending, 2, true},
        {"413 without picture", false, {413}, FeedbackOutbox::Outcome::rejected, Fate::rejected, 1, false},
        {"400", false, {400}, FeedbackOutbox::Outcome::rejected, Fate::rejected, 1, false},
        {"422", false, {422}, FeedbackOutbox::Outcome::rejected, Fate::rejected, 1, false},
        {"401", true, {401}, FeedbackOutbox::Outcome::kept, Fate::pending, 1, false},
        {"429", false, {429}, FeedbackOutbox::Outcome::kept, Fate::pending, 1, false},
    };
    int run = 0;
    for (const auto& c : cases) {
        folder = scratch / ("Feedback-" + std::to_string(++run));
        FeedbackOutbox box = outbox();
        const std::size_t before = service.requests().size();
        answerWith(c.statuses);
        EXPECT_EQ(box.send(outboxReport("s", c.screenshot)), c.outcome) << c.name;
        answerWith(c.statuses);
        box.enqueue(outboxReport("s", c.screenshot));
        EXPECT_EQ(box.flush(), c.outcome == FeedbackOutbox::Outcome::sent ? 1 : 0) << c.name;
        EXPECT_EQ(box.pendingCount(), c.fate == Fate::pending ? 1u : 0u) << c.name;
        EXPECT_EQ(rejected(), c.fate == Fate::rejected ? Names{"s.json"} : Names{}) << c.name;
        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), before + 2 * c.requests) << c.name;
        if (c.copyWithoutPicture) {
            EXPECT_TRUE(requests.back().json()["screenshot"] == std::nullopt) << c.name;
            EXPECT_TRUE(requests[requests.size() - 2].json()["screenshot"].has_value()) << c.name;
        }
    }
}

TEST_F(FeedbackOutboxTest, StopsAtTheFirstReportKeptForLater)
{
    FeedbackOutbox box = outbox();
    for (const std::string id : {"r1", "r2", "r3"})
        box.enqueue(outboxReport(id));

    answerWith({503});
    EXPECT_EQ(box.flush(), 0);
    EXPECT_EQ(names(box.pending()), (Names{"r1.json", "r2.json", "r3.json"}));
    EXPECT_EQ(service.requests().size(), 1u);

    answerWith({200, 503});
    EXPECT_EQ(box.flush(), 1);
    EXPECT_EQ(names(box.pending()), (Names{"r2.json", "r3.json"}));
    EXPECT_EQ(service.requests().back().json()["id"], JSON("r2"));

    // No answer at all (nothing listens on the port) keeps the report and stops the flush.
    base = "https://127.0.0.1:1/api/";
    EXPECT_EQ(box.send(outboxReport("x")), FeedbackOutbox::Outcome::kept);
    EXPECT_EQ(box.flush(), 0);
    EXPECT_EQ(box.pendingCount(), 2u);

    // Without a service nothing is contacted and everything waits.
    base.reset();
    const std::size_t asked = service.requests().size();
    EXPECT_EQ(box.flush(), 0);
    EXPECT_EQ(box.pendingCount(), 2u);
    EXPECT_EQ(service.requests().size(), asked);

    base = service.origin() + "/api/";
    EXPECT_EQ(box.flush(), 2);
    EXPECT_TRUE(box.pending().empty());
    EXPECT_TRUE(rejected().empty());
}

TEST_F(FeedbackOutboxTest, RunsOneFlushAtATime)
{
    FeedbackOutbox box = outbox();
    box.enqueue(outboxReport("slow"));
    std::atomic<bool> arrived = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    service.route("POST", "/api/feedback", [&](const testing::LoopbackServer::Request&) {
        arrived = true;
        released.wait_for(std::chrono::seconds(10));
        return Answer::json(JSON::object());
    });
    auto first = std::async(std::launch::async, [&] { return box.flush(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!arrived && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(arrived) << "the first flush never reached the service";

    // The second returns at once and sends nothing, also not a report enqueued meanwhile.
    box.enqueue(outboxReport("later"));
    EXPECT_EQ(box.flush(), 0);
    release.set_value();
    testing::requireReady(first, "The end of the first flush");
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(names(box.pending()), Names{"later.json"});
    EXPECT_EQ(box.flush(), 1);
}

TEST_F(FeedbackOutboxTest, SetsAsideWhatIsNoReportAndNeverMoreThanTheLimit)
{
    FeedbackOutbox box = outbox();
    box.enqueue(outboxReport("real"));
    writeOutboxText(folder / "foreign.json", "not a report");
    // Never pending: an upper-case extension, another extension, a subfolder, the rejected folder.
    writeOutboxText(folder / "upper.JSON", outboxReport("upper").encoded());
    writeOutboxText(folder / "notes.txt", outboxReport("notes").encoded());
    fs::create_directories(folder / "sub.json");
    writeOutboxText(folder / "sub.json" / "inner.json", outboxReport("inner").encoded());
    fs::create_directories(folder / "rejected");
    writeOutboxText(folder / "rejected" / "foreign.json", "an older foreign file");
    fs::create_symlink(folder / "notes.txt", folder / "link.json");
    EXPECT_EQ(box.pendingCount(), 2u);

    EXPECT_EQ(box.flush(), 1);
    // The foreign file replaced the older one of its name among the rejected.
    EXPECT_EQ(rejected(), Names{"foreign.json"});
    EXPECT_EQ(testing::readText(folder / "rejected" / "foreign.json"), "not a report");
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(testing::folderEntries(folder), (Names{"link.json", "notes.txt", "rejected", "sub.json", "upper.JSON"}));

    // The 201st report sets the oldest aside; names ordered as made keep the order certain where the file
    // system gives files made in one tick the same time.
    const auto id = [](int k) {
        std::string name = std::to_string(k);
        return "r" + std::string(3 - name.size(), '0') + name;
    };
    for (int k = 0; k <= 200; ++k)
        box.enqueue(outboxReport(id(k)));
    EXPECT_EQ(box.pendingCount(), 200u);
    EXPECT_EQ(names(box.pending()).front(), "r001.json");
    EXPECT_EQ(rejected(), (Names{"foreign.json", "r000.json"}));
}

// The queue holds what was put there: a file larger than any report this program writes is set aside
// unread, and a document whose members break the report's limits is no report; neither is posted.
TEST_F(FeedbackOutboxTest, SetsAsideWhatIsLargerThanAReportCanBe)
{
    FeedbackOutbox box = outbox();
    box.enqueue(outboxReport("real"));
    const std::string sent = outboxReport("oversized").encoded();
    const auto withMember = [&](const std::string& key, const std::string& value) {
        JSON document = JSON::parse(sent);
        document.set(key, JSON(value));
        return document.pythonCompactText();
    };
    const auto withContextText = [&](std::size_t characters) {
        JSON document = JSON::parse(sent);
        document.set("context", JSON::object({{"stage", std::string(characters, 'x')}}));
        return document.pythonCompactText();
    };
    const struct {
        const char* name;
        std::string document;
        bool posted;
    } cases[] = {
        {"message-2000", withMember("message", std::string(2000, 'm')), true},
        {"message-2001", withMember("message", std::string(2001, 'm')), false},
        {"message-2000-accented", withMember("message", [] {
             std::string text;
             for (int k = 0; k < 2000; ++k)
                 text += "e\u0301";
             return text;
         }()), true},
        {"screen-81", withMember("screen", std::string(81, 's')), false},
        {"email-255", withMember("email", std::string(245, 'a') + "@b.example"), false},
        {"context-200", withContextText(200), true},
        {"context-201", withContextText(201), false},
        {"screenshot-560000", withMember("screenshot", std::string(FeedbackReport::maxScreenshotText, 'A')), true},
        {"screenshot-560001", withMember("screenshot", std::string(FeedbackReport::maxScreenshotText + 4, 'A')), false},
        {"message-64MiB", withMember("message", std::string(std::size_t{64} << 20, 'm')), false},
    };
    for (const auto& c : cases)
        writeOutboxText(folder / (std::string(c.name) + ".json"), c.document);
    // A document of exactly the largest size is read; one byte more is not (the other member is ignored).
    const std::size_t frame = withMember("pad", "").size();
    writeOutboxText(folder / "padded-largest.json", withMember("pad", std::string(FeedbackReport::maxDocumentBytes - frame, ' ')));
    writeOutboxText(folder / "padded-larger.json", withMember("pad", std::string(FeedbackReport::maxDocumentBytes - frame + 1, ' ')));
    ASSERT_EQ(fs::file_size(folder / "padded-largest.json"), FeedbackReport::maxDocumentBytes);

    std::size_t posted = 2;  // "real" and "padded-largest"
    Names setAside{"padded-larger.json"};
    for (const auto& c : cases) {
        if (c.posted)
            ++posted;
        else
            setAside.push_back(std::string(c.name) + ".json");
    }
    std::sort(setAside.begin(), setAside.end());
    EXPECT_EQ(box.flush(), static_cast<std::int64_t>(posted));
    EXPECT_TRUE(box.pending().empty());
    EXPECT_EQ(rejected(), setAside);
    EXPECT_EQ(service.requests("/api/feedback").size(), posted);
}

// A file of 3 GB in the queue (one that claims it, taking no room) is set aside without being read.
TEST_F(FeedbackOutboxTest, SetsAsideAHugeFileUnreadAtFlatMemory)
{
    FeedbackOutbox box = outbox();
    testing::writeSparse(folder.parent_path() / "huge.json", "{", std::uintmax_t{3} << 30);
    fs::create_directories(folder);
    fs::rename(folder.parent_path() / "huge.json", folder / "huge.json");
    box.enqueue(outboxReport("later"));
    base.reset();  // the flush stops at the real report, which waits for a service
    const std::int64_t growth = testing::addressSpaceGrowth([&] { (void)box.flush(); });
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 16 * 1024) << "kilobytes reserved";
    EXPECT_EQ(rejected(), Names{"huge.json"});
    EXPECT_EQ(names(box.pending()), Names{"later.json"});
}

// Every report the form can make fits the largest document the queue reads: each text at its most
// characters of the longest kind, a picture of the largest size, the system's facts at their largest.
TEST(FeedbackReportLimits, TheLargestReportFitsTheLargestDocument)
{
    const std::string longest = "\U0001F469\U0001F3FB\u200D\u2764\uFE0F\u200D\U0001F48B\u200D\U0001F468\U0001F3FC";
    const auto repeated = [&](std::size_t count) {
        std::string text;
        for (std::size_t k = 0; k < count; ++k)
            text += longest;
        return text;
    };
    FeedbackReport::Context context;
    for (const FeedbackContext::Key key : FeedbackContext::allKeys)
        context.insert_or_assign(std::string(FeedbackContext::rawValue(key)), FeedbackValue::text(repeated(FeedbackReport::maxContextText)));
    const std::string control(FeedbackApp::maxFileFactBytes, '\x01');
    const FeedbackApp facts{"linux", "0.1.0", "0123abc", control, control, "pt"};
    const FeedbackReport largest("0f0e0d0c-0b0a-0908-0706-050403020100", FeedbackTag::compliment,
                                 repeated(FeedbackReport::maxMessage), std::string(240, 'a') + "@b.example",
                                 std::chrono::system_clock::now(), facts, repeated(FeedbackReport::maxScreen), context,
                                 std::vector<std::uint8_t>(FeedbackReport::maxScreenshotBytes, 0xFF));
    ASSERT_TRUE(largest.screenshot() && largest.email());
    const std::string document = largest.encoded();
    EXPECT_LE(document.size(), FeedbackReport::maxDocumentBytes);
    EXPECT_EQ(FeedbackReport::read(std::span(reinterpret_cast<const std::uint8_t*>(document.data()), document.size())), largest);
}

TEST(FeedbackOutboxOrder, OlderFirstThenByName)
{
    using File = FeedbackOutbox::PendingFile;
    const auto at = [](int seconds) { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds)); };
    std::vector<File> files{{"/f/c.json", at(5)}, {"/f/b.json", at(5)}, {"/f/z.json", at(1)}, {"/f/a.json", at(9)}};
    FeedbackOutbox::sortOldestFirst(files);
    Names order;
    for (const File& file : files)
        order.push_back(file.path.filename().string());
    EXPECT_EQ(order, (Names{"z.json", "b.json", "c.json", "a.json"}));
}

}  // namespace
}  // namespace rirazovar
