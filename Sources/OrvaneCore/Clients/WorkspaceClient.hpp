#pragma once

// Hands a link to the desktop's default handler (a mail link opens the mail app).

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <string>

namespace orvane {

struct WorkspaceClient {
    // Answers whether a handler took the link. Blocks until the handler was started.
    std::function<bool(const std::string& url)> openURL = unimplemented<bool>("WorkspaceClient.openURL", false);

    // xdg-open, started with an argument vector; the link is never seen by a shell.
    static WorkspaceClient live();
};

template <>
struct DependencyKey<WorkspaceClient> {
    static WorkspaceClient liveValue() { return WorkspaceClient::live(); }
    static WorkspaceClient previewValue() { return {.openURL = [](const std::string&) { return true; }}; }
    static WorkspaceClient testValue() { return WorkspaceClient{}; }
};

} // namespace orvane
