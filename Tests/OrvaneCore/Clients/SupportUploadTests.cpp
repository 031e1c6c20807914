/*
 * Checks the bodies of crash reports and feedback, the configuration that decides where they go,
 * and the sending itself. The first tests compare bodies and endpoints without any network, and a
 * fake client then shows when nothing is sent at all. The last group posts to an HTTPS server on
 * the loopback to cover answers, certificates, refused connections and cancellation. That server
 * is shared by its tests and keeps the requests it has received, so they look requests up by path
 * or compare counts.
 */
#include "OrvaneCore/Clients/CrashReportUploader.hpp"
#include "OrvaneCore/Clients/FeedbackUploader.hpp"
#include "OrvaneCore/Clients/SupportUploadConfiguration.hpp"
#include "Platform/Network/CurlHttpClient.hpp"
#include "Platform/Network/FakeHttpClient.hpp"
#include "Store/WorkerPool.hpp"

#include "Support/LoopbackHttpsServer.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sys/stat.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpsServer;
using Kind = FeedbackSubmission::Kind;

// Frames are numbered from 0 in the same form that framesJson uses, so the two can be compared for
// any count.
CrashReportSummary summary(std::size_t frameCount)
{
    CrashReportSummary report;
    report.name = "Orvane-2026-12-15-101500.ips";
    report.version = "0.1.0";
    report.exception = "Segmentation fault SIGSEGV \u2014 SEGV_MAPERR at 0x0";
    for (std::size_t i = 0; i < frameCount; ++i)
        report.frames.push_back("orvane-dazav  frame" + std::to_string(i));
    report.path = "/tmp/" + report.name;
    return report;
}

Json framesJson(std::size_t count)
{
    Json frames = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        frames.push_back("orvane-dazav  frame" + std::to_string(i));
    return frames;
}

// Members travel in no fixed order.
nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

