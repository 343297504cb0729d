#include "engine/feedback/feedback_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

void writeAppText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

TEST(FeedbackApp, NamesTheMachineByItsFirmware)
{
    const testing::TemporaryFolder scratch;
    const struct {
        std::optional<std::string> productName;
        std::string device;
        std::string firmware;  // the problem report's: nothing in place of "PC"
    } cases[] = {
        {"ThinkPad X1 Carbon Gen 11\n", "ThinkPad X1 Carbon Gen 11", "ThinkPad X1 Carbon Gen 11"},
        {" \n", "PC", ""},
        {"", "PC", ""},
        {std::nullopt, "PC", ""},  // no such file
    };
    for (const auto& c : cases) {
        const auto file = scratch / "product_name";
        std::filesystem::remove(file);
        if (c.productName)
            writeAppText(file, *c.productName);
        EXPECT_EQ(FeedbackApp::deviceModel(file), c.device) << c.productName.value_or("none");
        EXPECT_EQ(FeedbackApp::firmwareProductName(file), c.firmware) << c.productName.value_or("none");
    }
}

TEST(FeedbackApp, NamesTheSystemByItsReleaseFile)
{
    const testing::TemporaryFolder scratch;
    const struct {
        std::string osRelease;
        std::string name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Fedora Linux 40 (Workstation Edition)'\n", "Fedora Linux 40 (Workstation Edition)"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"NAME=Something\n", "Linux"},
        {"PRETTY_NAME=\"\"\n", "Linux"},
    };
    for (const auto& c : cases) {
        writeAppText(scratch / "os-release", c.osRelease);
        EXPECT_EQ(FeedbackApp::systemName({scratch / "missing", scratch / "os-release"}), c.name) << c.osRelease;
    }
    EXPECT_EQ(FeedbackApp::systemName({scratch / "missing"}), "Linux");

    const FeedbackApp app = FeedbackApp::current("de", "1.4", std::nullopt);
    EXPECT_EQ(app.platform, "linux");
    EXPECT_EQ(app.version, "1.4");
    EXPECT_EQ(app.build, "?");
    EXPECT_EQ(app.language, "de");
    EXPECT_EQ(app.os, FeedbackApp::systemName());
    EXPECT_EQ(app.device, FeedbackApp::deviceModel());
}

}  // namespace
}  // namespace rirazovar
