#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Models/DictationLanguage.hpp"

#include "ProModelsTestSupport.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using L = DictationLanguage;
using Resolved = CleanupArtifactStore::Resolved;

TEST(DictationLanguage, LocalesCodesAndAdapters)
{
    const std::pair<const char*, std::optional<L>> locales[] = {
        {"en-US", L::english}, {"en-GB", L::english}, {"EN", L::english},      {"en", L::english},
        {"-en", L::english},   {"zh-Hans-CN", L::chinese}, {"ko-KR", L::korean}, {"ko_KR", std::nullopt},
        {"en_US", std::nullopt}, {"fr-FR", std::nullopt}, {"", std::nullopt},   {"-", std::nullopt},
    };
    for (const auto& [identifier, language] : locales)
        EXPECT_EQ(dictationLanguage(identifier), language) << identifier;

    EXPECT_EQ(json::decode<L>(Json("en")), L::english);
    EXPECT_EQ(json::decode<L>(Json("EN")), std::nullopt);
    EXPECT_EQ(toJson(L::chinese), Json("zh"));
    EXPECT_EQ(adapterID(L::korean), "cleanup-ko");
    EXPECT_EQ(localeIdentifier(L::chinese), "zh-CN");
    EXPECT_EQ(proVoiceNote(L::english), std::nullopt);
    EXPECT_EQ(proVoiceNote(L::korean),
              "Install Pro Dazav to dictate in 한국어. Without it, 한국어 dictation falls back to a cleanup step that "
              "rewrites and sometimes translates what you said.");
    EXPECT_TRUE(needsProVoice(L::chinese));

    const std::pair<std::set<std::string>, std::vector<L>> offers[] = {
        {{}, {L::english}},
        {{"cleanup-zh"}, {L::english, L::chinese}},
        {{"cleanup-en"}, {L::english}},
        {{"cleanup-zh", "cleanup-ko", "other"}, {L::english, L::korean, L::chinese}},
    };
    for (const auto& [installed, languages] : offers)
        EXPECT_EQ(availableLanguages(installed), languages);
}

class CleanupArtifacts : public ::testing::Test {
protected:
    testing::ProductFolderSandbox folders_;
    std::filesystem::path at(const std::string& name) const { return folders_.product() / name; }
};

TEST_F(CleanupArtifacts, ResolvesBaseWithAdapterBeforeTheOlderModel)
{
    folders_.install("ProBase", "base-qwen25-1.5b-4bit");
    folders_.install("ProAdapters/cleanup-ko", "cleanup-ko-v3");
    EXPECT_EQ(CleanupArtifactStore::resolve(L::korean), (Resolved{at("ProBase"), at("ProAdapters/cleanup-ko")}));
    EXPECT_EQ(CleanupArtifactStore::resolve(L::english), std::nullopt);

    folders_.install("ProModel", "v5-mlx-4bit");
    EXPECT_EQ(CleanupArtifactStore::resolve(L::english), (Resolved{at("ProModel"), std::nullopt}));
    EXPECT_EQ(CleanupArtifactStore::resolve(L::chinese), std::nullopt);
    folders_.install("ProAdapters/cleanup-en", "cleanup-en-v5");
    EXPECT_EQ(CleanupArtifactStore::resolve(L::english), (Resolved{at("ProBase"), at("ProAdapters/cleanup-en")}));
}

TEST_F(CleanupArtifacts, AdaptersCountOnlyOverAnInstalledBase)
{
    folders_.install("ProModel", "v5-mlx-4bit");
    folders_.install("ProAdapters/cleanup-en", "cleanup-en-v5");
    EXPECT_EQ(CleanupArtifactStore::resolve(L::english), (Resolved{at("ProModel"), std::nullopt}));
    EXPECT_EQ(CleanupArtifactStore::installedAdapters(), std::set<std::string>{});
    EXPECT_EQ(CleanupArtifactStore::installedAdaptersIncludingLegacy(), std::set<std::string>{"cleanup-en"});

    folders_.install("ProBase", "base-qwen25-1.5b-4bit");
    folders_.install("ProAdapters/cleanup-zh", " \n ");                   // a blank marker is none
    std::filesystem::create_directories(at("ProAdapters/cleanup-ko.partial"));   // an install still running
    EXPECT_EQ(CleanupArtifactStore::installedAdapters(), std::set<std::string>{"cleanup-en"});
    EXPECT_EQ(CleanupArtifactStore::installedVersions(),
              (CleanupArtifactStore::InstalledVersions{"v5-mlx-4bit", "base-qwen25-1.5b-4bit", {{"cleanup-en", "cleanup-en-v5"}}}));
}

TEST_F(CleanupArtifacts, PruneRemovesTheOlderModelOnlyWhenEnglishIsCovered)
{
    folders_.install("ProModel", "v5-mlx-4bit");
    folders_.install("ProBase", "base-qwen25-1.5b-4bit");
    folders_.install("ProAdapters/cleanup-zh", "cleanup-zh-v4");
    CleanupArtifactStore::pruneLegacy();
    EXPECT_TRUE(folders_.exists("ProModel"));

    folders_.install("ProAdapters/cleanup-en", "cleanup-en-v5");
    CleanupArtifactStore::pruneLegacy();
    EXPECT_FALSE(folders_.exists("ProModel"));
}

} // namespace
} // namespace orvane
