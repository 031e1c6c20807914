#pragma once

// Following a coding agent from outside: the events its hook appends to a session log, one JSON
// line each, and the reader that turns the followed log's bytes into them.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ClaudeHookEvent {
    enum class Kind { assistantMessage, stop, needsInput };

    Kind kind = Kind::stop;
    std::string text; // the assistant's last message or the agent's notification; empty when absent
    std::optional<double> timestamp; // seconds since 1970, as the hook wrote them

    bool operator==(const ClaudeHookEvent&) const = default;
};

std::string_view rawValue(ClaudeHookEvent::Kind kind);
std::optional<ClaudeHookEvent::Kind> claudeHookEventKind(std::string_view raw);
std::ostream& operator<<(std::ostream& out, const ClaudeHookEvent& event);

struct ClaudeHookEventParser {
    ClaudeHookEventParser() = delete;

    // One log line: {"event": …, "text": …, "ts": …}. Nothing for a blank line, a line that is not a
    // JSON object, or an unknown event.
    static std::optional<ClaudeHookEvent> parse(std::string_view line);
};

// One reader follows one stream; it keeps the unfinished line between chunks.
class ClaudeHookReader {
public:
    explicit ClaudeHookReader(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // The events of every line this chunk completed, in order. An unfinished line longer than
    // maxLineBytes is dropped, so a stream without newlines cannot grow the buffer without end.
    std::vector<ClaudeHookEvent> append(std::string_view chunk);

    const std::string& buffer() const { return buffer_; }
    std::size_t maxLineBytes() const { return maxLineBytes_; }

private:
    std::string buffer_;
    std::size_t maxLineBytes_;
};

} // namespace orvane
