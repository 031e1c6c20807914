#pragma once

// The real app in the private desktop, for the end-to-end tests and the benchmarks: a private home
// it starts in, the pipe microphone it hears, the dictation key and its windows.

#include "ChildProcess.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <atomic>
#include <utility>
#include <vector>

namespace orvane::testing {

// The private desktop of scripts/private-desktop is up.
bool privateDesktopAvailable();

// A fresh home the app starts in, set up already (the first-run setup would wait for the user), with
// a desktop entry naming the insertion test app and a user dictionary. Sets HOME, the XDG folders and
// the Qt platform of this process, which the app and its targets inherit. Removed with the value, which
// gives the variables back their earlier values.
class PrivateHome {
public:
    static std::unique_ptr<PrivateHome> make(const std::vector<std::string>& dictionary = {});
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path product() const { return path_ / ".local" / "share" / "Orvane"; }
    std::string history() const;

private:
    explicit PrivateHome(std::filesystem::path path) : path_(std::move(path)) {}
    void set(const char* name, const std::string& value);
    std::filesystem::path path_;
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

// The speech of the text, half a second of silence before it, padded with silence to at least
// `minimumSamples`; nothing without flite and sox.
std::optional<std::vector<std::int16_t>> spokenSentence(const std::string& text, std::size_t minimumSamples = 0);

// Speaks samples into the private desktop's microphone at the pace of speech, followed by a second
// of silence, and waits until the audio server has read every byte, so nothing of the speech is left
// behind in the pipe when the key goes up. The pipe stays open until close().
class PipeMicrophone {
public:
    PipeMicrophone();
    ~PipeMicrophone();
    bool speak(const std::vector<std::int16_t>& samples);
    // The same, as fast as the audio server reads them: the recogniser hears them faster than anyone
    // speaks, so a test waits for what it recognised before the key goes up.
    bool pour(const std::vector<std::int16_t>& samples);
    void close();

private:
    bool play(const std::vector<std::int16_t>& samples, bool paced);
    bool write(const std::vector<std::int16_t>& samples);
    bool drained();
    int fd_ = -1;
};

// The dictation key (right Alt), pressed or released as a keyboard does.
void pressRightAlt(bool down);
// Presses the dictation key and keeps it down once `listening` holds. An app still starting may not
// listen to the keyboard yet, so a press it missed is let go and made again, as a user would, until
// the deadline.
bool holdDictationKey(const std::function<bool()>& listening,
                      std::chrono::milliseconds deadline = std::chrono::seconds(30));

// Some program records from the private desktop's sound server: a capture has connected.
bool microphoneInUse();

// A window of exactly this name is on screen.
bool windowShown(const std::string& name);
// What a program printed by the time it ended, at most a few seconds.
std::string outputOf(const std::vector<std::string>& args);
// The window holding the focus, by name and pid, and the visible windows, for a failure's message.
std::string windowsInFront();

// The name of the window in front; empty when no window has the focus.
std::string activeWindowName();
// The condition has held for half a second without a break, within the deadline. Windows just shown
// or just left can still take the focus back once: `restore` runs whenever the condition does not
// hold, to bring it about again.
bool holdsSteadily(const std::function<bool()>& condition, const std::function<void()>& restore,
                   std::chrono::milliseconds deadline = std::chrono::seconds(15));
// Holds the dictation key until the overlay shows, speaks the samples at the pace of speech and lets
// go; false when no overlay came or the microphone did not take them all.
bool dictate(const std::vector<std::int16_t>& samples, const std::string& overlay = "Orvane Dazav Overlay");
// Every one of the words is a word of the text, whatever its case, with or without a full stop.
bool hasWords(const std::string& text, const std::vector<std::string>& words);
// The two words of the test sentence ("the weather today is sunny and we will go for a walk in the
// park") that the recogniser must not miss.
bool heardTheSentence(const std::string& text);

// An xterm in its default configuration that writes whatever it receives to a file, as the terminal a
// user dictates into.
class TerminalTarget {
public:
    static std::unique_ptr<TerminalTarget> open(const std::filesystem::path& folder);
    // Brings it in front and waits until it has kept the focus for a while: the app's window, just
    // launched, can take the focus back once.
    bool bringForward();
    std::string received() const;
    pid_t pid() const { return xterm_->pid(); }

private:
    TerminalTarget() = default;
    std::unique_ptr<ChildProcess> xterm_;
    std::filesystem::path file_;
};

// Keeps every processor busy while it exists, as a build running beside the app does: two spinning
// threads per processor, at the test's own priority.
class BusyProcessors {
public:
    BusyProcessors();
    ~BusyProcessors();
    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

} // namespace orvane::testing
