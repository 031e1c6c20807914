/*
 * Fills a table of four functions in three ways: forwarding to a shared engine, answering inertly,
 * or reporting the call first. The reporting functions are the fields' default values, so a client
 * built without setting a field still has something callable there.
 */
#include "InsertionKit/InsertionClient.hpp"

#include "Store/IssueReporter.hpp"

namespace orvane {

std::function<std::optional<TargetApp>()> InsertionClient::unimplementedFrontmostApp()
{
    return unimplemented<std::optional<TargetApp>>("InsertionClient.frontmostApp", std::nullopt);
}

std::function<std::optional<std::string>(std::int32_t)> InsertionClient::unimplementedFocusedWindowText()
{
    return unimplemented<std::optional<std::string>>("InsertionClient.focusedWindowText", std::nullopt);
}

std::function<InsertionOutcome(std::string, std::optional<TargetApp>)> InsertionClient::unimplementedInsert()
{
    // Claims no insertion, the same answer as the inert client; the clipboard is not touched.
    return unimplemented<InsertionOutcome>("InsertionClient.insert", InsertionOutcome::copiedOnly());
}

std::function<void(InsertionMemory)> InsertionClient::unimplementedSeed()
{
    return unimplemented<void>("InsertionClient.seed");
}

InsertionClient InsertionClient::of(std::shared_ptr<InsertionEngine> engine)
{
    // Starts with all four fields reporting, and each is then replaced.
    InsertionClient client;
    client.frontmostApp = [engine] { return engine->frontmostApp(); };
    client.focusedWindowText = [engine](std::int32_t processID) { return engine->focusedWindowText(processID); };
    // Insert and seed take the engine's mutex, so a seed waits for a running insertion to end; the
    // two queries above do not.
    client.insert = [engine](std::string text, std::optional<TargetApp> target) {
        return engine->insert(text, target);
    };
    client.seed = [engine](InsertionMemory memory) { engine->seed(memory); };
    return client;
}

InsertionClient InsertionClient::inert()
{
    InsertionClient client;
    client.frontmostApp = [] { return std::optional<TargetApp>(); };
    client.focusedWindowText = [](std::int32_t) { return std::optional<std::string>(); };
    client.insert = [](std::string, std::optional<TargetApp>) { return InsertionOutcome::copiedOnly(); };
    client.seed = [](InsertionMemory) {};
    return client;
}

} // namespace orvane
