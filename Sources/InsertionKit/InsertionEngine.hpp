#pragma once

#include "InsertionKit/InsertionMemory.hpp"
#include "InsertionKit/InsertionOutcome.hpp"
#include "InsertionKit/TargetApp.hpp"
#include "Platform/Accessibility/Accessibility.hpp"
#include "Platform/Pasteboard/Pasteboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Store/Clock.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orvane {

// Carries out every insertion: puts the text on the clipboard, brings the target forward, walks
// the planner's routes until one delivers, and learns per app whether accessibility insertion
// works. insert() and seed() run one at a time; what an insertion learned goes out with its
// outcome, for the stored memory to record as it is.
class InsertionEngine {
public:
    struct Layers {
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<SyntheticInput> input;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<Clock> clock;
    };

    // How long the target may take to come forward, and the clipboard to read back.
    static constexpr int frontPolls = 40;
    static constexpr std::chrono::milliseconds frontPollInterval{5};
    static constexpr int pasteboardChecks = 20;

    explicit InsertionEngine(Layers layers);

    // Never fails; whatever the outcome, the text is left on the clipboard.
    InsertionOutcome insert(const std::string& text, const std::optional<TargetApp>& target);
    // Adopts stored entries the engine has not learned itself; its own entries win.
    void seed(const InsertionMemory& memory);

    std::optional<TargetApp> frontmostApp();
    std::optional<std::string> focusedWindowText(std::int32_t processID);

    // Types the text as key events. No insertion chooses this route; it is here for callers
    // that want it.
    AttemptOutcome typeKeystrokes(const std::string& text);

private:
    bool bringToFront(const std::optional<TargetApp>& target);
    AttemptOutcome attempt(InsertionRoute route, const std::string& text, const std::optional<TargetApp>& target,
                           bool ready);
    AttemptOutcome attemptAXInsert(const std::string& text, std::optional<std::int32_t> processID);
    bool isInsideWebArea(const Accessible& element);
    bool waitForPasteboard(const std::string& text);
    bool postPaste(const std::string& text);

    Layers layers_;
    std::mutex mutex_;
    InsertionMemory memory_;
};

} // namespace orvane
