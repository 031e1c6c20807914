/*
 * Builds the copy client's values: a live one that hands text to a shared pasteboard, a preview
 * that ignores it, and two that report every copy as unimplemented.
 */
#include "OrvaneCore/Clients/PasteboardClient.hpp"

#include "Store/IssueReporter.hpp"

namespace orvane {

PasteboardClient PasteboardClient::live(std::shared_ptr<Pasteboard> pasteboard)
{
    // The closure shares ownership, so the pasteboard lives as long as a copy of this client does;
    // it must not be null.
    return {.copy = [pasteboard](std::string_view text) { pasteboard->setText(text); }};
}

PasteboardClient DependencyKey<PasteboardClient>::liveValue()
{
    return {.copy = unimplemented<void>("PasteboardClient.copy")};
}

PasteboardClient DependencyKey<PasteboardClient>::previewValue()
{
    return {.copy = [](std::string_view) {}};
}

PasteboardClient DependencyKey<PasteboardClient>::testValue()
{
    return {.copy = unimplemented<void>("PasteboardClient.copy")};
}

} // namespace orvane
