/*
 * Splits terminal lines into blocks at lines that are empty once cleaned, and returns the last
 * block as one line.
 */
#include "ZuvavUde/NotCalledOnLinux/ResponseExtractor.hpp"

#include "Base/Text.hpp"

namespace orvane {

std::string ResponseExtractor::cleanLine(std::string_view line)
{
    std::u32string points = text::toCodePoints(line);
    for (char32_t& c : points) {
        // Replaced by a space rather than removed, so words separated only by a border stay apart.
        if ((c >= 0x2500 && c <= 0x25FF) || (c >= 0x2800 && c <= 0x28FF))
            c = U' ';
    }
    return text::collapsedWhitespace(text::fromCodePoints(points));
}

std::optional<std::string> ResponseExtractor::extract(const std::vector<std::string>& lines, std::size_t maxCharacters)
{
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> current;
    for (const auto& line : lines) {
        auto cleaned = cleanLine(line);
        if (cleaned.empty()) {
            if (!current.empty())
                blocks.push_back(std::move(current));
            // A moved-from vector has unspecified contents, so it is cleared before the next
            // block.
            current.clear();
        } else {
            current.push_back(std::move(cleaned));
        }
    }
    if (!current.empty())
        blocks.push_back(std::move(current));
    if (blocks.empty())
        return std::nullopt;

    const std::string answer = text::collapsedWhitespace(text::joined(blocks.back(), " "));
    if (answer.empty())
        return std::nullopt;
    // Counted in graphemes, so the cut cannot split a visible character; the end of the answer is
    // kept.
    if (text::graphemeCount(answer) > maxCharacters)
        return text::graphemeSuffix(answer, maxCharacters);
    return answer;
}

} // namespace orvane
