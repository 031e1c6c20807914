#pragma once

// Feeds a whole utterance to a recogniser task at once and waits for its final result, and counts
// the words a result got wrong.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Speech/SpeechRecognizer.hpp"

namespace orvane::testing {

// The words substituted, dropped or inserted to turn one sequence into the other.
inline std::size_t wordEditDistance(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The final result, or nothing when the recogniser answered with an error only.
inline std::optional<SpeechResult> recogniseAll(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                                const std::vector<std::string>& context,
                                                SpeechDomain domain = SpeechDomain::coding)
{
    std::mutex mutex;
    std::condition_variable done;
    std::optional<SpeechResult> final;
    bool finished = false;
    auto task = recognizer.startTask(context, domain, [&](const auto& result, const auto&) {
        std::lock_guard lock(mutex);
        if (result && !result->isFinal) return;
        if (result) final = *result;
        finished = true;
        done.notify_all();
    });
    for (std::size_t i = 0; i < samples.size(); i += 1024) task->append(samples.data() + i, std::min<std::size_t>(1024, samples.size() - i));
    task->endAudio();
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    return final;
}

} // namespace orvane::testing
