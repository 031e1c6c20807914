/*
 * Tests the client that posts raw text and a dictionary to a configured HTTPS endpoint and returns
 * either the cleaned text or an error. One group sends real requests with curl to a server on the
 * loopback interface, to cover certificates, redirects, bad answers and cancelling. The others use
 * a fake HTTP client, where requests can be counted and answers chosen exactly. Configuration
 * comes from fixed values or from a file that only its owner may access; without a valid endpoint
 * nothing is sent.
 */
#include "ZuvavUde/CloudCleanupClient.hpp"

#include "Platform/Log/Logger.hpp"
#include "Platform/Network/CurlHttpClient.hpp"
#include "Platform/Network/FakeHttpClient.hpp"
#include "Store/TestContext.hpp"
#include "Store/WorkerPool.hpp"

#include "Base/Text.hpp"

#include "Support/PlantedFifo.hpp"
#include "Support/LoopbackHttpsServer.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpsServer;

} // namespace

// GoogleTest finds this by argument-dependent lookup, which does not see into an unnamed
// namespace; that is why the unnamed namespace is closed before it and opened again after it.
void PrintTo(const CloudCleanupError& error, std::ostream* out)
{
    *out << description(error);
}

namespace {

// One server is started for the whole suite, so its list of requests grows from test to test.
// Tests look at the last entry or compare with a count taken beforehand, never with a fixed total.
class CloudCleanupOverHttps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new LoopbackHttpsServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->isRunning()) << "the loopback HTTPS server did not start"; }

    // The endpoint is padded with white space, so every test that uses this also relies on
    // trimming. Without a token the key is left out entirely. The server's own CA file is what
    // makes curl accept its certificate.
    static CloudCleanupClient clientFor(const std::string& path, std::optional<std::string> token = std::nullopt)
    {
        Json values = {{CloudCleanupConfiguration::endpointKey, "  " + server_->url(path) + " \n"}};
        if (token)
            values[CloudCleanupConfiguration::tokenKey] = *token;
        return CloudCleanupClient::live(CloudCleanupConfiguration::fixed(values),
                                        curlHttpClient({.caBundlePath = server_->caPath()}));
    }

    // Needs at least one recorded request, as back() on an empty list is undefined.
    static Json lastRequest() { return server_->requests().back(); }

    static LoopbackHttpsServer* server_;
};

LoopbackHttpsServer* CloudCleanupOverHttps::server_ = nullptr;

TEST_F(CloudCleanupOverHttps, PostsTheRawTextAndNormalizedDictionary)
{
    VoiceSettings settings;
    // Entries are trimmed, blank ones dropped and repeats removed with the first kept. Case
    // counts, so "Kafka" and "kafka" both stay.
    settings.customDictionary = {" Kafka ", "", "GitHub", "Kafka", "kafka", "  "};
    const auto result = clientFor("/text", "  s3cret-token \t").clean("push  it\nto kafka/main", settings);
    EXPECT_EQ(result, CloudCleanupResult(std::string("cleaned words")));

    const Json request = lastRequest();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["headers"]["content-type"], "application/json");
    EXPECT_EQ(request["headers"]["authorization"], "Bearer s3cret-token");
    const auto body = json::parse(request["body"].get<std::string>());
    ASSERT_TRUE(body);
    // Two fields and no more: nothing else from the settings may be sent along.
    EXPECT_EQ(body->size(), 2u);
    EXPECT_EQ((*body)["raw"], "push  it\nto kafka/main");
    EXPECT_EQ((*body)["dictionary"], Json({"Kafka", "GitHub", "kafka"}));
}

TEST_F(CloudCleanupOverHttps, WithoutATokenNoAuthorizationIsSent)
{
    // A token of white space only is treated like no token, so no empty Bearer header goes out.
    for (const std::optional<std::string>& token : {std::optional<std::string>(), std::optional<std::string>(" ")}) {
        EXPECT_EQ(clientFor("/text", token).clean("hello", {}), CloudCleanupResult(std::string("cleaned words")));
        EXPECT_FALSE(lastRequest()["headers"].contains("authorization"));
    }
}

// A line break would end the header and let the rest of the token pass as another one. The whole
// request is given up, not just the token, as the unchanged request count shows.
TEST_F(CloudCleanupOverHttps, ATokenWithALineBreakIsNotSent)
{
    const std::size_t before = server_->requests().size();
    const auto result = clientFor("/text", "tok\r\nX-Injected: 1").clean("hello", {});
    ASSERT_TRUE(std::holds_alternative<CloudCleanupError>(result));
    EXPECT_EQ(std::get<CloudCleanupError>(result), CloudCleanupError::transport({}));
    EXPECT_EQ(server_->requests().size(), before);
}

