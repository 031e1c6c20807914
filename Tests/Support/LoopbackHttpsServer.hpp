/*
 * Creates a throwaway key and certificate with openssl, starts a Python server on them, and learns
 * its port from the first line the server prints. The constructor blocks until that line or the
 * end of the output arrives; if a step fails the port stays 0, so check isRunning before using
 * url. Requests come back through a log file in the temporary folder, which the server object owns
 * together with the child process and removes on destruction.
 */
#pragma once

// A loopback HTTPS server with a certificate made for this run, trusted only by the tests that
// start it: POSTs get canned answers, GETs are served from an optional folder (see
// loopback_https_server.py).

#include "Base/Json.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; passing it on gives the children the test's own
// environment.
extern char** environ;

// Where the server script lies: targets that link OrvaneLoopbackHttps define it.
#ifndef ORVANE_LOOPBACK_SERVER_DIR
#error "link OrvaneLoopbackHttps to start the loopback HTTPS server"
#endif

namespace orvane::testing {

// Starts argv and answers its process id; with output, the child's standard output is piped there.
inline pid_t spawn(const std::vector<std::string>& argv, int* output)
{
    // These pointers borrow the strings in argv, which must stay alive until the spawn call
    // returns.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (output) {
        if (::pipe(pipeEnds) != 0)
            return -1;
        // File actions run in the child in the order added. Standard error is left alone in this
        // branch, so the server's messages still reach the test's output.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // Looks the program up on PATH, and reports failure by returning an error number, not by
    // returning -1.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or a read would never see the end of the output after
    // the child exits. The caller then owns the read end and closes it.
    if (output) {
        ::close(pipeEnds[1]);
        *output = pipeEnds[0];
    }
    return pid;
}

// Answers the raw wait status, not the exit code: 0 means a clean exit, exit code 1 reads as 256
// on Linux, and -1 means the program did not start.
inline int run(const std::vector<std::string>& argv)
{
    const pid_t pid = spawn(argv, nullptr);
    int status = -1;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return status;
}

// A loopback HTTPS server with a certificate made for this run, trusted only by these tests.
class LoopbackHttpsServer {
public:
    explicit LoopbackHttpsServer(std::optional<std::filesystem::path> served = std::nullopt)
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/cleanup-https-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        const int made = run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-keyout", (folder_ / "key.pem").string(), "-out", caPath(), "-days", "1",
                              "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (made != 0)
            return;
        int output = -1;
        pid_ = spawn({"python3", std::string(ORVANE_LOOPBACK_SERVER_DIR) + "/loopback_https_server.py", caPath(),
                      (folder_ / "key.pem").string(), logPath(), served ? served->string() : std::string()},
                     &output);
        std::string line;
        char c = 0;
        // Reads one byte at a time up to the newline: "45123\n" gives port 45123. If the child
        // dies first, read returns 0, the line stays empty and the port is 0.
        while (output >= 0 && ::read(output, &c, 1) == 1 && c != '\n')
            line += c;
        if (output >= 0)
            ::close(output);
        port_ = line.empty() ? 0 : std::stoi(line);
    }

    ~LoopbackHttpsServer()
    {
        // The guard matters because kill with -1 would signal every process it may reach. Waiting
        // reaps the child and ensures it has stopped writing before its folder is removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool isRunning() const { return port_ > 0; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    std::string caPath() const { return (folder_ / "cert.pem").string(); }
    std::string logPath() const { return (folder_ / "requests.log").string(); }

    std::vector<Json> requests() const
    {
        std::vector<Json> entries;
        std::ifstream log(logPath());
        // The log is read afresh on each call. A line that does not parse, such as one still being
        // written, is skipped, and a log not yet created gives an empty list.
        for (std::string line; std::getline(log, line);) {
            if (auto entry = json::parse(line))
                entries.push_back(*entry);
        }
        return entries;
    }

    bool received(const std::string& path) const
    {
        for (const auto& entry : requests()) {
            if (entry.value("path", "") == path)
                return true;
        }
        return false;
    }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace orvane::testing
