#pragma once

// A ring of fixed capacity between exactly one producer thread and one consumer thread, without
// locks: the producer never blocks nor allocates, so it may run on the audio thread, and a full
// ring drops what does not fit rather than overwrite what the consumer has not read.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace orvane {

template <class T>
class SpscRing {
public:
    // Allocates every slot now, left uninitialised so that a large ring costs memory only as far
    // as it is written; nothing is allocated afterwards.
    explicit SpscRing(std::size_t capacity)
        : capacity_(std::max<std::size_t>(capacity, 1)), slots_(new T[capacity_])
    {
    }

    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const { return capacity_; }

    // Producer only. Stores as many of the `count` values as there is room for, each passed
    // through `convert`, and returns how many; the rest are dropped.
    template <class Source, class Convert>
    std::size_t push(const Source* values, std::size_t count, Convert convert)
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        count = std::min(count, capacity() - (head - tail));
        for (std::size_t i = 0; i < count; ++i)
            slots_[(head + i) % capacity()] = convert(values[i]);
        // Publishes the slots: a consumer that sees the new head sees their values.
        head_.store(head + count, std::memory_order_release);
        return count;
    }
    std::size_t push(const T* values, std::size_t count)
    {
        return push(values, count, [](const T& value) { return value; });
    }

    // Consumer only. Moves up to `count` of the oldest values to `out` and returns how many.
    std::size_t pop(T* out, std::size_t count)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        count = std::min(count, head - tail);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = slots_[(tail + i) % capacity()];
        // Hands the slots back: the producer reuses them only after this store.
        tail_.store(tail + count, std::memory_order_release);
        return count;
    }

    // Consumer only. Appends every value pushed so far to `out`.
    void drainInto(std::vector<T>& out)
    {
        const std::size_t waiting = size();
        const std::size_t start = out.size();
        out.resize(start + waiting);
        out.resize(start + pop(out.data() + start, waiting));
    }

    // Consumer only. Drops every value pushed so far.
    void discard() { tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release); }

    // How many values wait: exact for the consumer, a lower bound of the room taken for the producer.
    std::size_t size() const
    {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }

private:
    std::size_t capacity_;
    std::unique_ptr<T[]> slots_;
    // Apart, so the two sides' writes never share a cache line.
    alignas(64) std::atomic<std::size_t> head_{0}; // written by the producer only
    alignas(64) std::atomic<std::size_t> tail_{0}; // written by the consumer only
};

} // namespace orvane