TEST_F(CloudCleanupOverHttps, FailedAnswersBecomeErrors)
{
    struct Case {
        const char* path;
        CloudCleanupError expected;
    };
    // Statuses 300 and 302 are errors just like 401 and 500. For the bodies there are three
    // outcomes: invalid when the answer cannot be read, empty when it holds no usable text,
    // oversized when it is too long. The empty details are enough, because errors compare by case
    // and not by wording.
    const Case cases[] = {
        {"/status/401", CloudCleanupError::httpStatus(401)},
        {"/status/500", CloudCleanupError::httpStatus(500)},
        {"/status/300", CloudCleanupError::httpStatus(300)},
        {"/redirect", CloudCleanupError::httpStatus(302)},
        {"/body/empty", CloudCleanupError::invalidResponse({})},
        {"/body/html", CloudCleanupError::invalidResponse({})},
        {"/body/array", CloudCleanupError::emptyResponse()},
        {"/body/blank", CloudCleanupError::emptyResponse()},
        {"/body/number", CloudCleanupError::emptyResponse()},
        {"/body/missing", CloudCleanupError::emptyResponse()},
        {"/body/huge", CloudCleanupError::oversizedResponse({})},
        {"/body/endless", CloudCleanupError::oversizedResponse({})},
        {"/body/rambling", CloudCleanupError::oversizedResponse({})},
    };
    // Counts by path and not in total, because the loop below adds requests of its own.
    const auto textRequests = [] {
        std::size_t count = 0;
        for (const auto& entry : server_->requests())
            count += entry["path"] == "/text" ? 1 : 0;
        return count;
    };
    const std::size_t textRequestsBefore = textRequests();
    for (const auto& c : cases) {
        const auto result = clientFor(c.path, "tok").clean("hello", {});
        ASSERT_TRUE(std::holds_alternative<CloudCleanupError>(result)) << c.path;
        EXPECT_EQ(std::get<CloudCleanupError>(result), c.expected) << c.path;
    }
    // The redirect was answered, not followed.
    EXPECT_EQ(textRequests(), textRequestsBefore);
}

TEST_F(CloudCleanupOverHttps, AnUntrustedCertificateIsRefused)
{
    Json values = {{CloudCleanupConfiguration::endpointKey, server_->url("/text")}};
    // The same server and path as in the passing tests, but without its CA file, so the failed
    // certificate check is the only difference.
    const auto client = CloudCleanupClient::live(CloudCleanupConfiguration::fixed(values), curlHttpClient());
    const auto result = client.clean("hello", {});
    ASSERT_TRUE(std::holds_alternative<CloudCleanupError>(result));
    EXPECT_EQ(std::get<CloudCleanupError>(result), CloudCleanupError::transport({}));
}

TEST_F(CloudCleanupOverHttps, AnAbandonedRequestIsAbortedWhileTheServerIsSilent)
{
    const HttpClient real = curlHttpClient({.caBundlePath = server_->caPath()});
    const CancellationToken token;
    // Gives up once the server holds the request, as the dictation session does at its budget.
    const HttpClient watching{.send = [&](const HttpRequest& request, const HttpAbortCheck& shouldAbort) {
        return real.send(request, [&] {
            if (server_->received("/hang"))
                token.cancel();
            return shouldAbort();
        });
    }};
    Json values = {{CloudCleanupConfiguration::endpointKey, server_->url("/hang")}};
    const auto client = CloudCleanupClient::live(CloudCleanupConfiguration::fixed(values), watching);

    // The job holds references to outcome and client. Both are declared before the pool and so are
    // destroyed after it.
    std::promise<CloudCleanupResult> outcome;
    WorkerPool workers;
    workers.submit([&] { outcome.set_value(client.clean("hello", {})); }, token);
    // Waits without a time limit for the job to finish, so a request that ignored the cancelling
    // would hold up the test here.
    const auto result = outcome.get_future().get();
    ASSERT_TRUE(std::holds_alternative<CloudCleanupError>(result));
    EXPECT_EQ(std::get<CloudCleanupError>(result), CloudCleanupError::transport({}));
    EXPECT_TRUE(token.isCancelled());
}

