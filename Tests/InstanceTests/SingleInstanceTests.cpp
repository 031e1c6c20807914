/*
 * Checks how several starts of the app agree on one running instance through a lock file and a
 * socket in a shared folder. A claim ends either as primary, or as handed over once the holder has
 * answered its request. Where no handover is possible, because the holder is dead or silent or the
 * folder belongs to someone else, the app must still start as primary.
 */
#include "Platform/Instance/SingleInstance.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane {
namespace {

using Outcome = InstanceClaim::Outcome;

// Serves hand-over requests until one arrives or the wait runs out.
std::future<bool> serveOnce(InstanceServer& server)
{
    // Runs on its own thread because the second claim needs an answer while it is still waiting.
    // The server is captured by reference and must outlive the returned future.
    return std::async(std::launch::async, [&server] {
        pollfd watch{server.socketDescriptor(), POLLIN, 0};
        return ::poll(&watch, 1, 5000) == 1 && server.acceptRequest();
    });
}

TEST(SingleInstance, ASecondStartHandsOverToTheFirst)
{
    TemporaryFolder root("orvane-instance");
    const auto folder = root.path() / "app";
    auto first = SingleInstance::claim(folder);
    ASSERT_EQ(first.outcome, Outcome::primary);
    ASSERT_GE(first.server->socketDescriptor(), 0);

    // Serving has to begin before the second claim.
    auto shown = serveOnce(*first.server);
    auto second = SingleInstance::claim(folder);
    EXPECT_EQ(second.outcome, Outcome::handedOver);
    EXPECT_TRUE(shown.get());

    struct stat info{};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SingleInstance, WhatADeadRunLeftBehindNeverBlocksAStart)
{
    // A dead process leaves a lock file nobody holds and a socket nobody listens on.
    TemporaryFolder other("orvane-instance");
    const auto stale = other.path() / "app";
    ASSERT_EQ(::mkdir(stale.c_str(), 0755), 0); // also too open: it is made private again
    ::close(::open((stale / "instance.lock").c_str(), O_CREAT | O_WRONLY, 0644));
    {
        // Bound but never listening: closing the descriptor leaves the socket file behind, and
        // nobody can answer on it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (stale / "instance.sock").c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    auto claim = SingleInstance::claim(stale, std::chrono::milliseconds(200));
    EXPECT_EQ(claim.outcome, Outcome::primary);
    EXPECT_GE(claim.server->socketDescriptor(), 0);
    struct stat info{};
    ASSERT_EQ(::stat(stale.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SingleInstance, AFolderOfAnotherUserIsNotUsed)
{
    if (::getuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
    TemporaryFolder root("orvane-instance");
    const auto folder = root.path() / "app";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    // The folder now belongs to a user id other than the root user running the test.
    ASSERT_EQ(::chown(folder.c_str(), 12345, 12345), 0);
    auto claim = SingleInstance::claim(folder, std::chrono::milliseconds(200));
    EXPECT_EQ(claim.outcome, Outcome::primary);
    // The app starts without a lock here, and leaves nothing in the foreign folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "instance.lock"));
}

TEST(SingleInstance, AHolderThatNeverAnswersDoesNotKeepTheAppFromStarting)
{
    TemporaryFolder root("orvane-instance");
    const auto folder = root.path() / "app";
    auto first = SingleInstance::claim(folder);
    ASSERT_EQ(first.outcome, Outcome::primary);
    // Nobody serves the first claim's socket.
    auto second = SingleInstance::claim(folder, std::chrono::milliseconds(200));
    EXPECT_EQ(second.outcome, Outcome::primary);
}

} // namespace
} // namespace orvane
