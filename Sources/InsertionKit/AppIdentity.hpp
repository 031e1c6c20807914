#pragma once

#include "InsertionKit/TargetApp.hpp"
#include "Platform/Workspace/Workspace.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// How a desktop app becomes a TargetApp, and which paste chord it takes.
struct AppIdentity {
    // The product's "public.app-category.*" value for a desktop entry's Categories: the first
    // row of one table that the entry lists; nothing when none does.
    static std::optional<std::string> appCategory(const std::vector<std::string>& desktopCategories);
    // Terminal emulators paste the primary selection with Shift+Insert: the entry says
    // TerminalEmulator, or the window's class is one of the well-known terminals.
    static bool isTerminalEmulator(const WorkspaceApp& app);
    // A terminal without a category of its own is given the developer tools'.
    static TargetApp targetApp(const WorkspaceApp& app);
};

} // namespace orvane
