#include "OrvaneCore/Clients/CrashReportReading.hpp"
#include "Base/Json.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;

const Date when = Date::fromUnixSeconds(1765000000);

CrashReportSummary summaryOf(const std::string& text)
{
    auto summary = crashReports::summarize(text, when, "/r/Orvane-1.ips");
    EXPECT_TRUE(summary);
    return summary.value_or(CrashReportSummary{});
}

TEST(CrashReportSummary, ExceptionLinesJoinTypeSignalAndTheFirstDetail)
{
    struct Case {
        const char* body;
        const char* exception;
    };
    const Case cases[] = {
        {R"({"exception":{"type":"EXC_BAD_ACCESS","signal":"SIGSEGV"}})", "EXC_BAD_ACCESS SIGSEGV"},
        {R"({"exception":{"type":"EXC_CRASH"}})", "EXC_CRASH"},
        {R"({"exception":{"signal":"SIGABRT"}})", "SIGABRT"},
        {R"({"exception":{"signal":"SIGABRT"},"termination":{"details":["abort() called","x"]}})",
         "SIGABRT \u2014 abort() called"},
        {R"({"termination":{"details":["only the detail"]}})", "only the detail"},
        {R"({"exception":{"type":"T"},"termination":{"details":[]}})", "T"},
        {R"({"exception":{"type":5},"termination":{"details":["a",1]}})", "unknown"},
        {"not json", "unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(summaryOf(std::string("{}\n") + c.body).exception, c.exception) << c.body;
}

TEST(CrashReportSummary, FrameLinesNameTheImageAndSymbolOrAQuestionMark)
{
    const Json images = Json::parse(R"([{"name":"orvane-dazav"},{"name":"libc.so.6"},{"size":1}])");
    struct Case {
        const char* frame;
        const char* line;
    };
    const Case cases[] = {
        {R"({"imageIndex":1,"symbol":"abort"})", "libc.so.6  abort"},
        {R"({"imageIndex":3,"symbol":"main"})", "?  main"},
        {R"({"imageIndex":-1,"symbol":"main"})", "?  main"},
        {R"({"imageIndex":2,"symbol":"main"})", "?  main"},
        {R"({"imageIndex":0})", "orvane-dazav  ?"},
        {R"({})", "?  ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(crashReports::frameLine(Json::parse(c.frame), images), c.line) << c.frame;
}

TEST(CrashReportSummary, FramesComeFromTheFaultingThreadCutTo16)
{
    Json frames = Json::array();
    for (int i = 0; i < 40; ++i) frames.push_back({{"imageIndex", 0}, {"symbol", "f" + std::to_string(i)}});
    Json body = {{"threads", Json::array({Json{{"frames", Json::array({{{"symbol", "idle"}}})}}, Json{{"frames", frames}}})},
                 {"usedImages", Json::array({{{"name", "app"}}})}};
    struct Case {
        std::optional<int> faulting;
        std::size_t count;
        const char* first;
    };
    const Case cases[] = {{1, 16, "app  f0"}, {std::nullopt, 1, "?  idle"}, {-1, 0, ""}, {2, 0, ""}};
    for (const auto& c : cases) {
        Json b = body;
        if (c.faulting) b["faultingThread"] = *c.faulting;
        auto summary = summaryOf("{\"app_version\":\"1.2\"}\n" + b.dump());
        ASSERT_EQ(summary.frames.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(summary.frames.front(), c.first);
        }
        EXPECT_EQ(summary.version, "1.2");
    }
    Json b = body;
    b["faultingThread"] = 1;
    auto mail = summaryOf("{}\n" + b.dump()).emailBody();
    EXPECT_NE(mail.find("  app  f11\n\n(Sent by hand"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("f12"), std::string::npos);
}

TEST(CrashReportSummary, UnreadableTextGivesNothingAndBrokenPartsGiveDefaults)
{
    EXPECT_FALSE(crashReports::summarize("{\"app_version\":\"1\"}", when, "/r/x.ips"));
    EXPECT_FALSE(crashReports::summarize("{}\n\xff\xfe", when, "/r/x.ips"));
    auto summary = summaryOf("not json\n{\"exception\":{\"type\":\"T\"}}");
    EXPECT_EQ(summary.version, "unknown");
    EXPECT_EQ(summary.exception, "T");
    EXPECT_EQ(summary.name, "Orvane-1.ips");
    EXPECT_EQ(summary.date, when);
}

class LatestCrashReportTest : public ::testing::Test {
protected:
    TemporaryFolder folder{"orvane-reports"};

    void write(const std::string& name, const std::string& text, int minutesAgo)
    {
        auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
    }
};

TEST_F(LatestCrashReportTest, TheNewestOwnReportIsReadAndOnlyIt)
{
    EXPECT_FALSE(crashReports::latest(folder.path() / "missing"));
    write("Other-2026.ips", "{}\n{}", 0);
    write("Orvane-2026.crash", "{}\n{}", 0);
    EXPECT_FALSE(crashReports::latest(folder.path()));

    write("Orvane-old.ips", "{\"app_version\":\"old\"}\n{}", 10);
    write("Orvane-new.ips", "{\"app_version\":\"new\"}\n{}", 5);
    auto newest = crashReports::latest(folder.path());
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->name, "Orvane-new.ips");
    EXPECT_EQ(newest->version, "new");

    // An unreadable newest report hides the older ones.
    write("Orvane-newest.ips", "no line feed", 1);
    EXPECT_FALSE(crashReports::latest(folder.path()));
}

TEST(CrashReportSummaryEquality, SummariesDifferingOnlyInPathDiffer)
{
    auto a = crashReports::summarize("{}\n{}", when, "/a/Orvane-1.ips");
    auto b = crashReports::summarize("{}\n{}", when, "/b/Orvane-1.ips");
    EXPECT_NE(a, b);
}

} // namespace
} // namespace orvane
