/*
 * Collapses white space first and appends the submitting line feed afterwards, since collapsing
 * would strip it again; blank text stays empty and gets none.
 */
#include "ZuvavUde/NotCalledOnLinux/TranscriptCleaner.hpp"

#include "Base/Text.hpp"

namespace orvane {

std::string TranscriptCleaner::collapseWhitespace(std::string_view text)
{
    return text::collapsedWhitespace(text);
}

std::string TranscriptCleaner::finalText(std::string_view text, bool autoSubmit)
{
    std::string collapsed = collapseWhitespace(text);
    if (!collapsed.empty() && autoSubmit)
        collapsed += '\n';
    return collapsed;
}

} // namespace orvane
