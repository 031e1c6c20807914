#include "OrvaneCore/Clients/PasteboardClient.hpp"

#include "Platform/Pasteboard/FakePasteboard.hpp"
#include "Platform/Pasteboard/X11Pasteboard.hpp"
#include "Store/IssueReporter.hpp"

#include <memory>

namespace orvane {

PasteboardClient DependencyKey<PasteboardClient>::liveValue()
{
    return {.copy = [](std::string_view text) { X11Pasteboard::shared()->setText(text); }};
}

PasteboardClient DependencyKey<PasteboardClient>::previewValue()
{
    auto pasteboard = std::make_shared<FakePasteboard>();
    return {.copy = [pasteboard](std::string_view text) { pasteboard->setText(text); }};
}

PasteboardClient DependencyKey<PasteboardClient>::testValue()
{
    return {.copy = unimplemented<void>("PasteboardClient.copy")};
}

} // namespace orvane
