#include "Platform/Log/Logger.hpp"

#include <gtest/gtest.h>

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
    EXPECT_EQ(Logger::subsystem, "ai.zudavezovav.orvane");
}

TEST(LogCapture, TheNewestCaptureReceivesUntilItEnds)
{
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
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(capture.entries().size(), 800u);
}

} // namespace
} // namespace orvane