TEST(CloudCleanupClient, AnAnswerPastItsBoundsIsRefused)
{
    const std::string raw = "push it to get hub";  // 18 characters: at most 136 come back
    struct Case {
        const char* name;
        std::string body;
        CloudCleanupResult expected;
    };
    // The limit depends on the length of the raw text. An answer of exactly that length passes and
    // one more character is refused.
    const std::string longest(CloudCleanupClient::answerLengthLimit(raw.size()), 'w');
    // In the last case the text is a single character and would pass. The padding alone equals the
    // size limit, so the JSON around it pushes the body over.
    const Case cases[] = {
        {"within both bounds", R"({"text":")" + longest + R"("})", longest},
        {"one character too long", R"({"text":")" + longest + R"(w"})", CloudCleanupError::oversizedResponse({})},
        {"body past the size limit", R"({"text":"x","pad":")" + std::string(CloudCleanupClient::responseSizeLimit, ' ') + R"("})",
         CloudCleanupError::oversizedResponse({})},
    };
    for (const auto& c : cases) {
        FakeHttpClient http;
        http.enqueue(HttpResponse{200, c.body});
        Json values = {{CloudCleanupConfiguration::endpointKey, "https://cleanup.example/v1"}};
        const auto client = CloudCleanupClient::live(CloudCleanupConfiguration::fixed(values), http.client());
        EXPECT_EQ(client.clean(raw, {}), c.expected) << c.name;
        ASSERT_EQ(http.requests().size(), 1u);
        // The same limit travels with the request, so it is set before an answer arrives and not
        // only checked afterwards.
        EXPECT_EQ(http.requests()[0].responseSizeLimit, CloudCleanupClient::responseSizeLimit);
    }
}

