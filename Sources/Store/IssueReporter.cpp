/*
 * Routes each reported issue to the newest live recorder or, when there is none, to the current
 * handler. Recorders join a shared list on construction and leave it on destruction. Reporting
 * locks the list first and the recorder second.
 */
#include "Store/IssueReporter.hpp"

#include <atomic>
#include <cstdio>

namespace orvane {
namespace {

void printIssue(std::string_view message, const std::source_location& location) {
    std::fprintf(stderr, "%s:%u: issue: %.*s\n", location.file_name(), static_cast<unsigned>(location.line()),
                 static_cast<int>(message.size()), message.data());
}

std::atomic<IssueHandler> handler{&printIssue};

std::mutex& recordersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<IssueRecorder*>& recorders() {
    static std::vector<IssueRecorder*> stack;
    return stack;
}

} // namespace

void setIssueHandler(IssueHandler newHandler) { handler.store(newHandler ? newHandler : &printIssue); }

void reportIssue(std::string_view message, std::source_location location) {
    {
        // Held until the message is stored, so the recorder cannot leave the list and be destroyed
        // meanwhile.
        std::lock_guard lock(recordersMutex());
        if (!recorders().empty()) {
            auto* recorder = recorders().back();
            std::lock_guard recorderLock(recorder->mutex_);
            recorder->issues_.emplace_back(message);
            return;
        }
    }
    // Runs after the list lock is released, so a handler can create a recorder without deadlock.
    handler.load()(message, location);
}

IssueRecorder::IssueRecorder() {
    std::lock_guard lock(recordersMutex());
    recorders().push_back(this);
}

IssueRecorder::~IssueRecorder() {
    std::lock_guard lock(recordersMutex());
    // Removes by address, as recorders need not end in reverse order.
    std::erase(recorders(), this);
}

std::vector<std::string> IssueRecorder::issues() const {
    std::lock_guard lock(mutex_);
    return issues_;
}

void IssueRecorder::clear() {
    std::lock_guard lock(mutex_);
    issues_.clear();
}

} // namespace orvane
