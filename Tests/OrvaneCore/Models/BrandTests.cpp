/*
 * Checks the texts OrvaneBrand builds: version line, machine model, system line and support mail
 * link. Calls with arguments get fixed strings or nullopt in place of what a build or computer
 * supplies, and calls without arguments are held against the running build's own values. The mail
 * test chains two calls, putting the built body into a link and decoding it again.
 */
#include "OrvaneCore/Models/OrvaneBrand.hpp"

#include "Support/PercentDecoded.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::percentDecoded;

TEST(OrvaneBrand, VersionTextLeavesOutABuildNumberTheBuildHasNot)
{
    EXPECT_EQ(OrvaneBrand::versionText("1.4", "212"), "Version 1.4 (212)");
    EXPECT_EQ(OrvaneBrand::versionText("1.4", std::nullopt), "Version 1.4");
    // A missing version leaves a dash in its place, while a missing build number takes its
    // parentheses with it.
    EXPECT_EQ(OrvaneBrand::versionText(std::nullopt, "212"), "Version — (212)");
    EXPECT_EQ(OrvaneBrand::versionText(std::nullopt, std::nullopt), "Version —");
    // A build configured without a number shows no empty parenthesis in the settings, the about pane or the mail.
    if (!OrvaneBrand::buildNumber()) {
        EXPECT_EQ(OrvaneBrand::versionText(), "Version " + *OrvaneBrand::shortVersion());
    }
}

TEST(OrvaneBrand, MachineModelFromTheFirmwareName)
{
    EXPECT_EQ(OrvaneBrand::machineModel("ThinkPad X1 Carbon Gen 11\n"), "ThinkPad X1 Carbon Gen 11");
    // The length 8 keeps the bytes after the NUL in the input; built from the bare literal, the
    // string would already end at Box.
    EXPECT_EQ(OrvaneBrand::machineModel(std::string("Box\0junk", 8)), "Box");
    // The byte 0xff never occurs in UTF-8, so it becomes U+FFFD, written EF BF BD.
    EXPECT_EQ(OrvaneBrand::machineModel("Caf\xff\n"), "Caf\xEF\xBF\xBD");
    EXPECT_EQ(OrvaneBrand::machineModel(std::nullopt), "unknown computer");
    EXPECT_EQ(OrvaneBrand::machineModel("\n"), "unknown computer");
}

TEST(OrvaneBrand, SystemLineNamesTheDistributionAndKernelNumbers)
{
    EXPECT_EQ(OrvaneBrand::systemLine("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0");
    EXPECT_EQ(OrvaneBrand::systemLine(std::nullopt, "5.15"), "Linux 5.15.0");
    // Each number is read as a value, so leading zeros go; above, a missing third number becomes
    // 0.
    EXPECT_EQ(OrvaneBrand::systemLine(std::nullopt, "06.01.07"), "Linux 6.1.7");
    EXPECT_EQ(OrvaneBrand::systemLine(std::nullopt, ""), "Linux —");
}

TEST(OrvaneBrand, MailLinkDecodesBackToTheExactBody)
{
    const std::string body = OrvaneBrand::supportMailBody("Version 1.4 (212)", "Debian GNU/Linux 12, Linux 6.1.0",
                                                          "ThinkPad & Co?");
    EXPECT_EQ(body, "\n\n---\nOrvane Dazav Version 1.4 (212)\nDebian GNU/Linux 12, Linux 6.1.0\nThinkPad & Co?");
    const std::string address = OrvaneBrand::supportAddress;
    const std::string url = OrvaneBrand::supportMailURL(address, body);
    const std::string prefix = "mailto:" + address + "?subject=Orvane%20Dazav%20support&body=";
    ASSERT_TRUE(url.starts_with(prefix)) << url;
    const std::string encodedBody = url.substr(prefix.size());
    // A bare & would end the body field and a # would start a fragment, cutting the text short.
    EXPECT_EQ(encodedBody.find_first_of("&?\n #/"), std::string::npos) << encodedBody;
    EXPECT_EQ(percentDecoded(encodedBody), body);
    // An address that cannot stand as a link's path is the plain link.
    EXPECT_EQ(OrvaneBrand::supportMailURL("a b@x", body), "mailto:a b@x");
    EXPECT_TRUE(OrvaneBrand::supportMailURL().starts_with(prefix));
}

} // namespace
} // namespace orvane
