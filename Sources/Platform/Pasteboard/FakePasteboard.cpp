/*
 * Keeps the written texts behind one mutex and lets text() miss a set number of times after each
 * write, while the other getters show the state without counting as reads.
 */
#include "Platform/Pasteboard/FakePasteboard.hpp"

namespace orvane {

void FakePasteboard::setText(std::string_view text)
{
    std::lock_guard lock(mutex_);
    contents_ = std::string(text);
    writes_.emplace_back(text);
    missesLeft_ = readsBeforeText_;
}

void FakePasteboard::setTextAndSelection(std::string_view text)
{
    // setText locks the mutex itself, so it has to finish before the lock below; the mutex is not
    // recursive.
    setText(text);
    std::lock_guard lock(mutex_);
    selection_ = std::string(text);
}

std::optional<std::string> FakePasteboard::selection() const
{
    std::lock_guard lock(mutex_);
    return selection_;
}

std::optional<std::string> FakePasteboard::text()
{
    std::lock_guard lock(mutex_);
    ++reads_;
    if (readsBeforeText_ < 0)
        return std::nullopt;
    // With readsBeforeText_ at 2, the first two reads after a write give nothing and the third
    // gives the text.
    if (missesLeft_ > 0) {
        --missesLeft_;
        return std::nullopt;
    }
    return contents_;
}

std::optional<std::string> FakePasteboard::contents() const
{
    std::lock_guard lock(mutex_);
    return contents_;
}

std::vector<std::string> FakePasteboard::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

int FakePasteboard::reads() const
{
    std::lock_guard lock(mutex_);
    return reads_;
}

void FakePasteboard::setReadsBeforeText(int count)
{
    std::lock_guard lock(mutex_);
    readsBeforeText_ = count;
    missesLeft_ = count;
}

} // namespace orvane
