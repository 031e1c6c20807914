#include "OrvaneCore/Clients/EnvironmentScannerClient.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Scanner = EnvironmentScannerClient;

void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool has(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(EnvironmentScannerSecrets, HistoryLinesLoseEverythingThatCouldBeASecret)
{
    struct Case {
        const char* line;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"git push origin main", "git push origin main"},
        {"AWS_SECRET_ACCESS_KEY=abc123 aws s3 ls", "aws s3 ls"},
        {"export GITHUB_TOKEN=ghp_x", "export"},
        {"mysql --password hunter2 -u root", "mysql"},
        {"tool --api-key=sk_live_1 --verbose", "tool"},
        {"gh auth login --with-token < file", "gh auth login"},
        {"curl -H 'Authorization: Bearer abc def' https://api.example", "curl"},
        {"curl --header \"X-Api-Key: k\" https://h", "curl"},
        {"git clone https://ana:s3cret@host.example/repo.git", "git clone"},
        {"echo sk-proj-4f9Qz81LmXa02bC7dE5fG3hJ9kLmN", "echo"},
        {": 1700000000:0;kubectl get pods -n prod", ": 1700000000:0;kubectl get pods -n prod"},
        {"cd /home/ana/Projects/orvane-dazav/src/components", "cd /home/ana/Projects/orvane-dazav/src/components"},
        {"TOKEN=x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Scanner::withoutSecrets(c.line), c.kept) << c.line;
}

TEST(EnvironmentScannerSecrets, FishEntriesGiveTheirCommandLine)
{
    auto commands = Scanner::fishCommands("- cmd: git status\n  when: 1700000000\n- cmd: echo a\\nb\n  paths:\n    - x\n");
    EXPECT_EQ(commands, (std::vector<std::string>{"git status", "echo a"}));
}

class EnvironmentScannerTest : public ::testing::Test {
protected:
    TemporaryFolder folder{"orvane-scan"};
    fs::path home = folder.path();
};

TEST_F(EnvironmentScannerTest, KeepsTheLastNonEmptyHistoryLinesInShellOrder)
{
    std::string zsh;
    for (int i = 0; i < 10000; ++i) zsh += "cmd" + std::to_string(i) + "\n\n";
    writeText(home / ".zsh_history", zsh);
    writeText(home / ".bash_history", "cargo build\nPASSWORD=x cargo test\n");
    writeText(home / ".local/share/fish/fish_history", "- cmd: fisher update\n  when: 1\n");

    auto material = Scanner::gather(home);
    ASSERT_EQ(material.historyLines.size(), Scanner::historyLinesKept + 3);
    EXPECT_EQ(material.historyLines.front(), "cmd6000");
    EXPECT_EQ(material.historyLines[Scanner::historyLinesKept - 1], "cmd9999");
    EXPECT_EQ(material.historyLines[Scanner::historyLinesKept], "cargo build");
    EXPECT_EQ(material.historyLines[Scanner::historyLinesKept + 1], "cargo test");
    EXPECT_EQ(material.historyLines.back(), "fisher update");
}

TEST_F(EnvironmentScannerTest, ReadsOnlyTheTailOfAHugeHistoryAndSkipsWhatCannotBeRead)
{
    std::string huge(Scanner::historyBytesRead + 100, 'x');
    huge += "\nlast-command\n";
    writeText(home / ".zsh_history", huge);
    writeText(home / ".bash_history", "invalid \xff\xfe utf8\n");
    // A FIFO in the place of a history is never opened for reading, so it cannot hang the scan.
    fs::create_directories(home / ".local/share/fish");
    ASSERT_EQ(::mkfifo((home / ".local/share/fish/fish_history").c_str(), 0600), 0);

    auto material = Scanner::gather(home);
    ASSERT_EQ(material.historyLines.size(), 2u);
    EXPECT_EQ(material.historyLines[0], "last-command");
    EXPECT_EQ(material.historyLines[1], "invalid \xEF\xBF\xBD\xEF\xBF\xBD utf8");
}

TEST_F(EnvironmentScannerTest, ToolFoldersGiveTheirFirstNamesHiddenIncluded)
{
    fs::create_directories(home / ".cargo/bin");
    for (int i = 0; i < 2500; ++i) writeText(home / ".cargo/bin" / ("tool" + std::to_string(i)), "");
    writeText(home / "go/bin/.hidden-tool", "");

    auto material = Scanner::gather(home);
    auto fromCargo = std::count_if(material.executables.begin(), material.executables.end(),
                                   [](const std::string& name) { return name.starts_with("tool"); });
    EXPECT_EQ(fromCargo, static_cast<long>(Scanner::toolNamesKept));
    EXPECT_TRUE(has(material.executables, ".hidden-tool"));
}

TEST_F(EnvironmentScannerTest, ProjectRootsNameTheirVisibleFoldersOneLevelDeep)
{
    fs::create_directories(home / "orvane-dazav" / "deep-inside");
    fs::create_directories(home / ".secret-folder");
    fs::create_directories(home / "code" / "kube-tools");
    fs::create_directories(home / "src" / "kube-tools");
    writeText(home / "Projects" / "notes.txt", "");
    fs::create_directories(home / "elsewhere" / "linked");
    fs::create_directory_symlink(home / "elsewhere", home / "repos");
    fs::create_directories(home / "Developer");
    fs::create_directory_symlink(home / "orvane-dazav", home / "Developer" / "link-to-project");
    // A root the user cannot list is skipped.
    fs::permissions(home / "src", fs::perms::none);

    auto material = Scanner::gather(home);
    fs::permissions(home / "src", fs::perms::owner_all);
    EXPECT_TRUE(has(material.folders, "orvane-dazav"));
    EXPECT_TRUE(has(material.folders, "code"));
    EXPECT_FALSE(has(material.folders, "deep-inside"));
    EXPECT_FALSE(has(material.folders, ".secret-folder"));
    EXPECT_FALSE(has(material.folders, "notes.txt"));
    EXPECT_FALSE(has(material.folders, "link-to-project"));
    EXPECT_TRUE(has(material.folders, "linked"));  // the root itself may be a link
    auto kube = std::count(material.folders.begin(), material.folders.end(), "kube-tools");
    EXPECT_EQ(kube, ::geteuid() == 0 ? 2 : 1);
}

TEST_F(EnvironmentScannerTest, AnEmptyHomeGivesEmptyLists)
{
    auto material = Scanner::gather(home / "missing");
    EXPECT_TRUE(material.historyLines.empty());
    EXPECT_TRUE(material.folders.empty());
}

} // namespace
} // namespace orvane
