/*
 * Checks where log lines end up: in a LogCapture while one is alive, and on standard error when
 * there is no capture and no journald socket. The capture tests log through Logger objects and
 * read the entries back, also with nested captures and with several threads writing. The fallback
 * test redirects the process's stderr into a pipe around the logging and compares the exact text.
 */
#include "Platform/Log/Logger.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace orvane {
namespace {

TEST(LogCapture, RecordsLevelCategoryAndMessage)
{
    LogCapture capture;
    const Logger hotkey("hotkey");
    hotkey.debug("tap enabled");
    hotkey.fault("tap disabled by timeout");
    Logger("insertion").log(LogLevel::notice, "route: paste");
    EXPECT_EQ(capture.entries(), (std::vector<LogEntry>{
                                     {LogLevel::debug, "hotkey", "tap enabled"},
                                     {LogLevel::fault, "hotkey", "tap disabled by timeout"},
                                     {LogLevel::notice, "insertion", "route: paste"},
                                 }));
    EXPECT_TRUE(capture.contains("by timeout"));
    EXPECT_FALSE(capture.contains("clipboard"));
    capture.clear();
    EXPECT_TRUE(capture.entries().empty());
}

TEST(LogCapture, TheNewestCaptureReceivesUntilItEnds)
{
    // The logger is made before either capture, so the receiver must be looked up when a line is
    // logged, not when the logger is built.
    const Logger logger("store");
    LogCapture outer;
    logger.info("one");
    {
        LogCapture inner;
        logger.error("two");
        EXPECT_EQ(inner.entries().size(), 1u);
        EXPECT_TRUE(inner.contains("two"));
    }
    logger.info("three");
    // "two" went to the inner capture alone, so the outer one holds just "one" and "three".
    ASSERT_EQ(outer.entries().size(), 2u);
    EXPECT_EQ(outer.entries()[1].message, "three");
}

TEST(LogCapture, TakesLinesFromManyThreads)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            const Logger logger("thread" + std::to_string(t));
            for (int i = 0; i < 100; ++i)
                logger.info("line");
        });
    }
    // The count is read after the joins, when 8 threads have each logged 100 lines.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(capture.entries().size(), 800u);
}

// Runs body with stderr sent into a pipe and returns what was written.
template <class Body>
std::string standardErrorOf(Body&& body)
{
    int fds[2];
    // Nothing drains the pipe until body returns, so a full pipe must fail the write instead of
    // blocking the test.
    EXPECT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    // Afterwards stderr is restored and fds[1] closed, which drops the write ends opened here and
    // lets the read loop reach end of file.
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return out;
}

TEST(Logger, WritesToStandardErrorWithoutJournald)
{
    if (::access("/run/systemd/journal/socket", F_OK) == 0)
        GTEST_SKIP() << "journald is running here";
    const std::string written = standardErrorOf([] {
        const Logger logger("agentConfig");
        logger.debug("not shown");
        logger.error("could not read");
        logger.info("watching");
    });
    const std::string program = program_invocation_short_name;
    // The debug line is absent: the fallback leaves that level out, while info and error come
    // through in order.
    EXPECT_EQ(written, program + "[agentConfig] error: could not read\n" + program + "[agentConfig] info: watching\n");
}

} // namespace
} // namespace orvane
