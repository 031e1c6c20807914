#include "OwnServer.hpp"
#include "Platform/Keyboard/X11Keyboard.hpp"
#include "Platform/Pasteboard/X11Pasteboard.hpp"
#include "Platform/Workspace/X11Workspace.hpp"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include "Platform/X11/X11Connection.hpp"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
constexpr auto safetyLimit = 10s; // only a broken tap ever waits this long

// The workspace and pasteboard layers open $DISPLAY; point it at the test's server meanwhile.
class DisplayVariable {
public:
    explicit DisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            saved_ = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~DisplayVariable()
    {
        if (saved_)
            ::setenv("DISPLAY", saved_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> saved_;
};

class TapWatcher {
public:
    Keyboard::Callback callback()
    {
        return [this](const KeyboardEvent& event) {
            std::lock_guard lock(mutex_);
            disabled_ = disabled_ || event.type == KeyboardEvent::Type::tapDisabled;
            changed_.notify_all();
        };
    }
    bool waitUntilDisabled()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, safetyLimit, [this] { return disabled_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool disabled_ = false;
};

// Each layer used to install its own process-wide Xlib handlers, and the workspace's let a lost
// server end the process. Whichever layer comes first, losing the server now only ends the
// connections: the tap reports it, and the other layers answer nothing.
TEST(X11ServerLoss, EveryLayerOutlivesTheServer)
{
    for (bool workspaceFirst : {true, false}) {
        SCOPED_TRACE(workspaceFirst ? "workspace first" : "keyboard first");
        OwnServer server;
        if (!server.name())
            GTEST_SKIP() << "needs Xvfb";
        DisplayVariable display(*server.name());
        X11Workspace workspace;
        X11SyntheticInput input;
        std::optional<X11Pasteboard> pasteboard;
        auto useOthers = [&] {
            workspace.frontmostProcessID();
            EXPECT_TRUE(input.isAvailable());
            pasteboard.emplace();
            pasteboard->setText("held while the server goes");
            EXPECT_EQ(pasteboard->text(), "held while the server goes");
        };

        if (workspaceFirst)
            useOthers();
        TapWatcher watcher;
        X11Keyboard keyboard(X11Keyboard::Options{server.name(), X11Keyboard::Listener::inputExtension});
        auto tap = keyboard.installTap(watcher.callback());
        ASSERT_NE(tap, nullptr);
        if (!workspaceFirst)
            useOthers();

        server.end();
        EXPECT_TRUE(watcher.waitUntilDisabled());
        EXPECT_EQ(workspace.frontmostProcessID(), std::nullopt);
        EXPECT_FALSE(workspace.activate(::getpid()));
        EXPECT_FALSE(input.post(KeyChord::returnKey));
        pasteboard->setText("after the server went");
        EXPECT_EQ(pasteboard->text(), std::nullopt);
        tap.reset();
    }
}

// A request the server refuses: no window has this id.
void failingRequest(Display* display)
{
    XMapWindow(display, 0x3fffffff);
}

TEST(X11ErrorTrap, RecordsOnlyItsOwnDisplaysErrors)
{
    OwnServer server;
    if (!server.name())
        GTEST_SKIP() << "needs Xvfb";
    auto first = x11::Connection::open(server.name());
    auto second = x11::Connection::open(server.name());
    ASSERT_TRUE(first && second);

    {
        // Outside any trap the error is dropped, and a later trap does not inherit it.
        failingRequest(first->display());
        XSync(first->display(), False);
        x11::ErrorTrap trap(first->display());
        EXPECT_FALSE(trap.failed());
    }
    {
        x11::ErrorTrap outer(first->display());
        x11::ErrorTrap other(second->display());
        failingRequest(first->display());
        EXPECT_FALSE(other.failed());
        {
            x11::ErrorTrap inner(first->display());
            failingRequest(first->display());
            EXPECT_TRUE(inner.failed());
        }
        EXPECT_TRUE(outer.failed());
    }

    // Threads trapping their own connections at once: each sees exactly its own failures.
    auto exercise = [](Display* display, bool fail) {
        int mistaken = 0;
        for (int round = 0; round < 200; ++round) {
            x11::ErrorTrap trap(display);
            bool failing = fail && round % 2 == 0;
            if (failing)
                failingRequest(display);
            else
                XNoOp(display);
            mistaken += trap.failed() != failing;
        }
        return mistaken;
    };
    int firstMistakes = 0, secondMistakes = 0;
    std::thread failing([&] { firstMistakes = exercise(first->display(), true); });
    std::thread clean([&] { secondMistakes = exercise(second->display(), false); });
    failing.join();
    clean.join();
    EXPECT_EQ(firstMistakes, 0);
    EXPECT_EQ(secondMistakes, 0);
}

} // namespace
} // namespace orvane