TEST(CloudCleanupConfiguration, OnlyAnAbsoluteHttpsEndpointConfigures)
{
    struct Case {
        Json values;
        std::optional<std::string> endpoint;
    };
    // Refused are a missing, blank or non-string endpoint, plain http, relative addresses and an
    // address without a host; a token alone configures nothing. In the last case the scheme comes
    // back in lower case while host, port, path and query are kept as written.
    const Case cases[] = {
        {Json::object(), std::nullopt},
        {{{"TarselCloudCleanupEndpoint", ""}}, std::nullopt},
        {{{"TarselCloudCleanupEndpoint", "  \n "}}, std::nullopt},
        {{{"TarselCloudCleanupEndpoint", 5}}, std::nullopt},
        {{{"TarselCloudCleanupEndpoint", "http://cleanup.example/v1"}}, std::nullopt},
        {{{"TarselCloudCleanupEndpoint", "cleanup.example/v1"}}, std::nullopt},
        {{{"TarselCloudCleanupEndpoint", "/v1/clean"}}, std::nullopt},
        {{{"TarselCloudCleanupEndpoint", "https://"}}, std::nullopt},
        {{{"TarselCloudCleanupToken", "only-a-token"}}, std::nullopt},
        {{{"TarselCloudCleanupEndpoint", " https://cleanup.example/v1 \n"}}, "https://cleanup.example/v1"},
        {{{"TarselCloudCleanupEndpoint", "HTTPS://Cleanup.Example:8443/v1?x=1"}}, "https://Cleanup.Example:8443/v1?x=1"},
    };
    for (const auto& c : cases) {
        FakeHttpClient http;
        // An answer is queued for the refused endpoints too, so a request sent by mistake would be
        // recorded and counted below.
        http.enqueue(HttpResponse{200, R"({"text":"x"})"});
        const auto configuration = CloudCleanupConfiguration::fixed(c.values);
        const auto client = CloudCleanupClient::live(configuration, http.client());
        EXPECT_EQ(configuration.endpoint(), c.endpoint) << c.values.dump();
        EXPECT_EQ(client.isConfigured(), c.endpoint.has_value()) << c.values.dump();
        const auto result = client.clean("hello", {});
        if (c.endpoint) {
            ASSERT_EQ(http.requests().size(), 1u);
            EXPECT_EQ(http.requests()[0].url, *c.endpoint);
            EXPECT_EQ(http.requests()[0].timeout, std::chrono::milliseconds(60'000));
        } else {
            EXPECT_EQ(result, CloudCleanupResult(CloudCleanupError::notConfigured())) << c.values.dump();
            EXPECT_TRUE(http.requests().empty()) << c.values.dump();
        }
    }
}

TEST(CloudCleanupConfiguration, FileMustBePrivateToItsOwner)
{
    // mkdtemp writes the generated name over the X characters, so this must be an array that can
    // be changed and not a pointer to a literal.
    char pattern[] = "/tmp/cleanup-config-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    const fs::path path = folder / CloudCleanupConfiguration::fileName;
    // Created before the file exists. The same object later sees each change of content and mode,
    // so the file is read when a value is asked for and not once here.
    const auto configuration = CloudCleanupConfiguration::file(path);
    const std::string token = "tok-do-not-log-1234";

    EXPECT_EQ(configuration.endpoint(), std::nullopt);

    // The temporary stream closes the file at the end of the statement, so the content is complete
    // before the first read.
    std::ofstream(path) << R"({"TarselCloudCleanupEndpoint":"https://cleanup.example/v1","TarselCloudCleanupToken":")"
                        << token << "\"}";
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(configuration.endpoint(), "https://cleanup.example/v1");
    EXPECT_EQ(configuration.token(), token);

    LogCapture capture;
    // Each mode opens the file to someone else: 0644 to group and others for reading, 0640 to the
    // group alone, 0602 to others for writing only. A single such bit is enough to refuse both
    // values.
    for (mode_t mode : {0644, 0640, 0602}) {
        ::chmod(path.c_str(), mode);
        EXPECT_EQ(configuration.endpoint(), std::nullopt) << std::oct << mode;
        EXPECT_EQ(configuration.token(), std::nullopt) << std::oct << mode;
    }
    // The log has to tell the user the command that helps, without ever showing the token.
    EXPECT_TRUE(capture.contains("chmod 600"));
    EXPECT_FALSE(capture.contains(token));

    ::chmod(path.c_str(), 0600);
    // Opening the file again truncates it but keeps mode 0600, so this refusal is due to the
    // content alone.
    std::ofstream(path) << "not json";
    EXPECT_EQ(configuration.endpoint(), std::nullopt);

    fs::remove_all(folder);
}

// Opening a FIFO for reading normally waits until a writer appears, so a plain open would hang
// here.
TEST(CloudCleanupConfiguration, AFifoInPlaceOfTheFileConfiguresNothingAndNeverBlocks)
{
    char pattern[] = "/tmp/cleanup-config-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    testing::PlantedFifo fifo(folder / CloudCleanupConfiguration::fileName);
    ASSERT_TRUE(fifo.planted());
    const auto configuration = CloudCleanupConfiguration::file(fifo.path());
    // Starts with a value, so that nullopt at the end shows the call really ran and returned.
    std::optional<std::string> endpoint = "unset";
    EXPECT_TRUE(fifo.returnsOnItsOwn([&] { endpoint = configuration.endpoint(); }));
    EXPECT_EQ(endpoint, std::nullopt);
    fs::remove_all(folder);
}

TEST(CloudCleanupClient, TestValuesAndConstructors)
{
    const auto unconfigured = CloudCleanupClient::unconfigured();
    EXPECT_FALSE(unconfigured.isConfigured());
    EXPECT_EQ(unconfigured.clean("x", {}), CloudCleanupResult(CloudCleanupError::notConfigured()));
    EXPECT_EQ(CloudCleanupClient::returning("fixed").clean("x", {}), CloudCleanupResult(std::string("fixed")));
    EXPECT_EQ(CloudCleanupClient::failing(CloudCleanupError::httpStatus(503)).clean("x", {}),
              CloudCleanupResult(CloudCleanupError::httpStatus(503)));
    // Errors of the same case differ when their status differs, whereas the wording of a transport
    // error plays no part in the comparison.
    EXPECT_NE(CloudCleanupError::httpStatus(503), CloudCleanupError::httpStatus(500));
    // The wording is for logs; the case is what callers compare.
    EXPECT_EQ(CloudCleanupError::transport("Timeout was reached"), CloudCleanupError::transport("Connection refused"));
    EXPECT_NE(CloudCleanupError::transport("x"), CloudCleanupError::oversizedResponse("x"));
    EXPECT_EQ(description(CloudCleanupError::transport("Timeout was reached")), "transport: Timeout was reached");

    // The recorder has to exist before the call, since it collects the issue the placeholder
    // reports. The placeholder also returns an error, so a test that forgot to supply a client is
    // noticed in both ways.
    IssueRecorder recorder;
    const auto placeholder = DependencyKey<CloudCleanupClient>::testValue();
    const auto result = placeholder.clean("x", {});
    ASSERT_TRUE(std::holds_alternative<CloudCleanupError>(result));
    EXPECT_EQ(std::get<CloudCleanupError>(result), CloudCleanupError::unimplemented());
    EXPECT_EQ(recorder.issues(), std::vector<std::string>{"Unimplemented: 'CloudCleanupClient.clean'"});
}

} // namespace
} // namespace orvane
