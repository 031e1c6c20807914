/*
 * Turns the recognised text into the text to insert, through stages that have a time budget and a
 * fallback. A pro transcript may replace the raw one; then pro cleanup may answer, and if it does
 * not, the ladder or plain whitespace collapsing does. The finishing pass runs on whichever text
 * came out and one Cleaned is sent. raceStage() runs the slow stages against a clock, so a late
 * one falls back instead of holding up the dictation. The ladder is also bracketed by crash marks.
 */
#include "OrvaneCore/Features/DictationFeature.hpp"

#include "Base/Text.hpp"
#include "OrvaneCore/Models/ProSpeechGuard.hpp"
#include "OrvaneCore/Models/ProVoiceLanguage.hpp"
#include "OrvaneCore/Features/DictationStageRace.hpp"
#include "OrvaneCore/Features/DictationSupport.hpp"

#include <algorithm>
#include <utility>

namespace orvane {

using dictation::count;
using dictation::logLine;

std::chrono::milliseconds DictationFeature::proCleanupBudget(std::int64_t characters)
{
    // 1200 ms plus 15 ms for each character, capped at 5000 ms. 100 characters get 2700 ms; 253
    // get 4995 ms, and from 254 on the cap applies.
    return std::chrono::milliseconds(std::min<std::int64_t>(15 * characters + 1200, 5000));
}

void DictationFeature::cleanupPipeline(const PipelineInputs& in, const Send<Action>& send)
{
    std::string working = in.raw;
    // Stays unset until a stage answers. An empty string is an answer too: it keeps the ladder
    // from running, and the working text is delivered in its place.
    std::optional<std::string> result;

    if (in.voice.proVoiceModel) {
        if (in.proSpeech.isAvailable()) {
            const auto samples = in.captureClient.proSamples();
            if (auto transcript = proSpeechStage(samples, in.proSpeech, in.locale, in.budgetClock)) {
                // The guard accepts by returning nothing; if it returns a finding, the
                // recogniser's text stays in use.
                if (!ProSpeechGuard::assess(*transcript)) {
                    logLine("pro speech accepted: " + count(text::graphemeCount(*transcript)) + " chars");
                    working = *transcript;
                }
            }
        }
        // This stage works on the pro transcript if one was accepted, otherwise on the raw text.
        if (in.proCleanup.isAvailable(in.locale) && ProVoiceLanguage::servesProSpeech(in.locale))
            result = proCleanupStage(working, in.voice, in.locale, in.proCleanup, in.budgetClock);
    }

    if (!result) {
        if (in.skipSmartCleanup) {
            logLine("cleanup: ladder skipped (previous run crashed in it) → rule-based");
            result = text::collapsedWhitespace(working);
        } else {
            result = cleanupLadderStage(working, in.voice, in.voiceClient, in.crashSentinel, in.startedAt,
                                        in.budgetClock);
        }
    }
    // An empty answer of a stage delivers that stage's input. Whatever stage answered, the pipeline
    // writes the dictionary's spellings, the term passes, the text rules and the trailing space.
    const auto terms = dependency<CleanupTermsCache>().prepare(in.terms);
    const auto& rules = in.textRules;
    const CleanupFinish finish{
        .textRules = [&rules](std::string_view text) { return rules.apply(text); },
        .trailingSpace = in.appendTrailingSpace,
    };
    send(Cleaned{CleanupPipeline::run(result->empty() ? working : *result, *terms, finish)});
}

std::optional<std::string> DictationFeature::proSpeechStage(const std::vector<float>& samples,
                                                            const ProSpeechClient& client,
                                                            const std::optional<std::string>& locale,
                                                            const std::shared_ptr<Clock>& budgetClock)
{
    // An unserved language or a recording without samples skips the stage before a race is
    // started.
    if (!ProVoiceLanguage::servesProSpeech(locale) || samples.empty())
        return std::nullopt;
    // The work holds copies of the client and the samples, so it does not rely on this call's
    // frame.
    auto race = raceStage<ProSpeechClient::Transcript>(
        budgetClock, [client, samples] { return client.transcribe(samples); }, proSpeechBudget,
        [](std::int64_t elapsedMs) {
            logLine("pro speech: budget hit at " + std::to_string(elapsedMs) + "ms → recogniser transcript");
        });
    if (!race.finished)
        return std::nullopt;
    logLine("pro speech: " + std::to_string(race.elapsedMs) + "ms");
    // The race's value wraps the client's own optional: no value and a client that had nothing to
    // offer both come out as nullopt, and the caller keeps its text.
    return race.value.value_or(std::nullopt);
}

std::optional<std::string> DictationFeature::proCleanupStage(const std::string& text, const VoiceSettings& voice,
                                                             const std::optional<std::string>& locale,
                                                             const ProCleanupClient& client,
                                                             const std::shared_ptr<Clock>& budgetClock)
{
    // Graphemes rather than bytes set the budget, so accented letters and emoji gain no time from
    // their longer encoding.
    const auto characters = static_cast<std::int64_t>(text::graphemeCount(text));
    auto race = raceStage<std::optional<std::string>>(
        budgetClock, [client, text, voice, locale] { return client.clean(text, voice, locale); },
        proCleanupBudget(characters),
        [](std::int64_t elapsedMs) {
            logLine("pro cleanup: budget hit at " + std::to_string(elapsedMs) + "ms → built-in");
        });
    if (!race.finished)
        return std::nullopt;
    logLine("pro cleanup: " + std::to_string(race.elapsedMs) + "ms (" + std::to_string(characters) + " chars)");
    return race.value.value_or(std::nullopt);
}

std::string DictationFeature::cleanupLadderStage(const std::string& text, const VoiceSettings& voice,
                                                 const VoiceClient& client, const CrashSentinelStore& sentinel,
                                                 Date startedAt, const std::shared_ptr<Clock>& budgetClock)
{
    // Stored before the ladder starts, so a crash inside it leaves the mark behind. The returned
    // number ties the later clear to this run's mark.
    const auto marking =
        dictation::markLadder(sentinel, CrashSentinel{CrashSentinel::Stage::cleanup, startedAt, appVersion()});
    const auto characters = text::graphemeCount(text);
    auto race = raceStage<std::string>(
        budgetClock, [client, text, voice] { return client.cleanupTranscript(text, voice); }, ladderBudget,
        [characters](std::int64_t elapsedMs) {
            logLine("cleanup: budget hit " + std::to_string(elapsedMs) + "ms (" + count(characters) +
                    " chars) → rule-based");
        });
    std::string result;
    if (race.finished) {
        logLine("cleanup: ladder, " + count(characters) + " chars, " + std::to_string(race.elapsedMs) + "ms");
        result = std::move(*race.value);
    } else {
        // Out of time, the words are kept as they are and only the whitespace is tidied.
        result = text::collapsedWhitespace(text);
    }
    // Reached after an answer and after a timeout alike, since running out of time is not a crash.
    dictation::clearLadder(sentinel, marking);
    return result;
}

} // namespace orvane
