#pragma once

#include "Platform/Pasteboard/Pasteboard.hpp"

#include <mutex>
#include <vector>

namespace orvane {

// Holds the text in memory. `readsBeforeText` makes the first reads after each write miss, as a
// slow clipboard would; a negative value makes every read miss. `selection` is what the primary
// selection was last given.
class FakePasteboard final : public Pasteboard {
public:
    void setText(std::string_view text) override;
    void setTextAndSelection(std::string_view text) override;
    std::optional<std::string> text() override;

    std::optional<std::string> contents() const;
    std::vector<std::string> writes() const;
    std::optional<std::string> selection() const;
    int reads() const;
    void setReadsBeforeText(int count);

private:
    mutable std::mutex mutex_;
    std::optional<std::string> contents_;
    std::optional<std::string> selection_;
    std::vector<std::string> writes_;
    int reads_ = 0;
    int readsBeforeText_ = 0;
    int missesLeft_ = 0;
};

} // namespace orvane
