/*
 * Turns the bytes of a followed session log into typed events. ClaudeHookReader collects chunks
 * until a newline completes a line, then passes the line to ClaudeHookEventParser, which accepts a
 * JSON object with a known event name and drops anything else without an error. Missing or oddly
 * typed optional fields do not cost the event. The only state carried between chunks is the
 * reader's unfinished line.
 */
#include "ZuvavUde/NotCalledOnLinux/ClaudeHookEvent.hpp"

#include "Base/Json.hpp"
#include "Base/Text.hpp"

#include <cctype>
#include <cstdlib>

namespace orvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole decimal number: sign, digits with an optional fraction, optional exponent. No white
// space, no hexadecimal, no infinities.
std::optional<double> decimalNumber(std::string_view text)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, while "." and "+" do
    // not.
    if (mantissa == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::optional<double> timestampOf(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return decimalNumber(value.get_ref<const std::string&>());
    return std::nullopt;
}

} // namespace

std::string_view rawValue(ClaudeHookEvent::Kind kind)
{
    switch (kind) {
    case ClaudeHookEvent::Kind::assistantMessage: return "assistant_message";
    case ClaudeHookEvent::Kind::stop: return "stop";
    case ClaudeHookEvent::Kind::needsInput: return "needs_input";
    }
    return "stop";
}

std::optional<ClaudeHookEvent::Kind> claudeHookEventKind(std::string_view raw)
{
    // Searches by way of rawValue so that both directions share one spelling. A new kind must be
    // added to this list too, or its lines will be dropped as unknown.
    for (auto kind : {ClaudeHookEvent::Kind::assistantMessage, ClaudeHookEvent::Kind::stop,
                      ClaudeHookEvent::Kind::needsInput}) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const ClaudeHookEvent& event)
{
    out << rawValue(event.kind) << " \"" << event.text << "\"";
    if (event.timestamp)
        out << " at " << *event.timestamp;
    return out;
}

std::optional<ClaudeHookEvent> ClaudeHookEventParser::parse(std::string_view line)
{
    const std::string trimmed = text::trimmed(line);
    if (trimmed.empty())
        return std::nullopt;
    const auto object = json::parse(trimmed);
    if (!object || !object->is_object())
        return std::nullopt;
    const auto event = object->find("event");
    if (event == object->end() || !event->is_string())
        return std::nullopt;
    const auto kind = claudeHookEventKind(event->get_ref<const std::string&>());
    if (!kind)
        return std::nullopt;
    ClaudeHookEvent parsed;
    parsed.kind = *kind;
    // A text that is not a string leaves the field empty and keeps the event.
    if (const auto text = object->find("text"); text != object->end() && text->is_string())
        parsed.text = text->get<std::string>();
    if (const auto ts = object->find("ts"); ts != object->end())
        parsed.timestamp = timestampOf(*ts);
    return parsed;
}

std::vector<ClaudeHookEvent> ClaudeHookReader::append(std::string_view chunk)
{
    buffer_.append(chunk);
    std::vector<ClaudeHookEvent> events;
    std::size_t start = 0;
    for (std::size_t newline = buffer_.find('\n'); newline != std::string::npos;
         newline = buffer_.find('\n', start)) {
        // This view points into buffer_, so the buffer is not changed until the loop is done.
        std::string_view line(buffer_.data() + start, newline - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty()) {
            // UTF-8 is repaired only once the line is complete, so a character split between two
            // chunks is joined before it is checked.
            if (auto event = ClaudeHookEventParser::parse(text::validUtf8(line)))
                events.push_back(std::move(*event));
        }
        start = newline + 1;
    }
    // Removes all finished lines in one go; start is 0 when no newline was found, and then nothing
    // is erased.
    buffer_.erase(0, start);
    // The limit applies only to the unfinished rest: with a limit of 10, a rest of 10 bytes stays
    // and one of 11 is dropped. A longer line that arrives complete is still parsed.
    if (buffer_.size() > maxLineBytes_)
        buffer_.clear();
    return events;
}

} // namespace orvane
