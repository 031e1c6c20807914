/*
 * Checks what the Pro voice planner decides to download and how the result is described, tracked
 * and recognised later. A plan is made from processor capability, memory, disk, and the lists of
 * runnable and published components; it names what goes in, what is left out and a sentence saying
 * why. The size constants below are shared by the planner boundaries, the component facts and the
 * update size, so they have to match the real catalogs. The last test changes a process-wide
 * environment variable and depends on running before anything else has made the Pro model
 * catalogs.
 */
#include "OrvaneCore/Clients/LanguagePackInstaller.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Models/ProVoiceInstallation.hpp"
#include "OrvaneCore/Models/ProVoicePlanner.hpp"

#include "Store/TestContext.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane {

// GoogleTest finds this through argument-dependent lookup, so it must stand in the namespace of
// ProVoicePlan and outside the unnamed one. It prints counts and the explanation only: two plans
// that print alike can still differ in which components they hold.
void PrintTo(const ProVoicePlan& plan, std::ostream* out)
{
    *out << "plan(" << plan.components.size() << " in, " << plan.omitted.size() << " out, "
         << plan.explanation.value_or("no explanation") << ")";
}

namespace {

using C = ProComponent;
constexpr std::int64_t speechDisk = 614'080'920;
// The two parts add up to 954'074'552 bytes. The same total appears in the user texts further down
// as 954.1 MB and 1.0 GB.
constexpr std::int64_t cleanupDisk = 880'172'546 + 73'902'006;
// Memory cases use binary gibibytes while the planner's thresholds are round decimal figures: 8 *
// gib is 8'589'934'592, which is above the 7'228'000'000 that cleanup needs.
constexpr std::int64_t gib = 1'073'741'824;
constexpr std::int64_t ample = 100'000'000'000;

const std::string noRoom =
    "This computer doesn't have enough free memory or disk for Pro Dazav. Orvane's built-in voice keeps working.";

TEST(ProVoice, ComponentFactsAndSizes)
{
    EXPECT_EQ(ProVoice::downloadBytes(C::speech), speechDisk);
    EXPECT_EQ(ProVoice::downloadBytes(C::cleanup), cleanupDisk);
    EXPECT_EQ(ProVoice::downloadBytes(std::vector<C>{}), 0);
    // The list is summed as given, so a component named twice is counted twice.
    EXPECT_EQ(ProVoice::downloadBytes({C::cleanup, C::cleanup}), 2 * cleanupDisk);
    EXPECT_EQ(ProVoice::currentVersion(C::speech), "parakeet-unified-en-0.6b-coreml-int8");
    // The installed version name and the catalog's version are separate strings.
    // ProVoiceInstallationReader compares with currentVersion, so "cleanup-en-v5" is the one that
    // marks an installation as current.
    EXPECT_EQ(ProVoice::currentVersion(C::cleanup), "cleanup-en-v5");
    EXPECT_EQ(ProVoice::catalog(C::cleanup).version, "v5-mlx-4bit");
    EXPECT_EQ(ProVoice::runnableComponents(), std::vector<C>{C::cleanup});
    // The planner's cleanup figure is what installing it really downloads.
    withDependencies([](DependencyValues&) {}, [] {
        EXPECT_EQ(LanguagePackInstaller::baseCatalog().totalBytes() +
                      LanguagePackInstaller::catalog(DictationLanguage::english)->totalBytes(),
                  cleanupDisk);
    });

    // The stored names are lower case and matched exactly; "Speech" is refused rather than
    // corrected.
    EXPECT_EQ(json::decode<C>(Json("speech")), C::speech);
    EXPECT_EQ(json::decode<C>(Json("cleanup")), C::cleanup);
    EXPECT_EQ(json::decode<C>(Json("Speech")), std::nullopt);
}

// The disk figures keep 2'000'000'000 bytes free on top of the downloads: speech needs
// 2'614'080'920 in all and both need 3'568'155'472. Speech is considered first. One byte short of
// both, the disk could still hold cleanup alone, yet speech is kept and cleanup left out. Zero
// memory and disk lie below the reserve, and that must simply mean no room.
TEST(ProVoicePlanner, RoomBoundariesWithBothComponentsRunnable)
{
    const std::vector<C> both{C::speech, C::cleanup};
    const std::string speechNotCleanup =
        "This computer has room for Pro speech recognition, but not Pro cleanup. Everything else still works.";
    struct Case {
        const char* what;
        std::int64_t memory, disk;
        ProVoicePlan plan;
    };
    const Case cases[] = {
        {"16 GiB and 100 GB", 16 * gib, ample, {{C::speech, C::cleanup}, {}, std::nullopt}},
        {"memory one byte short of speech", 6'069'999'999, ample, {{}, {C::speech, C::cleanup}, noRoom}},
        {"memory for speech only", 6'070'000'000, ample, {{C::speech}, {C::cleanup}, speechNotCleanup}},
        {"disk exactly speech", ample, 2'000'000'000 + speechDisk, {{C::speech}, {C::cleanup}, speechNotCleanup}},
        {"8 GiB and disk for both", 8 * gib, 2'000'000'000 + speechDisk + cleanupDisk, {{C::speech, C::cleanup}, {}, std::nullopt}},
        {"disk one byte short of both", 8 * gib, 2'000'000'000 + speechDisk + cleanupDisk - 1,
         {{C::speech}, {C::cleanup}, speechNotCleanup}},
        {"negative budgets", 0, 0, {{}, {C::speech, C::cleanup}, noRoom}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two arguments are the runnable and the published components. Passing both lists
        // in full removes those limits, so only memory and disk decide here.
        EXPECT_EQ(ProVoicePlanner::plan(true, c.memory, c.disk, both, both), c.plan);
    }
    EXPECT_TRUE(ProVoicePlanner::plan(true, 16 * gib, ample, both, both).isComplete());
}

// Speech is missing from the runnable list, so no amount of room brings it in and the plan is
// never complete. Cleanup alone needs 7'228'000'000 bytes of memory and 2'000'000'000 +
// 954'074'552 = 2'954'074'552 bytes of disk. One byte less of either leaves nothing to plan, and
// the explanation changes from the Linux sentence to the one about room. An unsuitable processor
// rules out everything, even with 64 GiB.
TEST(ProVoicePlanner, OnLinuxSpeechIsNeverPlanned)
{
    const std::string noSpeech = "Pro speech recognition isn't available on Linux: its model is made for Apple's Core "
                                 "ML. Pro cleanup works here, and everything else still works.";
    struct Case {
        const char* what;
        bool capable;
        std::int64_t memory, disk;
        ProVoicePlan plan;
    };
    const Case cases[] = {
        {"plenty", true, 16 * gib, ample, {{C::cleanup}, {C::speech}, noSpeech}},
        {"exact room for cleanup", true, 7'228'000'000, 2'000'000'000 + cleanupDisk, {{C::cleanup}, {C::speech}, noSpeech}},
        {"memory one byte short", true, 7'227'999'999, ample, {{}, {C::speech, C::cleanup}, noRoom}},
        {"disk one byte short", true, 16 * gib, 2'000'000'000 + cleanupDisk - 1, {{}, {C::speech, C::cleanup}, noRoom}},
        {"processor without AVX2 and FMA", false, 64 * gib, ample,
         {{}, {C::speech, C::cleanup},
          "Pro Dazav needs a 64-bit ARM processor, or an x86-64 one with AVX2 and FMA. Orvane's built-in voice keeps "
          "working here."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The published list is given in full because this build publishes nothing. With the
        // default list, each case would end in the nothing-published text before room or processor
        // mattered.
        const auto plan = ProVoicePlanner::plan(c.capable, c.memory, c.disk, ProVoice::runnableComponents(),
                                                {C::speech, C::cleanup});
        EXPECT_EQ(plan, c.plan);
        EXPECT_FALSE(plan.isComplete());
    }
}

TEST(ProVoicePlanner, WithNothingPublishedNothingIsPlannedOnAnyComputer)
{
    // The last field lists components that could run here but are not published. Speech is left
    // out of the plan too, but it is not runnable, so only cleanup appears there.
    const ProVoicePlan nothing{{}, {C::speech, C::cleanup}, ProVoicePlanner::nothingPublishedText, {C::cleanup}};
    struct Case {
        const char* what;
        bool capable;
        std::int64_t memory, disk;
    };
    const Case cases[] = {
        {"plenty", true, 64 * gib, ample},
        {"no room", true, 0, 0},
        // The processor sentence would point at a fix that does not exist.
        {"processor without AVX2 and FMA", false, 64 * gib, ample},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the two lists the planner uses the build's own, which is what makes this the
        // behaviour of the shipped defaults. The missing publication outranks both the lack of
        // room and the processor.
        const auto plan = ProVoicePlanner::plan(c.capable, c.memory, c.disk);
        EXPECT_EQ(plan, nothing);
        EXPECT_TRUE(plan.nothingPublished());
    }
    EXPECT_EQ(ProVoicePlanner::nothingPublishedText,
              std::string("No Pro model is published for this build, so there is nothing to download. Orvane's "
                          "built-in voice keeps working."));

    // One component published, the other not: the published one is planned.
    const std::vector<C> both{C::speech, C::cleanup};
    // Now both components are runnable and speech is held back only by publication. The sentence
    // therefore speaks of this build and not of Linux, and speech is listed in the last field.
    EXPECT_EQ(ProVoicePlanner::plan(true, 16 * gib, ample, both, {C::cleanup}),
              (ProVoicePlan{{C::cleanup},
                            {C::speech},
                            "Pro speech recognition isn't published for this build. Pro cleanup works here, and "
                            "everything else still works.",
                            {C::speech}}));
    // An unpublished component is not enough by itself: this plan still has cleanup to download.
    EXPECT_FALSE((ProVoicePlan{{C::cleanup}, {C::speech}, std::nullopt, {C::speech}}.nothingPublished()));
}

// The second half takes a copy of the built-in release and changes nothing but the digests, so it
// is their presence that makes cleanup count as published. Both the base files and the files of
// the "cleanup-en" adapter are filled in.
TEST(ProVoice, ThisBuildPublishesNoComponentAndAReleaseWithDigestsPublishesCleanup)
{
    EXPECT_TRUE(ProVoice::publishedComponents().empty());
    auto release = ProCleanupRelease::builtIn();
    // A SHA-256 digest is 64 hexadecimal digits long. No file is downloaded here, so the value
    // does not have to match any content.
    const auto digest = std::string(64, 'a');
    for (auto& file : release.baseFiles)
        file.sha256 = digest;
    for (auto& file : release.adapters.at("cleanup-en").files)
        file.sha256 = digest;
    withDependencies([&](DependencyValues& values) { values.set<ProCleanupRelease>(release); },
                     [] { EXPECT_EQ(ProVoice::publishedComponents(), std::vector<C>{C::cleanup}); });
}

TEST(ProVoiceFacts, RowsShowWhatRunsHere)
{
    // Nothing about accuracy or speed: those are Pro speech's, which does not run here.
    EXPECT_EQ(ProVoiceFacts::rows(), (std::vector<std::pair<std::string, std::string>>{
                                         {"character.bubble", "English only, for now"},
                                         {"gift", "Free in early access — yours to keep"},
                                         {"arrow.down.circle", "1.0 GB download"},
                                         {"memorychip", "About 1 GB of RAM"},
                                     }));
    // This sentence and the download row above describe the same 954'074'552 bytes in different
    // units. New model files mean changing both texts along with cleanupDisk.
    EXPECT_EQ(ProModelFacts::summaryText(),
              "954.1 MB download, and about 1.23 GB of memory while it's loaded. It runs entirely on this computer — "
              "nothing you say is sent anywhere.");
}

// The fields are component, step index from zero, number of steps, bytes received and bytes
// expected. A total of 0 gives fraction 0 instead of a division by zero, and 15 of 10 is held at
// 1. Index 1 of 2 is shown as "2 of 2", and a single step shows no count. Only cleanup with an
// index above 0 is a later cleanup step.
TEST(ProVoiceProgress, FractionTitleAndStep)
{
    EXPECT_EQ((ProVoiceProgress{C::speech, 0, 1, 5, 0}.fraction()), 0);
    EXPECT_EQ((ProVoiceProgress{C::speech, 0, 1, 15, 10}.fraction()), 1);
    EXPECT_EQ((ProVoiceProgress{C::speech, 0, 1, 0, 10}.title()), "Downloading pro speech recognition…");
    EXPECT_EQ((ProVoiceProgress{C::cleanup, 1, 2, 0, 10}.title()), "Downloading pro cleanup (2 of 2)…");
    EXPECT_TRUE((ProVoiceProgress{C::cleanup, 1, 2, 0, 10}.isLaterCleanupStep()));
    EXPECT_FALSE((ProVoiceProgress{C::cleanup, 0, 2, 0, 10}.isLaterCleanupStep()));
    EXPECT_FALSE((ProVoiceProgress{C::speech, 1, 2, 0, 10}.isLaterCleanupStep()));
}

// NeedsUpdate holds two lists: components with no recorded version come first, those with a
// different version second. If none of the wanted components is recorded, the result is None and
// not an update with everything missing. Versions are compared as exact strings, so a capital
// letter alone makes cleanup outdated, and recorded components that were not asked for are
// ignored.
TEST(ProVoiceInstallationReader, ComparesWithTheCurrentVersions)
{
    using I = ProVoiceInstallation;
    const std::string speech = "parakeet-unified-en-0.6b-coreml-int8";
    const std::string cleanup = "cleanup-en-v5";
    struct Case {
        const char* what;
        std::vector<C> components;
        std::map<C, std::string> versions;
        I installation;
    };
    const Case cases[] = {
        {"no components", {}, {{C::speech, speech}}, {I::None{}}},
        {"nothing installed", {C::speech, C::cleanup}, {}, {I::None{}}},
        {"speech only", {C::speech, C::cleanup}, {{C::speech, speech}}, {I::NeedsUpdate{{C::cleanup}, {}}}},
        {"old speech", {C::speech, C::cleanup}, {{C::speech, "parakeet-old"}, {C::cleanup, cleanup}},
         {I::NeedsUpdate{{}, {C::speech}}}},
        {"both current", {C::speech, C::cleanup}, {{C::speech, speech}, {C::cleanup, cleanup}}, {I::Complete{}}},
        {"case differs", {C::cleanup}, {{C::cleanup, "Cleanup-en-v5"}}, {I::NeedsUpdate{{}, {C::cleanup}}}},
        {"extra entries ignored", {C::cleanup}, {{C::cleanup, cleanup}, {C::speech, "x"}}, {I::Complete{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProVoiceInstallationReader::read(c.components, c.versions), c.installation);
    }
    // Speech is known to be installed only because it is absent from the missing list. With both
    // components in that list nothing is installed, even though the state is still NeedsUpdate.
    // The update size covers the missing cleanup, and a complete installation has nothing left to
    // fetch.
    const I speechOnly{I::NeedsUpdate{{C::cleanup}, {}}};
    EXPECT_TRUE(speechOnly.hasAnyInstalled());
    EXPECT_EQ(speechOnly.updateBytes(), cleanupDisk);
    EXPECT_FALSE((I{I::NeedsUpdate{{C::speech, C::cleanup}, {}}}.hasAnyInstalled()));
    EXPECT_FALSE((I{I::None{}}.hasAnyInstalled()));
    EXPECT_EQ((I{I::Complete{}}.updateBytes()), 0);
}

TEST(OrvaneProModelHost, EnvironmentReachesOnlySpeechAndLegacyCleanup)
{
    // The catalogs are made at first use, which this test must be.
    ::setenv("ORVANE_PRO_MODEL_URL", "https://mirror.example/models", 1);
    EXPECT_EQ(OrvaneProModelHost::speechCatalog().baseURL, "https://mirror.example/models");
    EXPECT_EQ(OrvaneProModelHost::cleanupCatalog().baseURL, "https://mirror.example/models");
    ::setenv("ORVANE_PRO_MODEL_URL", "", 1);
    // An empty value counts as no value. resolvedBaseURL follows the change made just before, so
    // it reads the environment anew, unlike the catalogs above.
    EXPECT_EQ(OrvaneProModelHost::resolvedBaseURL(), ProModelHost::defaultBaseURL());
    ::setenv("ORVANE_PRO_MODEL_URL", "https://mirror.example/models", 1);
    withDependencies([](DependencyValues&) {}, [] {
        // The mirror address is set again before this check. Otherwise the default address would
        // prove nothing, as the variable would be empty and not ignored by the language packs.
        EXPECT_EQ(LanguagePackInstaller::baseCatalog().baseURL, ProModelHost::defaultBaseURL());
        EXPECT_EQ(LanguagePackInstaller::catalog(DictationLanguage::korean)->baseURL, ProModelHost::defaultBaseURL());
    });
    ::unsetenv("ORVANE_PRO_MODEL_URL");
}

} // namespace
} // namespace orvane
