/*
 * Checks where the product's data and report folders are placed for a given environment, and that
 * they are created with private permissions. Most tests pass a hand-made FolderEnvironment
 * pointing into a temporary folder, so they depend neither on the real home nor on the process
 * variables; the last one reads the process environment itself.
 */
#include "Base/ProductFolder.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary root with a home and an account folder in it. Both must exist
// on disk, because a home that is not a folder is passed over.
class ProductFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(home());
        fs::create_directories(account());
    }

    std::string home() const { return (root / "home").string(); }
    std::string account() const { return (root / "account").string(); }

    static unsigned mode(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // The mask keeps the permission bits, including setuid, setgid and sticky, and drops the
        // file type.
        return info.st_mode & 07777;
    }

    // Must be declared before root, which is initialized from its path.
    TemporaryFolder folder{"orvane-folder"};
    const fs::path root = folder.path();
};

TEST_F(ProductFolderTest, ResolvesFromTheBaseDirectoriesThenTheHomeThenTheRuntimeFolder)
{
    const std::string data = (root / "data").string();
    // Relative or empty XDG values are ignored. Without a usable home the password entry's home is
    // tried, then the runtime folder, which falls back to /run/user/ plus the uid. An empty
    // reports field means that path is not checked.
    const struct {
        const char* name;
        FolderEnvironment env;
        std::string product;
        std::string reports;
    } cases[] = {
        {"xdg set", {.home = home(), .xdgDataHome = data, .xdgStateHome = "/state"},
         data + "/Orvane", "/state/Orvane/DiagnosticReports"},
        {"xdg relative", {.home = home(), .xdgDataHome = "rel/data", .xdgStateHome = "state"},
         home() + "/.local/share/Orvane", home() + "/.local/state/Orvane/DiagnosticReports"},
        {"xdg empty", {.home = home(), .xdgDataHome = "", .xdgStateHome = ""},
         home() + "/.local/share/Orvane", home() + "/.local/state/Orvane/DiagnosticReports"},
        {"home unset", {.passwordHome = account()}, account() + "/.local/share/Orvane", account() + "/.local/state/Orvane/DiagnosticReports"},
        {"home relative", {.home = "home", .passwordHome = account()}, account() + "/.local/share/Orvane", ""},
        {"home not a folder", {.home = (root / "gone").string(), .passwordHome = account()}, account() + "/.local/share/Orvane", ""},
        {"no home", {.home = "", .xdgRuntimeDir = "/run/user/42", .passwordHome = "/nonexistent", .uid = 7},
         "/run/user/42/Orvane", "/run/user/42/Orvane/DiagnosticReports"},
        {"no home, relative runtime", {.xdgRuntimeDir = "run", .uid = 1234}, "/run/user/1234/Orvane", "/run/user/1234/Orvane/DiagnosticReports"},
        {"no home but xdg", {.xdgDataHome = data, .uid = 5}, data + "/Orvane", "/run/user/5/Orvane/DiagnosticReports"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(productFolderPath(c.env), fs::path(c.product)) << c.name;
        if (!c.reports.empty()) {
            EXPECT_EQ(diagnosticReportsFolderPath(c.env), fs::path(c.reports)) << c.name;
        }
    }
}

TEST_F(ProductFolderTest, CreatesPrivateFoldersOnDemand)
{
    const FolderEnvironment env{.home = home()};
    // Working out the path must not create anything; only productFolder does.
    EXPECT_FALSE(fs::exists(productFolderPath(env)));
    const fs::path folder = productFolder(env);
    EXPECT_EQ(folder, fs::path(home()) / ".local/share/Orvane");
    EXPECT_EQ(mode(folder), 0700u);
    // Parent folders made on the way get the private mode too, not just the last one.
    EXPECT_EQ(mode(fs::path(home()) / ".local"), 0700u);
    const fs::path reports = diagnosticReportsFolder(env);
    EXPECT_EQ(mode(reports), 0700u);

    const FolderEnvironment homeless{.xdgRuntimeDir = (root / "runtime").string()};
    fs::create_directory(root / "runtime");
    const fs::path fallback = productFolder(homeless);
    EXPECT_EQ(fallback, root / "runtime" / "Orvane");
    EXPECT_EQ(mode(fallback), 0700u);
}

TEST(ProductFolderEnvironment, ReadsTheProcessEnvironment)
{
    ::setenv("XDG_DATA_HOME", "/tmp/orvane-env-check", 1);
    // The variable is removed right after this snapshot so that it cannot leak into later tests;
    // the checks use the snapshot alone.
    const FolderEnvironment env = FolderEnvironment::current();
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(env.xdgDataHome, "/tmp/orvane-env-check");
    EXPECT_EQ(env.uid, ::getuid());
    EXPECT_TRUE(env.passwordHome.has_value());
    EXPECT_EQ(productFolderPath(env), fs::path("/tmp/orvane-env-check/Orvane"));
}

} // namespace
} // namespace orvane
