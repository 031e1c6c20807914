#pragma once

// A FIFO planted where a program expects a regular file, and a check that an operation on that
// path returns on its own instead of waiting for the FIFO's other end forever.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace orvane::testing {

class PlantedFifo {
public:
    explicit PlantedFifo(std::filesystem::path path) : path_(std::move(path)) { ok_ = ::mkfifo(path_.c_str(), 0600) == 0; }

    bool planted() const { return ok_; }
    const std::filesystem::path& path() const { return path_; }

    // Whether work returned within the safety limit by itself. When it did not, the FIFO's other end
    // is opened and closed again until work lets go: a stuck open returns once a partner has come,
    // and a read then finds the end rather than waiting. Writes to it fail instead of raising
    // SIGPIPE. The thread is joined before answering false.
    bool returnsOnItsOwn(const std::function<void()>& work, std::chrono::seconds limit = std::chrono::seconds(10)) const
    {
        std::promise<void> done;
        auto finished = done.get_future();
        std::thread worker([&] {
            work();
            done.set_value();
        });
        const bool alone = finished.wait_for(limit) == std::future_status::ready;
        if (!alone) {
            ::signal(SIGPIPE, SIG_IGN);
            do {
                const int both = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
                if (both >= 0)
                    ::close(both);
            } while (finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
        }
        worker.join();
        return alone;
    }

private:
    std::filesystem::path path_;
    bool ok_ = false;
};

} // namespace orvane::testing
