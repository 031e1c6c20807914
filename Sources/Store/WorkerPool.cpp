#include "Store/WorkerPool.hpp"

#include "Store/Dependencies.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvane {
namespace {

thread_local const CancellationToken* currentToken = nullptr;
thread_local bool trackedTask = false;

struct Tracker {
    std::mutex mutex;
    std::condition_variable quiescent;
    long busy = 0;

    void add(long delta) {
        std::lock_guard lock(mutex);
        busy += delta;
        if (busy == 0) quiescent.notify_all();
    }
};

Tracker& tracker() {
    static auto* instance = new Tracker;  // never released: pool threads may outlive static destruction
    return *instance;
}

} // namespace

const CancellationToken& currentCancellation() {
    if (currentToken) return *currentToken;
    static const CancellationToken never;
    return never;
}

struct WorkerPool::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::size_t idle = 0;
    bool closing = false;

    // The tokens of the tasks submitted and not yet finished, for endAll().
    std::mutex tasksMutex;
    std::uint64_t nextTask = 0;
    std::unordered_map<std::uint64_t, CancellationToken> tasks;

    std::uint64_t track(const CancellationToken& token) {
        std::lock_guard lock(tasksMutex);
        tasks.emplace(++nextTask, token);
        return nextTask;
    }
    void untrack(std::uint64_t id) {
        std::lock_guard lock(tasksMutex);
        tasks.erase(id);
    }
    void cancelTracked() {
        std::vector<CancellationToken> tokens;
        {
            std::lock_guard lock(tasksMutex);
            for (const auto& entry : tasks) tokens.push_back(entry.second);
        }
        // Outside the lock: a token's wake-ups may run code that submits.
        for (const auto& token : tokens) token.cancel();
    }

    // Every worker's thread. A worker that leaves moves its thread to `finished`, where the next
    // spawn or the pool's end joins it: a joined thread has run its thread-local clean-up (the TLS
    // library's per-thread state among it) before the process ends.
    static constexpr auto closingGrace = std::chrono::milliseconds(250);
    std::unordered_map<std::thread::id, std::thread> workers;
    std::vector<std::thread> finished;
    std::condition_variable left;

    void push(const std::shared_ptr<Impl>& self, std::function<void()> job) {
        std::vector<std::thread> done;
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
            if (idle < jobs.size()) {
                // Under the lock, so the worker finds its entry when it starts.
                std::thread thread([self] { self->work(); });
                const auto id = thread.get_id();
                workers.emplace(id, std::move(thread));
            } else {
                wake.notify_one();
            }
            done.swap(finished);
        }
        for (auto& thread : done) thread.join();
    }

    // Idle workers leave now; busy ones may finish their task. Every worker that has left
    // within the grace is joined, the rest go on detached, so the end never waits long on a task.
    void close() {
        std::vector<std::thread> done;
        {
            std::unique_lock lock(mutex);
            closing = true;
            wake.notify_all();
            // The pool can end on one of its own workers, which cannot join itself.
            if (auto self = workers.find(std::this_thread::get_id()); self != workers.end()) {
                self->second.detach();
                workers.erase(self);
            }
            left.wait_for(lock, closingGrace, [&] { return workers.empty(); });
            for (auto& [id, thread] : workers) thread.detach();
            workers.clear();
            done.swap(finished);
        }
        for (auto& thread : done) thread.join();
    }

    void work() {
        std::unique_lock lock(mutex);
        const auto me = std::this_thread::get_id();
        for (;;) {
            ++idle;
            bool ready = wake.wait_for(lock, std::chrono::seconds(10), [this] { return !jobs.empty() || closing; });
            --idle;
            if (!ready || jobs.empty()) break;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
        // A detached worker has no entry left.
        if (auto found = workers.find(me); found != workers.end()) {
            finished.push_back(std::move(found->second));
            workers.erase(found);
            left.notify_all();
        }
    }
};

WorkerPool::WorkerPool() : impl_(std::make_shared<Impl>()) {}

WorkerPool::~WorkerPool() { impl_->close(); }

void WorkerPool::submit(std::function<void()> job) { submit(std::move(job), CancellationToken()); }

void WorkerPool::submit(std::function<void()> job, CancellationToken token) {
    detail::TaskTracker::taskSubmitted();
    Impl& pool = *impl_;
    const auto id = pool.track(token);
    pool.push(impl_, [&pool, id, values = DependencyValues::current(), token = std::move(token), job = std::move(job)]() mutable {
        detail::TaskTracker::enterTask();
        {
            DependencyScope scope(values);
            currentToken = &token;
            job();
            job = nullptr;
            currentToken = nullptr;
        }
        values.reset();
        pool.untrack(id);
        detail::TaskTracker::leaveTask();
        detail::TaskTracker::taskFinished();
    });
}

bool WorkerPool::endAll(std::chrono::milliseconds timeout) {
    impl_->cancelTracked();
    return detail::TaskTracker::waitUntilQuiescent(timeout);
}

namespace detail {

void TaskTracker::Waiter::begin() {
    tracked = trackedTask;
    resumed = false;
    if (tracked) tracker().add(-1);
}

void TaskTracker::Waiter::resume() {
    if (resumed) return;
    resumed = true;
    if (tracked) tracker().add(+1);
}

bool TaskTracker::isQuiescent() {
    std::lock_guard lock(tracker().mutex);
    return tracker().busy == 0;
}

bool TaskTracker::waitUntilQuiescent(std::chrono::milliseconds timeout) {
    auto& t = tracker();
    std::unique_lock lock(t.mutex);
    return t.quiescent.wait_for(lock, timeout, [&] { return t.busy == 0; });
}

void TaskTracker::taskSubmitted() { tracker().add(+1); }
void TaskTracker::taskFinished() { tracker().add(-1); }
void TaskTracker::enterTask() { trackedTask = true; }
void TaskTracker::leaveTask() { trackedTask = false; }

} // namespace detail
} // namespace orvane
