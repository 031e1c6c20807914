/*
 * Finds the dependency values in force for the calling thread. A thread-local pointer set by a
 * scope wins; without one, a process-wide root is made on first use under a mutex. Setting the
 * default context swaps in a new root, while holders of the old one keep it.
 */
#include "Store/Dependencies.hpp"

#include <atomic>

namespace orvane {
namespace {

std::atomic<DependencyContext> defaultContext{DependencyContext::live};

std::mutex& rootMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const DependencyValues>& processRoot() {
    static std::shared_ptr<const DependencyValues> root;
    return root;
}

thread_local std::shared_ptr<const DependencyValues> installed;

} // namespace

std::shared_ptr<DependencyValues> DependencyValues::makeRoot(DependencyContext context) {
    auto values = std::make_shared<DependencyValues>();
    values->context_ = context;
    values->cache_ = std::make_shared<Cache>();
    return values;
}

std::shared_ptr<const DependencyValues> DependencyValues::current() {
    if (installed) return installed;
    std::lock_guard lock(rootMutex());
    auto& root = processRoot();
    if (!root) root = DependencyValues::makeRoot(defaultContext.load());
    return root;
}

void setDefaultDependencyContext(DependencyContext context) {
    std::lock_guard lock(rootMutex());
    defaultContext.store(context);
    processRoot() = DependencyValues::makeRoot(context);
}

// Scopes must end in reverse order on the thread that made them, or the wrong values are restored.
DependencyScope::DependencyScope(std::shared_ptr<const DependencyValues> values) : previous_(std::move(installed)) {
    installed = std::move(values);
}

DependencyScope::~DependencyScope() { installed = std::move(previous_); }

} // namespace orvane