TEST(CrashReportUpload, TheBodyCarriesVersionExceptionFramesAndOnlyTheGivenStageAndNote)
{
    struct Case {
        std::size_t frames;
        std::optional<std::string> stage;
        std::optional<std::string> note;
        Json expected;
    };
    const std::string exception = summary(0).exception;
    // The optional members appear only when given, and the note keeps its spaces and line break.
    // The last case has 41 frames but expects 40: the body keeps the first 40, frame0 to frame39,
    // and drops the rest.
    const Case cases[] = {
        {2, std::nullopt, std::nullopt, {{"version", "0.1.0"}, {"exception", exception}, {"frames", framesJson(2)}}},
        {0, "cleanup", "  it froze\n", {{"version", "0.1.0"}, {"exception", exception}, {"frames", Json::array()},
                                        {"stage", "cleanup"}, {"note", "  it froze\n"}}},
        {41, std::nullopt, "x", {{"version", "0.1.0"}, {"exception", exception}, {"frames", framesJson(40)},
                                 {"note", "x"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrashReportUploader::body(summary(c.frames), c.stage, c.note), c.expected) << c.expected.dump();
}

TEST(FeedbackUpload, TheBodyTrimsTheMessageAndSendsAReplyAddressOnlyWhenOneIsLeft)
{
    struct Case {
        FeedbackSubmission submission;
        Json expected;
    };
    const Json base = {{"version", "1.4 (87)"}, {"os_version", "Debian GNU/Linux 12, Linux 6.1.0"}};
    // Adds a case's own members to the two that every feedback body carries.
    auto with = [&](Json extra) {
        Json all = base;
        all.update(extra);
        return all;
    };
    // Only the ends of the message are trimmed, so its inner line break stays. A reply address of
    // nothing but blanks leaves reply_to out, while any other text is sent trimmed without a check
    // that it is an address, as the case with word shows.
    const Case cases[] = {
        {{Kind::problem, "\n\n  the key sticks\nafter sleep \n", ""},
         with({{"kind", "problem"}, {"message", "the key sticks\nafter sleep"}})},
        {{Kind::praise, "fast", "   "}, with({{"kind", "praise"}, {"message", "fast"}})},
        {{Kind::suggestion, "x", "\n"}, with({{"kind", "suggestion"}, {"message", "x"}})},
        {{Kind::suggestion, "x", "  ana@example.org \n"},
         with({{"kind", "suggestion"}, {"message", "x"}, {"reply_to", "ana@example.org"}})},
        {{Kind::suggestion, "x", "word"}, with({{"kind", "suggestion"}, {"message", "x"}, {"reply_to", "word"}})},
    };
    // Both sides are parsed into a type that sorts its keys, so a difference in member order does
    // not fail the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(unordered(FeedbackUploader::body(c.submission, "1.4 (87)", "Debian GNU/Linux 12, Linux 6.1.0")),
                  unordered(c.expected))
            << c.expected.dump();

    // A missing version or build number shows as a question mark, so the text keeps its shape.
    EXPECT_EQ(FeedbackUploader::versionText("1.4", "87"), "1.4 (87)");
    EXPECT_EQ(FeedbackUploader::versionText("1.4", std::nullopt), "1.4 (?)");
    EXPECT_EQ(FeedbackUploader::versionText(std::nullopt, std::nullopt), "? (?)");
}

// The thank-you line promises a reply exactly when the upload carried an address to reply to.
TEST(FeedbackUpload, TheThankYouLineAndTheUploadTrimTheReplyAddressAlike)
{
    for (const std::string replyTo : {"", "   ", "\n", " \t\n ", " ana@example.org ", "\nana@example.org", "word"}) {
        const FeedbackSubmission submission{Kind::suggestion, "hello", replyTo};
        const Json body = FeedbackUploader::body(submission, "v", "os");
        const auto line = submission.thankYouReplyLine();
        // Both sides decide on the trimmed address: a tab and line breaks alone give neither a
        // line nor a member.
        EXPECT_EQ(line.has_value(), body.contains("reply_to")) << '"' << replyTo << '"';
        if (line) {
            // The line repeats the address as typed, outer spaces included; trimming only decides
            // whether there is a line.
            EXPECT_EQ(*line, "We'll reply to " + replyTo + " if there's something to say.");
        }
    }
}

TEST(FeedbackKind, RawValuesTitlesAndConstruction)
{
    const std::pair<Kind, std::pair<const char*, const char*>> kinds[] = {
        {Kind::suggestion, {"suggestion", "Suggestion"}},
        {Kind::problem, {"problem", "Something's wrong"}},
        {Kind::praise, {"praise", "Something you like"}},
    };
    for (const auto& [kind, texts] : kinds) {
        EXPECT_EQ(rawValue(kind), texts.first);
        EXPECT_EQ(title(kind), texts.second);
        EXPECT_EQ(feedbackKind(texts.first), kind);
    }
    // Only the exact raw values are recognised: neither a capital letter nor a title is accepted.
    EXPECT_EQ(feedbackKind("Problem"), std::nullopt);
    EXPECT_EQ(feedbackKind("Something's wrong"), std::nullopt);
}

TEST(SupportUploadConfiguration, OnlyAPrivateFileWithAnHttpsHostGivesEndpoints)
{
    TemporaryFolder home("support-config");
    const fs::path file = home.path() / SupportUploadConfiguration::fileName;
    struct Case {
        const char* name;
        std::string content;
        fs::perms mode;
        std::optional<std::string> crashEndpoint;
    };
    // A host counts only if the file grants nothing to others and holds an object with an https
    // text value. Blanks around the host are dropped, and a host ending in /support/ gives
    // /support/api/crash with a single slash at the join. A host with a query is refused, since a
    // path cannot simply be added after it.
    const Case cases[] = {
        {"private", R"({"OrvaneWebHost": " https://orvane.example "})", fs::perms::owner_read | fs::perms::owner_write,
         "https://orvane.example/api/crash"},
        {"with a path", R"({"OrvaneWebHost": "https://orvane.example/support/"})", fs::perms::owner_read,
         "https://orvane.example/support/api/crash"},
        {"readable by others", R"({"OrvaneWebHost": "https://orvane.example"})",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read, std::nullopt},
        {"plain http", R"({"OrvaneWebHost": "http://orvane.example"})", fs::perms::owner_read, std::nullopt},
        {"a query", R"({"OrvaneWebHost": "https://orvane.example/?to=x"})", fs::perms::owner_read, std::nullopt},
        {"not an object", R"(["https://orvane.example"])", fs::perms::owner_read, std::nullopt},
        {"not a text", R"({"OrvaneWebHost": 5})", fs::perms::owner_read, std::nullopt},
    };
    // Made once, before any file exists. The answers below differ from case to case, so the file
    // is read at each endpoint call and not here.
    const auto configuration = SupportUploadConfiguration::file(file);
    for (const auto& c : cases) {
        // An earlier case may have left the file read-only, which would stop an ordinary user from
        // opening it for writing.
        fs::remove(file);
        // The temporary stream is closed at the end of this statement, so the content is complete
        // before the mode changes and the file is read.
        std::ofstream(file) << c.content;
        fs::permissions(file, c.mode);
        EXPECT_EQ(configuration.endpoint(CrashReportUploader::path), c.crashEndpoint) << c.name;
    }
    fs::remove(file);
    EXPECT_EQ(configuration.endpoint(FeedbackUploader::path), std::nullopt) << "no file";
    // A folder at the file's path must count as no configuration and not raise an error.
    fs::create_directory(file);
    EXPECT_EQ(configuration.endpoint(FeedbackUploader::path), std::nullopt) << "a folder";
}

TEST(SupportUpload, WithoutAHostOrWithABlankMessageNothingIsSent)
{
    // Shared by all the sends here, so one look at its requests at the end covers them all.
    FakeHttpClient http;
    const auto none = SupportUploadConfiguration::fixed(Json::object());
    EXPECT_FALSE(CrashReportUploader::live(none, http.client()).send(summary(1), std::nullopt, std::nullopt));
    EXPECT_FALSE(FeedbackUploader::live(none, http.client()).send({Kind::praise, "fast", ""}));
    // With a host configured, the blank message is the only reason left for the next send to fail.
    const auto host = SupportUploadConfiguration::fixed({{SupportUploadConfiguration::webHostKey, "https://h.example"}});
    EXPECT_FALSE(FeedbackUploader::live(host, http.client()).send({Kind::praise, " \n\t", "a@b"}));
    EXPECT_TRUE(http.requests().empty());
}

TEST(SupportUpload, TheRegistryValues)
{
    // The two test values answer differently: a crash report counts as not sent, feedback as sent.
    // A test that needs the other outcome has to override the client.
    EXPECT_FALSE(DependencyKey<CrashReportUploader>::testValue().send(summary(0), std::nullopt, std::nullopt));
    EXPECT_TRUE(DependencyKey<FeedbackUploader>::testValue().send({Kind::praise, "fast", ""}));
}

// Starts one server for the whole suite, so its record of requests grows from test to test.
class SupportUploadOverHttps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new LoopbackHttpsServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // against a server that is not there.
    void SetUp() override { ASSERT_TRUE(server_->isRunning()) << "the loopback HTTPS server did not start"; }

    // The path becomes part of the host, and the uploader adds its own path behind it. A test thus
    // picks the server's behaviour by prefix, such as /status/404.
    static SupportUploadConfiguration hostAt(const std::string& path)
    {
        return SupportUploadConfiguration::fixed({{SupportUploadConfiguration::webHostKey, server_->url(path)}});
    }
    // Accepts the loopback server's certificate by way of its own CA file; a client made without
    // that file refuses it.
    static HttpClient trusting() { return curlHttpClient({.caBundlePath = server_->caPath()}); }
    // Returns the first request recorded for the path, so a test that reuses a path would be given
    // the older one.
    static std::optional<Json> requestTo(const std::string& path)
    {
        for (const auto& entry : server_->requests())
            if (entry.value("path", "") == path)
                return entry;
        return std::nullopt;
    }

    static LoopbackHttpsServer* server_;
};

LoopbackHttpsServer* SupportUploadOverHttps::server_ = nullptr;

TEST_F(SupportUploadOverHttps, BothUploadsPostJsonAndCountOnlyA2xxAnswer)
{
    struct Case {
        std::string host;
        bool accepted;
    };
    // Any 2xx answer counts, with or without content. A redirect counts as a failure because it is
    // not followed.
    const Case cases[] = {{"/status/200", true}, {"/status/204", true}, {"/status/404", false},
                          {"/status/500", false}, {"/redirect", false}};
    for (const auto& c : cases) {
        const auto crash = CrashReportUploader::live(hostAt(c.host), trusting());
        EXPECT_EQ(crash.send(summary(3), "cleanup", "it froze"), c.accepted) << c.host;
        const auto feedback = FeedbackUploader::live(hostAt(c.host), trusting());
        EXPECT_EQ(feedback.send({Kind::problem, " sticks \n", "ana@example.org"}), c.accepted) << c.host;

        const auto crashRequest = requestTo(c.host + CrashReportUploader::path);
        const auto feedbackRequest = requestTo(c.host + FeedbackUploader::path);
        // Stops the test here if either request is missing, since both are dereferenced below.
        ASSERT_TRUE(crashRequest && feedbackRequest) << c.host;
        // The same rules hold for both uploads: a JSON post that carries no authorization header.
        for (const auto& request : {*crashRequest, *feedbackRequest}) {
            EXPECT_EQ(request["method"], "POST");
            EXPECT_EQ(request["headers"].value("content-type", ""), "application/json");
            EXPECT_FALSE(request["headers"].contains("authorization"));
        }
        // Parsing gives an optional, so a body that is not JSON compares unequal to the expected
        // one and does not crash the test.
        EXPECT_EQ(json::parse((*crashRequest)["body"].get<std::string>()),
                  CrashReportUploader::body(summary(3), "cleanup", "it froze"));
        const auto feedbackBody = json::parse((*feedbackRequest)["body"].get<std::string>());
        ASSERT_TRUE(feedbackBody);
        EXPECT_EQ((*feedbackBody)["message"], "sticks");
        EXPECT_EQ((*feedbackBody)["reply_to"], "ana@example.org");
        EXPECT_TRUE((*feedbackBody)["os_version"].is_string());
    }
    EXPECT_FALSE(server_->received("/text")) << "a redirect is never followed";
}

TEST_F(SupportUploadOverHttps, AnUntrustedCertificateOrARefusedConnectionFails)
{
    // Earlier tests have left requests in the record, so only a change in their number tells
    // whether something got through.
    const auto before = server_->requests().size();
    EXPECT_FALSE(CrashReportUploader::live(hostAt("/status/200"), curlHttpClient())
                     .send(summary(1), std::nullopt, std::nullopt));
    EXPECT_FALSE(FeedbackUploader::live(hostAt("/status/200"), curlHttpClient()).send({Kind::praise, "fast", ""}));
    EXPECT_EQ(server_->requests().size(), before) << "nothing reaches a server that TLS did not verify";

    // Port 1 on the loopback has no listener.
    const auto refused = SupportUploadConfiguration::fixed({{SupportUploadConfiguration::webHostKey, "https://127.0.0.1:1"}});
    // Uses the client that accepts the server's certificate, so trust is not what makes these
    // sends fail.
    EXPECT_FALSE(CrashReportUploader::live(refused, trusting()).send(summary(1), std::nullopt, std::nullopt));
    EXPECT_FALSE(FeedbackUploader::live(refused, trusting()).send({Kind::praise, "fast", ""}));
}

// The transfer calls its abort check again and again while it waits. Once the server has recorded
// the request, that check cancels the token and then asks the uploader's own check, which has to
// notice the cancellation and end the transfer. The send then reports failure.
TEST_F(SupportUploadOverHttps, ACancelledSendStopsWhileTheServerIsSilent)
{
    const HttpClient real = trusting();
    const CancellationToken token;
    // Cancels the running effect once the server holds the request, as a cancelled root effect would.
    const HttpClient watching{.send = [&](const HttpRequest& request, const HttpAbortCheck& shouldAbort) {
        return real.send(request, [&] {
            // Waiting for the request to arrive makes sure that a running transfer is cancelled,
            // not one that has yet to start.
            if (server_->received("/hang" + std::string(CrashReportUploader::path)))
                token.cancel();
            return shouldAbort();
        });
    }};
    const auto uploader = CrashReportUploader::live(hostAt("/hang"), watching);
    std::promise<bool> outcome;
    const auto started = std::chrono::steady_clock::now();
    // Declared after everything its job refers to, so it is destroyed first and the job cannot
    // outlive the promise, the uploader or the token.
    WorkerPool workers;
    // Passing the token here ties it to the job; the uploader is never given it directly.
    workers.submit([&] { outcome.set_value(uploader.send(summary(1), std::nullopt, std::nullopt)); }, token);
    // Blocks until the worker has stored the result.
    EXPECT_FALSE(outcome.get_future().get());
    EXPECT_TRUE(token.isCancelled());
    // A send that ran into its timeout would also return false, so the elapsed time is what tells
    // the two apart.
    EXPECT_LT(std::chrono::steady_clock::now() - started, CrashReportUploader::timeout) << "it did not wait it out";
}

} // namespace
} // namespace orvane
