#include "InsertionKit/InsertionEngine.hpp"

#include "Base/Text.hpp"
#include "InsertionKit/AppIdentity.hpp"
#include "InsertionKit/InsertionPlanner.hpp"
#include "InsertionKit/MenuPaste.hpp"
#include "InsertionKit/ScreenTextReader.hpp"
#include "InsertionKit/SecureInputProbe.hpp"
#include "Platform/Log/Logger.hpp"

namespace orvane {

namespace {

const Logger& log()
{
    static const Logger logger("insertion");
    return logger;
}

// The element and up to 11 of its ancestors.
constexpr int webAreaDepth = 12;

} // namespace

InsertionEngine::InsertionEngine(Layers layers) : layers_(std::move(layers)) {}

InsertionOutcome InsertionEngine::insert(const std::string& text, const std::optional<TargetApp>& target)
{
    std::lock_guard lock(mutex_);
    auto& pasteboard = *layers_.pasteboard;
    pasteboard.setText(text);

    bool trusted = layers_.accessibility->isEnabled() && layers_.input->isAvailable();
    bool secureInput = SecureInputProbe::isActive(*layers_.accessibility);
    auto bundleID = target ? target->bundleID : std::nullopt;
    auto route = InsertionPlanner::firstRoute(bundleID, memory_, trusted, secureInput);
    bool ready = bringToFront(target);

    // What this insertion taught goes out with its outcome, so the stored memory learns exactly
    // what the engine did.
    std::optional<bool> axWorks;
    // Left for the user to paste: as the primary selection too, which terminals paste on Shift+Insert.
    auto unsent = [&] {
        pasteboard.setTextAndSelection(text);
        auto outcome = secureInput ? InsertionOutcome::blockedBySecureInput() : InsertionOutcome::copiedOnly();
        return outcome.learning(axWorks);
    };
    for (;;) {
        auto outcome = attempt(route, text, target, ready);
        log().debug(std::string("route ") + std::string(rawValue(route)) + " for " + bundleID.value_or("no app") +
                    ": " + std::string(name(outcome)));
        if (auto lesson = InsertionPlanner::lesson(bundleID, route, outcome))
            axWorks = lesson;
        memory_ = InsertionPlanner::learn(memory_, bundleID, route, outcome);
        if (outcome == AttemptOutcome::succeeded)
            return route == InsertionRoute::clipboardOnly ? unsent() : InsertionOutcome::inserted(route).learning(axWorks);
        auto next = InsertionPlanner::fallback(route, trusted);
        if (!next)
            return unsent();
        route = *next;
    }
}

void InsertionEngine::seed(const InsertionMemory& memory)
{
    std::lock_guard lock(mutex_);
    InsertionMemory merged = memory;
    for (const auto& [bundleID, works] : memory_.axWorks)
        merged.axWorks[bundleID] = works;
    memory_ = std::move(merged);
}

std::optional<TargetApp> InsertionEngine::frontmostApp()
{
    auto app = layers_.workspace->frontmostApp();
    if (!app)
        return std::nullopt;
    return AppIdentity::targetApp(*app);
}

std::optional<std::string> InsertionEngine::focusedWindowText(std::int32_t processID)
{
    return ScreenTextReader::read(*layers_.accessibility, processID);
}

bool InsertionEngine::bringToFront(const std::optional<TargetApp>& target)
{
    // No window had the focus when the dictation began: a paste now would land in whatever came
    // forward since, or nowhere, so the text only goes to the clipboard.
    if (!target)
        return false;
    auto& workspace = *layers_.workspace;
    if (workspace.frontmostProcessID() == target->processID)
        return true;
    if (!workspace.hasWindow(target->processID))
        return false;
    workspace.activate(target->processID);
    for (int poll = 0; poll < frontPolls; ++poll) {
        if (workspace.frontmostProcessID() == target->processID)
            return true;
        // A sleep cut short by cancellation still counts as one.
        layers_.clock->sleep(frontPollInterval);
    }
    return false;
}

AttemptOutcome InsertionEngine::attempt(InsertionRoute route, const std::string& text,
                                        const std::optional<TargetApp>& target, bool ready)
{
    auto processID = target ? std::optional(target->processID) : std::nullopt;
    switch (route) {
    case InsertionRoute::axInsert:
        return ready ? attemptAXInsert(text, processID) : AttemptOutcome::inconclusive;
    case InsertionRoute::pasteSwap:
        if (!ready)
            return AttemptOutcome::inconclusive;
        // Not learned from either way, so "not succeeded" needs no finer answer.
        return postPaste(text) ? AttemptOutcome::succeeded : AttemptOutcome::inconclusive;
    case InsertionRoute::menuPaste:
        if (!ready || !target)
            return AttemptOutcome::inconclusive;
        layers_.pasteboard->setText(text);
        return MenuPaste::press(*layers_.accessibility, target->processID) ? AttemptOutcome::succeeded
                                                                           : AttemptOutcome::inconclusive;
    case InsertionRoute::typeKeystrokes:
        if (!ready)
            return AttemptOutcome::inconclusive;
        layers_.pasteboard->setText(text);
        return typeKeystrokes(text);
    case InsertionRoute::clipboardOnly:
        layers_.pasteboard->setText(text);
        return AttemptOutcome::succeeded;
    }
    return AttemptOutcome::inconclusive;
}

AttemptOutcome InsertionEngine::attemptAXInsert(const std::string& text, std::optional<std::int32_t> processID)
{
    auto& ax = *layers_.accessibility;
    auto focused = ax.focusedElement();
    if (!focused)
        return AttemptOutcome::inconclusive;
    if (processID && ax.processID(focused) != processID)
        return AttemptOutcome::inconclusive;
    if (ax.canReplaceSelection(focused) != true || isInsideWebArea(focused))
        return AttemptOutcome::refused;
    auto before = ax.value(focused);
    if (!ax.replaceSelection(focused, text))
        return AttemptOutcome::refused;
    if (!before)
        return AttemptOutcome::succeeded;
    auto after = ax.value(focused);
    // A field that kept its value took the text without effect.
    return after && *after == *before ? AttemptOutcome::refused : AttemptOutcome::succeeded;
}

bool InsertionEngine::isInsideWebArea(const Accessible& element)
{
    auto& ax = *layers_.accessibility;
    Accessible current = element;
    for (int looked = 0; current && looked < webAreaDepth; ++looked) {
        if (ax.role(current) == AccessibleRole::webArea)
            return true;
        current = ax.parent(current);
    }
    return false;
}

bool InsertionEngine::waitForPasteboard(const std::string& text)
{
    for (int check = 0; check < pasteboardChecks; ++check) {
        if (layers_.pasteboard->text() == text)
            return true;
        layers_.clock->sleep(std::chrono::milliseconds(check == 0 ? 1 : 2));
    }
    return false;
}

bool InsertionEngine::postPaste(const std::string& text)
{
    // Events go to whatever has the focus: by now the target, in front. Terminals do not agree on a
    // chord that pastes the clipboard (xterm, rxvt-unicode and st have none by default), but the
    // common ones all paste the primary selection on Shift+Insert, so a terminal gets the text
    // there too.
    auto front = layers_.workspace->frontmostApp();
    bool terminal = front && AppIdentity::isTerminalEmulator(*front);
    if (terminal)
        layers_.pasteboard->setTextAndSelection(text);
    else
        layers_.pasteboard->setText(text);
    return waitForPasteboard(text) && layers_.input->post(terminal ? KeyChord::terminalPaste : KeyChord::paste);
}

AttemptOutcome InsertionEngine::typeKeystrokes(const std::string& text)
{
    char32_t previous = 0;
    for (char32_t character : text::toCodePoints(text)) {
        // CR LF is one line break, one Return.
        bool secondHalf = previous == U'\r' && character == U'\n';
        previous = character;
        if (!secondHalf && !layers_.input->typeCharacter(character))
            return AttemptOutcome::refused;
    }
    return AttemptOutcome::succeeded;
}

} // namespace orvane
