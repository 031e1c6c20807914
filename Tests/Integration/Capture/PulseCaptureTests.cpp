// The live capture path inside the private desktop: PulseAudio's pipe source "orvane_test_mic",
// fed through its FIFO, into the real recogniser.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Base/Text.hpp"
#include "CaptureKit/CaptureEngine.hpp"
#include "AppDesktop.hpp"
#include "CollectEvents.hpp"
#include "SynthesizedSpeech.hpp"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<CaptureEvent>;
constexpr const char* testMic = "orvane_test_mic";

std::optional<std::string> fifoPath()
{
    const char* path = std::getenv("ORVANE_PIPE_SOURCE_FIFO");
    if (!path || !std::getenv("PULSE_SERVER")) return std::nullopt;
    return std::string(path);
}

Events collect(ChannelConsumer<CaptureEvent>& stream) { return testing::collectEvents(stream); }

std::shared_ptr<CaptureEngine> liveEngine()
{
    return CaptureEngine::make(makeSystemAudioInput(), makeSystemSpeechEngine(), std::make_shared<LiveClock>(),
                               std::make_shared<WorkerPool>());
}

// Speaks (or stays silent) into the test microphone for one capture and returns its events. Given the
// last word spoken, the capture stops once a result has it: a sanitiser-slowed recogniser has then
// caught up with the speech, so the final result comes before the grace period after stop runs out.
// Without a last word, the capture stops once the engine has received half of the audio: a poured
// pipe is read at once, but on a loaded machine its buffers can still be on their way to the client.
Events captureFromPipe(const std::vector<std::int16_t>& audio, const std::string& lastWord = {})
{
    auto engine = liveEngine();
    engine->setProCapture(lastWord.empty());
    auto stream = engine->start("en-US", std::string(testMic), {"Orvane"});
    // What the pipe holds before the capture connects is never heard.
    EXPECT_TRUE(testing::eventually([] { return testing::microphoneInUse(); }, 10s)) << "the capture never connected";
    std::atomic<bool> heardLastWord{false};
    Events events;
    std::thread reader([&] {
        events = testing::collectEvents(stream, 30s, [&](const CaptureEvent& event) {
            const auto* partial = std::get_if<CaptureEvent::Partial>(&event.value);
            const auto* final = std::get_if<CaptureEvent::Final>(&event.value);
            const std::string text = partial ? partial->text : final ? final->text : "";
            if (!lastWord.empty() && text.find(lastWord) != std::string::npos) heardLastWord = true;
        });
    });
    testing::PipeMicrophone microphone;
    EXPECT_TRUE(microphone.pour(audio)) << "the microphone did not take the audio";
    if (!lastWord.empty()) {
        EXPECT_TRUE(testing::eventually([&] { return heardLastWord.load(); }, 15s)) << "never heard " << lastWord;
    } else {
        std::size_t received = 0;
        EXPECT_TRUE(testing::eventually([&] {
            received += engine->takeProSamples().size();
            return received >= audio.size() / 2;
        }, 15s)) << "the engine received " << received << " of " << audio.size() << " samples";
    }
    engine->stop();
    reader.join();
    return events;
}

TEST(PulseCapture, ListsTheTestMicrophoneButNoMonitor)
{
    if (!fifoPath()) GTEST_SKIP() << "runs inside scripts/private-desktop";
    auto devices = makeSystemAudioInput()->inputDevices();
    ASSERT_TRUE(AudioInputDevice::find(std::string(testMic), devices));
    for (const auto& device : devices) EXPECT_EQ(device.uid.find(".monitor"), std::string::npos) << device.uid;
    EXPECT_TRUE(liveEngine()->authorization().allGranted());
}

