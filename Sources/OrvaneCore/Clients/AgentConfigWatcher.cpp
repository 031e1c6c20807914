/*
 * Turns change notices for a folder into a stream of validated configurations. The folder watch
 * calls schedule(), which sets a deadline; a debounce thread waits for that deadline and calls
 * reload(), which loads, validates and yields. The two threads share deadline_ and stopped_ under
 * mutex_, while reloadMutex_ guards the last delivered value. A subscription lives until its
 * consumer ends the stream, which calls stop().
 */
#include "OrvaneCore/Clients/AgentConfigWatcher.hpp"

#include "OrvaneAgentConfig/AgentConfigFile.hpp"
#include "Platform/Files/FolderWatch.hpp"
#include "Store/Cancellation.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace orvane {

namespace {

// One subscription: the folder watch, the pending reload and the stream it feeds.
class Subscription : public std::enable_shared_from_this<Subscription> {
public:
    Subscription(std::filesystem::path file, std::shared_ptr<Clock> clock, ChannelProducer<AgentConfig> producer,
                 std::function<void()> noticed)
        : file_(std::move(file)), clock_(std::move(clock)), producer_(std::move(producer)), noticed_(std::move(noticed))
    {
    }

    // Needs an object already owned by a shared_ptr, as both the watch callback and the thread
    // take a reference to it. When it returns false no thread was started.
    bool start()
    {
        // The folder has to exist to be watched. An error here is ignored because opening the
        // watch then decides the result.
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        auto fileName = file_.filename().string();
        // The subscription owns the watch and so its callback; a strong reference in there would
        // be a cycle that keeps both alive.
        std::weak_ptr<Subscription> weak = weak_from_this();
        watch_ = FolderWatch::open(file_.parent_path(), [weak, fileName](const std::string& entry) {
            if (!AgentConfigWatcher::concernsFile(entry, fileName)) return;
            if (auto self = weak.lock()) self->schedule();
        });
        if (!watch_) return false;
        // The thread holds a strong reference, so the subscription cannot be destroyed before
        // runDebounce() returns, and only stop() makes it return.
        debouncer_ = std::thread([self = shared_from_this()] { self->runDebounce(); });
        return true;
    }

    void stop()
    {
        // The watch goes first, so no new reload is scheduled while the pending one is dropped.
        watch_.reset();
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            deadline_.reset();
            changed_.notify_all();
        }
        // Wakes a thread that is inside sleepUntil(); the notification above wakes one that waits
        // for a deadline.
        stopToken_.cancel();
        if (debouncer_.joinable()) {
            // Ending the stream from within a delivery can bring stop() onto the debounce thread,
            // and a thread cannot join itself. Detached, it still finishes by itself, because its
            // own reference keeps the subscription alive.
            if (debouncer_.get_id() == std::this_thread::get_id())
                debouncer_.detach();
            else
                debouncer_.join();
        }
    }

    void reload()
    {
        std::error_code error;
        // load() answers a missing file with the default configuration, which must not be
        // delivered here, so a missing file is sorted out first.
        if (!std::filesystem::exists(file_, error)) return;
        auto loaded = AgentConfigFile::load(file_);
        auto* config = std::get_if<AgentConfig>(&loaded);
        if (!config) return;
        auto cleaned = config->validated().config;
        // The first reload runs on the subscriber's thread and can meet one on the debounce
        // thread. The lock spans the comparison and the yield, so lastDelivered_ matches the order
        // of deliveries.
        std::lock_guard lock(reloadMutex_);
        if (lastDelivered_ == cleaned) return;
        lastDelivered_ = cleaned;
        producer_.yield(std::move(cleaned));
    }

private:
    void schedule()
    {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            // Each change moves the deadline back. With changes at 0 and 200 ms the deadline goes
            // from 300 to 500; the thread wakes at 300, finds the later value and sleeps again, so
            // there is one reload, at 500.
            deadline_ = clock_->now() + AgentConfigWatcher::debounce;
            changed_.notify_all();
        }
        // Called after mutex_ is released, so a slow callback does not hold up the debounce
        // thread.
        if (noticed_) noticed_();
    }

    void runDebounce()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopped_ || deadline_.has_value(); });
            if (stopped_) return;
            auto due = *deadline_;
            // The sleep runs unlocked so that schedule() can move the deadline and stop() can set
            // its flag meanwhile.
            lock.unlock();
            bool reached = clock_->sleepUntil(due, stopToken_);
            lock.lock();
            if (!reached || stopped_) return;
            // A later change moved the deadline: wait on for the end of the burst.
            if (deadline_ && *deadline_ > due) continue;
            // Cleared before the reload, so a change that arrives while the file is being read
            // sets a new deadline and gets a reload of its own.
            deadline_.reset();
            lock.unlock();
            reload();
            lock.lock();
        }
    }

    std::filesystem::path file_;
    std::shared_ptr<Clock> clock_;
    ChannelProducer<AgentConfig> producer_;
    std::function<void()> noticed_;
    std::unique_ptr<FolderWatch> watch_;
    std::thread debouncer_;
    CancellationToken stopToken_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::Duration> deadline_;
    bool stopped_ = false;

    std::mutex reloadMutex_;
    std::optional<AgentConfig> lastDelivered_;
};

} // namespace

bool AgentConfigWatcher::concernsFile(std::string_view entry, std::string_view fileName)
{
    return entry.empty() || entry == fileName;
}

AgentConfigWatcher AgentConfigWatcher::watching(std::filesystem::path file, std::shared_ptr<Clock> clock,
                                                std::function<void()> noticed)
{
    return {.changes = [file = std::move(file), clock = std::move(clock), noticed = std::move(noticed)] {
        auto channel = Channel<AgentConfig>::make();
        auto subscription = std::make_shared<Subscription>(file, clock, channel.producer, noticed);
        if (!subscription->start()) return ChannelConsumer<AgentConfig>();
        // The first read comes after the watch has started; the other way round, a change between
        // the two would go unnoticed.
        subscription->reload();
        // The producer held by the subscription keeps the stream open until the consumer ends it.
        channel.producer.onTermination([subscription](ChannelTermination) { subscription->stop(); });
        return std::move(channel.consumer);
    }};
}

AgentConfigWatcher AgentConfigWatcher::live()
{
    return {.changes = [] { return watching(AgentConfigFile::url(), dependency<Clock>()).changes(); }};
}

} // namespace orvane
