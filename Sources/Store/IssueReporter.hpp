#pragma once

// Reports programmer errors that must not crash the app: a client operation
// nobody implemented, a child action with no child state, a send off the main
// thread. The app logs them; tests turn them into failures, or collect them with
// an IssueRecorder to assert the exact text. Recorders are process-wide so an
// issue raised on a worker thread is caught by the test that caused it.

#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane {

void reportIssue(std::string_view message, std::source_location location = std::source_location::current());

// Where issues go when no recorder is active; the default writes to standard error.
using IssueHandler = void (*)(std::string_view message, const std::source_location& location);
void setIssueHandler(IssueHandler handler);

// Collects every issue reported while it lives, from any thread, instead of passing it on.
class IssueRecorder {
public:
    IssueRecorder();
    ~IssueRecorder();
    IssueRecorder(const IssueRecorder&) = delete;
    IssueRecorder& operator=(const IssueRecorder&) = delete;

    std::vector<std::string> issues() const;
    void clear();

private:
    friend void reportIssue(std::string_view, std::source_location);
    mutable std::mutex mutex_;
    std::vector<std::string> issues_;
};

// An operation for a client's test value: reports "Unimplemented: '<Client>.<operation>'"
// and answers the neutral value. Assign it to any std::function member whatever its arguments.
template <class R>
    requires(!std::is_void_v<R>)
auto unimplemented(std::string name, R neutral = R{}) {
    if constexpr (std::is_copy_constructible_v<R>) {
        return [name = std::move(name), neutral = std::move(neutral)](auto&&...) -> R {
            reportIssue("Unimplemented: '" + name + "'");
            return neutral;
        };
    } else {
        return [name = std::move(name)](auto&&...) -> R {
            reportIssue("Unimplemented: '" + name + "'");
            return R{};
        };
    }
}

template <class R>
    requires std::is_void_v<R>
auto unimplemented(std::string name) {
    return [name = std::move(name)](auto&&...) { reportIssue("Unimplemented: '" + name + "'"); };
}

} // namespace orvane
