#pragma once

// The dependency registry. A client (a struct of std::function members, or any
// value type) is registered by specialising DependencyKey with liveValue(),
// testValue() and optionally previewValue() (defaults to liveValue()). Code reads
// a client with dependency<Client>(), which answers the override in force on this
// thread, else the default for the context (live, preview or test), created once
// per root context. withDependencies() scopes overrides; effects and pool tasks
// capture the values in force when they are created and reinstall them on the
// worker, so an override reaches work that runs later.
//
// A key may name its value type with `using Value = ...;` (the clock's value is a
// shared_ptr<Clock>); otherwise the value is the key type itself.

#include <any>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace orvane {

enum class DependencyContext { live, preview, test };

template <class Client>
struct DependencyKey;

namespace detail {
template <class K>
struct DependencyValueOf {
    using type = K;
};
template <class K>
    requires requires { typename DependencyKey<K>::Value; }
struct DependencyValueOf<K> {
    using type = typename DependencyKey<K>::Value;
};
} // namespace detail

template <class Key>
using DependencyValue = typename detail::DependencyValueOf<Key>::type;

class DependencyValues {
public:
    // Live, no overrides, its own cache; prefer makeRoot() or withDependencies().
    DependencyValues() : cache_(std::make_shared<Cache>()) {}

    // A fresh root: no overrides and its own cache of default values.
    static std::shared_ptr<DependencyValues> makeRoot(DependencyContext context);
    // The values in force on this thread (the process root when nothing is installed).
    static std::shared_ptr<const DependencyValues> current();

    DependencyContext context() const { return context_; }

    template <class Key>
    void set(DependencyValue<Key> value) {
        overrides_[typeid(Key)] = std::make_shared<const DependencyValue<Key>>(std::move(value));
    }

    template <class Key>
    DependencyValue<Key> get() const {
        using Value = DependencyValue<Key>;
        if (auto found = overrides_.find(typeid(Key)); found != overrides_.end())
            return *std::static_pointer_cast<const Value>(found->second);
        std::lock_guard lock(cache_->mutex);
        auto& slot = cache_->values[{typeid(Key), context_}];
        if (!slot) slot = std::make_shared<const Value>(makeDefault<Key>(context_));
        return *std::static_pointer_cast<const Value>(slot);
    }

private:
    struct CacheKey {
        std::type_index type;
        DependencyContext context;
        bool operator==(const CacheKey&) const = default;
    };
    struct CacheKeyHash {
        std::size_t operator()(const CacheKey& key) const noexcept {
            return key.type.hash_code() ^ (static_cast<std::size_t>(key.context) << 1);
        }
    };
    struct Cache {
        // Recursive: a default value may itself read other dependencies while being made.
        std::recursive_mutex mutex;
        std::unordered_map<CacheKey, std::shared_ptr<const void>, CacheKeyHash> values;
    };

    template <class Key>
    static DependencyValue<Key> makeDefault(DependencyContext context) {
        switch (context) {
        case DependencyContext::live:
            return DependencyKey<Key>::liveValue();
        case DependencyContext::preview:
            if constexpr (requires { DependencyKey<Key>::previewValue(); })
                return DependencyKey<Key>::previewValue();
            else
                return DependencyKey<Key>::liveValue();
        case DependencyContext::test:
            break;
        }
        return DependencyKey<Key>::testValue();
    }

    DependencyContext context_ = DependencyContext::live;
    std::unordered_map<std::type_index, std::shared_ptr<const void>> overrides_;
    std::shared_ptr<Cache> cache_;
};

// The context of the process root; tests select `test` (TestContext.hpp does it for them).
void setDefaultDependencyContext(DependencyContext context);

// Installs values on this thread for the scope's lifetime.
class DependencyScope {
public:
    explicit DependencyScope(std::shared_ptr<const DependencyValues> values);
    ~DependencyScope();
    DependencyScope(const DependencyScope&) = delete;
    DependencyScope& operator=(const DependencyScope&) = delete;

private:
    std::shared_ptr<const DependencyValues> previous_;
};

template <class Key>
DependencyValue<Key> dependency() {
    return DependencyValues::current()->get<Key>();
}

// Runs body with the current values changed by override(DependencyValues&).
template <class Override, class Body>
decltype(auto) withDependencies(Override&& override, Body&& body) {
    auto values = std::make_shared<DependencyValues>(*DependencyValues::current());
    std::forward<Override>(override)(*values);
    DependencyScope scope(std::move(values));
    return std::forward<Body>(body)();
}

} // namespace orvane
