// The build's domain model tool run on pronouncing dictionaries made for the test: one that holds no
// pronunciation must stop the build, not yield a model.

#include "Support/TemporaryFolder.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Handed to posix_spawn so the tool runs with the test's own environment.
extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    // Stays -1 if the tool could not be started or was ended by a signal, so neither can pass for
    // an expected exit status of 0 or 1.
    int status = -1;
    std::string err;
};

// Runs the tool to its end and returns its exit status and error text. Standard error goes to a
// file that is read after the exit, so there is no pipe that could fill up and block the tool.
Outcome runTool(const fs::path& dictionary, const fs::path& output, const fs::path& errors)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = ORVANE_DOMAIN_MODEL_TOOL;
    const std::string in = dictionary.string();
    const std::string out = output.string();
    // posix_spawn wants pointers to non-const characters. They point into the three strings above,
    // which must stay alive until the call returns.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()),
                    nullptr};
    pid_t child = -1;
    Outcome outcome;
    // posix_spawn returns an error number directly, with 0 for success.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
            outcome.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream text(errors);
    outcome.err.assign(std::istreambuf_iterator<char>(text), {});
    return outcome;
}

TEST(DomainModelTool, RefusesADictionaryWithoutPronunciations)
{
    struct Case {
        const char* name;
        const char* text; // nullptr: a folder in the dictionary's place
    };
    // The third case has words but no phones, and "world " shows that a trailing space does not
    // count as one.
    const Case cases[] = {
        {"an empty file", ""},
        {"blank lines", "\n\n   \n"},
        {"words without phones", "hello\nworld \n"},
        {"a folder", nullptr},
    };
    for (const auto& c : cases) {
        // A new folder for every case, so output left by one cannot affect the file checks of the
        // next.
        TemporaryFolder folder("orvane-domain-tool");
        const fs::path dictionary = folder.path() / "dictionary.dict";
        if (c.text)
            std::ofstream(dictionary) << c.text;
        else
            fs::create_directory(dictionary);
        const fs::path output = folder.path() / "out";
        const auto outcome = runTool(dictionary, output, folder.path() / "errors");
        EXPECT_EQ(outcome.status, 1) << c.name;
        // The whole text is compared, so any additional output on standard error fails the case
        // too.
        EXPECT_EQ(outcome.err, "orvane-domain-model: " + dictionary.string() + " holds no pronunciations\n") << c.name;
        EXPECT_FALSE(fs::exists(domainLanguageModelFile(output))) << c.name;
        EXPECT_FALSE(fs::exists(domainDictionaryFile(output))) << c.name;
    }
}

TEST(DomainModelTool, BuildsTheModelOverADictionaryWithPronunciations)
{
    TemporaryFolder folder("orvane-domain-tool");
    const fs::path dictionary = folder.path() / "dictionary.dict";
    // The leading blank line and the second pronunciation "the(2)" must not hinder the build;
    // blank lines are refused only when nothing else is there.
    std::ofstream(dictionary) << "\nthe DH AH\nthe(2) DH IY\nrun R AH N\n";
    const fs::path output = folder.path() / "out";
    const auto outcome = runTool(dictionary, output, folder.path() / "errors");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_GT(fs::file_size(domainLanguageModelFile(output)), 0u);
    EXPECT_GT(fs::file_size(domainDictionaryFile(output)), 0u);
}

} // namespace
} // namespace orvane