TEST(PulseCapture, SpeechBecomesPartialsAndAFinalText)
{
    auto fifo = fifoPath();
    if (!fifo) GTEST_SKIP() << "runs inside scripts/private-desktop";
    auto speech = testing::synthesizeSpeech("the weather today is sunny and we will go for a walk in the park");
    ASSERT_TRUE(speech);
    std::vector<std::int16_t> audio(8000, 0);   // half a second of lead-in
    audio.insert(audio.end(), speech->begin(), speech->end());
    audio.insert(audio.end(), 8000, 0);

    Events events = captureFromPipe(audio, "park");
    ASSERT_GE(events.size(), 3u);
    EXPECT_TRUE(events.front().is<CaptureEvent::Partial>()) << description(events.front());
    EXPECT_EQ(events.back(), CaptureEvent::ended());
    const auto* last = std::get_if<CaptureEvent::Final>(&events[events.size() - 2].value);
    ASSERT_NE(last, nullptr) << description(events[events.size() - 2]);
    EXPECT_TRUE(events[events.size() - 3].is<CaptureEvent::Candidates>()) << description(events[events.size() - 3]);
    for (const char* word : {"weather", "walk", "park"}) {
        bool found = false;
        for (const auto& piece : text::splitOnWhitespace(last->text)) found = found || piece == word;
        EXPECT_TRUE(found) << word << " in \"" << last->text << "\"";
    }
}

TEST(PulseCapture, SilenceEndsSilent)
{
    auto fifo = fifoPath();
    if (!fifo) GTEST_SKIP() << "runs inside scripts/private-desktop";
    Events events = captureFromPipe(std::vector<std::int16_t>(32000, 0));
    // The recogniser's empty final result still reports its (empty) candidates first.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], CaptureEvent::silent());
    EXPECT_EQ(events.back(), CaptureEvent::ended());
    for (const auto& event : events) EXPECT_FALSE(event.is<CaptureEvent::Final>()) << description(event);
}

// Runs a private sound server with nothing but an output (whose monitor is no microphone) while
// the body runs, with PULSE_SERVER pointing at it.
class ServerWithoutMicrophone {
public:
    ServerWithoutMicrophone()
    {
        const std::string socket = (folder_.path / "native").string();
        previous_ = std::getenv("PULSE_SERVER") ? std::optional<std::string>(std::getenv("PULSE_SERVER")) : std::nullopt;
        std::vector<std::string> args = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                         "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
                                         "-L", "module-null-sink sink_name=only_output"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string home = "HOME=" + folder_.path.string();
        const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.path.string();
        std::vector<std::string> env = {home, runtime, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        ready_ = testing::eventually([&] { return std::filesystem::exists(socket); }, 5s);
    }
    ~ServerWithoutMicrophone()
    {
        if (previous_) ::setenv("PULSE_SERVER", previous_->c_str(), 1);
        else ::unsetenv("PULSE_SERVER");
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    testing::ScratchFolder folder_;
    std::optional<std::string> previous_;
    pid_t pid_ = 0;
    bool ready_ = false;
};

TEST(PulseCapture, NoMicrophoneFailsWithTheInputText)
{
    if (!fifoPath()) GTEST_SKIP() << "runs inside scripts/private-desktop";
    ServerWithoutMicrophone server;
    ASSERT_TRUE(server.ready());
    auto engine = liveEngine();
    EXPECT_TRUE(engine->inputDevices().empty());
    auto stream = engine->start("en-US", std::nullopt, {});
    EXPECT_EQ(collect(stream), (Events{CaptureEvent::failed("No microphone is available \u2014 plug one in, or choose "
                                                            "another in Settings under Dictation, then try again."),
                                       CaptureEvent::ended()}));
}

TEST(PulseCapture, NoSoundServerFailsWithTheMicrophoneText)
{
    const char* previous = std::getenv("PULSE_SERVER");
    std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    testing::ScratchFolder folder;
    ::setenv("PULSE_SERVER", ("unix:" + (folder.path / "nothing-here").string()).c_str(), 1);
    auto engine = liveEngine();
    auto stream = engine->start("en-US", std::nullopt, {});
    Events events = collect(stream);
    if (saved) ::setenv("PULSE_SERVER", saved->c_str(), 1);
    else ::unsetenv("PULSE_SERVER");
    EXPECT_EQ(events, (Events{CaptureEvent::failed("Microphone access is off \u2014 start the sound server (PulseAudio or "
                                                   "PipeWire), then choose a microphone in your desktop's sound settings"),
                              CaptureEvent::ended()}));
}

} // namespace
} // namespace orvane
