/*
 * Gathers the text of an app's focused window by walking its accessibility tree depth first and
 * joining the pieces with spaces. One Walk carries the counters and the pieces through the whole
 * recursion, so the limits hold for the window and not for each branch.
 */
#include "InsertionKit/ScreenTextReader.hpp"

#include "Base/Text.hpp"

#include <vector>

namespace orvane {

namespace {

struct Walk {
    explicit Walk(Accessibility& accessibility) : ax(accessibility) {}

    Accessibility& ax;
    std::size_t visited = 0;
    std::size_t characters = 0;
    std::vector<std::string> pieces;

    bool full() const
    {
        return visited >= ScreenTextReader::elementLimit || characters >= ScreenTextReader::characterLimit;
    }

    void collect(const Accessible& element)
    {
        if (full())
            return;
        ++visited;
        // This must come before the reads and the descent below, since it is what keeps a password
        // field's text and children out. The field still counts as visited.
        if (ax.role(element) == AccessibleRole::passwordText)
            return;
        for (auto read : {&Accessibility::name, &Accessibility::description, &Accessibility::value}) {
            auto text = (ax.*read)(element);
            if (!text || text->empty())
                continue;
            auto length = text::graphemeCount(*text);
            if (length > ScreenTextReader::valueLimit)
                continue;
            pieces.push_back(std::move(*text));
            // The limit is tested after a piece is kept, so the total can pass it: 7999 characters
            // plus a piece of 200 gives 8199. Joining spaces are not counted.
            characters += length;
            if (characters >= ScreenTextReader::characterLimit)
                return;
        }
        auto children = ax.children(element, ScreenTextReader::elementLimit);
        if (!children)
            return;
        for (const auto& child : *children) {
            collect(child);
            if (full())
                return;
        }
    }
};

} // namespace

std::optional<std::string> ScreenTextReader::read(Accessibility& ax, std::int32_t processID)
{
    if (!ax.isEnabled())
        return std::nullopt;
    auto window = ax.focusedWindow(processID);
    if (!window)
        return std::nullopt;
    Walk walk(ax);
    walk.collect(window);
    auto joined = text::joined(walk.pieces, " ");
    if (joined.empty())
        return std::nullopt;
    return joined;
}

} // namespace orvane
