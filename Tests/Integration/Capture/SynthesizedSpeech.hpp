#pragma once

// Speech made on the spot for tests and benchmarks: a flite voice ("slt" unless named), converted by sox to
// 16 kHz mono signed 16-bit raw audio. Both run from an argument vector, never a shell.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::testing {

// True when the program ran and exited with 0; its output goes to `output` when one is named.
inline bool runProgram(std::vector<std::string> args, const std::string& output = {})
{
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A private scratch folder, removed with the value.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-capture-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
};

// The raw s16le 16 kHz mono bytes of the spoken text, or nothing when flite or sox failed.
inline std::optional<std::vector<std::int16_t>> synthesizeSpeech(const std::string& text, const std::string& voice = "slt")
{
    ScratchFolder folder;
    if (folder.path.empty()) return std::nullopt;
    const std::string wav = (folder.path / "speech.wav").string();
    const std::string raw = (folder.path / "speech.raw").string();
    if (!runProgram({"flite", "-voice", voice, "-t", text, "-o", wav})) return std::nullopt;
    if (!runProgram({"sox", wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "raw", raw}))
        return std::nullopt;
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
    return samples;
}

// The phones flite would say for the text (its t2p, lower-case ARPAbet with stress digits and "pau"),
// or nothing when t2p failed.
inline std::optional<std::string> synthesizedPhones(const std::string& text)
{
    ScratchFolder folder;
    if (folder.path.empty()) return std::nullopt;
    const std::string out = (folder.path / "phones.txt").string();
    if (!runProgram({"t2p", text}, out)) return std::nullopt;
    std::ifstream in(out);
    std::string phones;
    std::getline(in, phones);
    return phones;
}

inline std::vector<float> toFloat(const std::vector<std::int16_t>& samples)
{
    std::vector<float> out;
    out.reserve(samples.size());
    for (auto s : samples) out.push_back(static_cast<float>(s) / 32768.0f);
    return out;
}

inline const char* benchmarkUtterance()
{
    return "Please deploy the Kubernetes cluster to staging, then run the tests again and ask Orvane to open the "
           "pull request when everything passes. After that, send a short summary to the team channel.";
}

} // namespace orvane::testing
