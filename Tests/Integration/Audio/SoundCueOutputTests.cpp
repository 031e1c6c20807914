// The chimes on a real sound server: the private desktop's null sink, heard through its monitor.

#include "OrvaneCore/Clients/SoundCueBank.hpp"
#include "Platform/Audio/PulseAudioOutput.hpp"

#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

// The recording and the Goertzel sum in power() both use this rate, so a frequency in hertz means
// the same in each.
constexpr unsigned monitorRate = 16000;

// Records the default sink's monitor for a while, from a thread of its own.
class MonitorRecorder {
public:
    MonitorRecorder()
    {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, monitorRate, 1};
        // The value -1 leaves a field to the server. The last one, the fragment size, is in bytes:
        // 1024 bytes are 256 floats, so the audio arrives in pieces of 16 ms.
        pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                            static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), 1024};
        int error = 0;
        simple_ = pa_simple_new(nullptr, "orvane-test", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "monitor", &spec,
                                nullptr, &attr, &error);
    }
    ~MonitorRecorder()
    {
        if (simple_) pa_simple_free(simple_);
    }
    bool isOpen() const { return simple_ != nullptr; }

    // Asks for a thread of its own, since a deferred task would start listening at get(), after
    // the chime. The read blocks until the buffer is full: 0.6 seconds are 9600 samples. The
    // recorder must outlive the future, whose task uses its stream.
    std::future<std::vector<float>> record(double seconds)
    {
        return std::async(std::launch::async, [this, seconds] {
            std::vector<float> samples(static_cast<std::size_t>(seconds * monitorRate));
            int error = 0;
            pa_simple_read(simple_, samples.data(), samples.size() * sizeof(float), &error);
            return samples;
        });
    }

private:
    pa_simple* simple_ = nullptr;
};

// Power of one frequency over the signal (Goertzel), per sample.
double power(const std::vector<float>& samples, double frequency)
{
    // The filter's coefficient is twice the cosine of the tone's angle per sample; acos(-1) is pi.
    // For 440 Hz the angle is 0.1728 and k about 1.970.
    const double k = 2 * std::cos(2 * std::acos(-1.0) * frequency / monitorRate);
    double s1 = 0, s2 = 0;
    for (float x : samples) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude comes from the last two states alone. A steady tone of amplitude A
    // gives about A * A * N / 4, so 0.01 over 9600 samples gives 0.24.
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / static_cast<double>(samples.size());
}

// A client of the server for the test's own questions: the sink inputs, and killing them as the
// server would when it drops a stream.
class ServerControl {
public:
    ServerControl()
    {
        loop_ = pa_mainloop_new();
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "orvane-test-control");
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        // Turns the loop by hand until the context is ready or has failed. After a failure the
        // requests return no operation, and sinkInputs() gives an empty list.
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
               pa_context_get_state(context_) != PA_CONTEXT_READY) {
            pa_mainloop_iterate(loop_, 1, nullptr);
        }
    }
    ~ServerControl()
    {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }

    std::vector<std::uint32_t> sinkInputs()
    {
        std::vector<std::uint32_t> ids;
        run(pa_context_get_sink_input_info_list(
            context_,
            [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
                // Called once per sink input, then once more with eol set and no info. run() waits
                // for that end, so the pointer to ids stays valid throughout.
                if (eol == 0 && info) static_cast<std::vector<std::uint32_t>*>(data)->push_back(info->index);
            },
            &ids));
        return ids;
    }

    void killSinkInputs()
    {
        // Kills the streams of every client, so the test first checks that there is just one.
        for (auto id : sinkInputs()) run(pa_context_kill_sink_input(context_, id, nullptr, nullptr));
    }

private:
    void run(pa_operation* op)
    {
        if (!op) return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_mainloop_iterate(loop_, 1, nullptr);
        pa_operation_unref(op);
    }

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

void expectChimeHeard(const std::vector<float>& heard, double tone)
{
    const double onTone = power(heard, tone);
    // 600 Hz is neither chime's expected tone; noise spread over the spectrum would raise both
    // powers and fail the ratio.
    const double offTone = power(heard, 600);
    EXPECT_GT(onTone, 1e-4) << "the monitor heard nothing at " << tone << " Hz";
    EXPECT_GT(onTone, 20 * offTone);
}

TEST(SoundCueOutput, TheNullSinkMonitorHearsTheChimeAndAKilledStreamIsRebuilt)
{
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private desktop's sound server";
    MonitorRecorder monitor;
    ASSERT_TRUE(monitor.isOpen());
    auto output = std::make_shared<PulseAudioOutput>();
    SoundCueBank bank(output);

    // The recording is started before the chime is played, and get() then waits for its end.
    auto first = monitor.record(0.6);
    bank.play(SoundCue::needsAttention);
    expectChimeHeard(first.get(), 440);
    ServerControl server;
    const auto before = server.sinkInputs();
    // The stream stays open after its chime. The monitor's recording is a source output and is not
    // counted here.
    ASSERT_EQ(before.size(), 1u);

    // The server drops our stream; the next chime must still sound, on a new one.
    server.killSinkInputs();
    auto second = monitor.record(0.6);
    bank.play(SoundCue::listeningBegan);
    expectChimeHeard(second.get(), 1318.51);
    const auto after = server.sinkInputs();
    ASSERT_EQ(after.size(), 1u);
    // The server numbers a new stream anew, so a different index shows that the old one was not
    // reused.
    EXPECT_NE(after, before);
}

TEST(SoundCueOutput, WithoutASoundServerTheChimeIsSkipped)
{
    const char* saved = std::getenv("PULSE_SERVER");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string restore = saved ? saved : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/orvane-no-server", 1);
    auto output = std::make_shared<PulseAudioOutput>();
    SoundCueBank bank(output);
    bank.play(SoundCue::listeningBegan);
    EXPECT_FALSE(output->prepare().isUsable());
    if (saved) setenv("PULSE_SERVER", restore.c_str(), 1); else unsetenv("PULSE_SERVER");
}

} // namespace
} // namespace orvane
