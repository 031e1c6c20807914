#include "Platform/Instance/SingleInstance.hpp"

#include "Base/AppIdentifier.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orvane {

namespace {

constexpr std::string_view request = "show\n";
constexpr std::string_view reply = "ok\n";
constexpr std::string_view folderName = appIdentifier;

// A private folder of ours: made 0700, or taken over when it is ours with a looser mode.
bool ensurePrivateFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

// A folder nobody else can have made: a fresh one, for when the usual one belongs to someone else.
std::filesystem::path freshFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-instance.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

int openLock(const std::filesystem::path& path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat info{};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()) return fd;
        if (fd >= 0) ::close(fd);
        // Not ours, or not a plain file: it is in our own folder, so it can go.
        ::unlink(path.c_str());
    }
    return -1;
}

bool fillAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

bool peerIsUs(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

// Reads until `expected` arrived or the deadline passed.
bool readExactly(int fd, std::string_view expected, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    while (received.size() < expected.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, expected.size() - received.size()), 0);
        if (n <= 0) return false;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received == expected;
}

bool sendAll(int fd, std::string_view text)
{
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

int listenOn(const std::filesystem::path& path)
{
    sockaddr_un address{};
    if (!fillAddress(path, address)) return -1;
    ::unlink(path.c_str()); // left by an earlier run; we hold the lock, so no live app uses it
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const mode_t previous = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks the app holding the lock to show itself; true once it answered.
bool handOver(const std::filesystem::path& path, std::chrono::milliseconds timeout)
{
    sockaddr_un address{};
    if (!fillAddress(path, address)) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The holder may be between taking the lock and listening, so connecting is retried.
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const bool answered = peerIsUs(fd) && sendAll(fd, request) && readExactly(fd, reply, left);
            ::close(fd);
            return answered;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

InstanceServer::InstanceServer(int lockFd, int listenFd, std::filesystem::path socketPath)
    : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath))
{
}

InstanceServer::~InstanceServer()
{
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool InstanceServer::acceptRequest()
{
    if (listenFd_ < 0) return false;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    bool shown = false;
    if (peerIsUs(fd) && readExactly(fd, request, std::chrono::milliseconds(500))) {
        shown = sendAll(fd, reply);
    }
    ::close(fd);
    return shown;
}

std::filesystem::path SingleInstance::defaultFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return std::filesystem::path(runtime) / folderName;
    }
    return std::filesystem::temp_directory_path() / (std::string(folderName) + "-" + std::to_string(::getuid()));
}

InstanceClaim SingleInstance::claim(const std::filesystem::path& requested, std::chrono::milliseconds handover)
{
    std::filesystem::path folder = requested;
    if (!ensurePrivateFolder(folder)) {
        // Someone else's folder (or none can be made there): start on our own, unshared.
        folder = freshFolder();
    }
    const auto lockPath = folder / "instance.lock";
    const auto socketPath = folder / "instance.sock";
    const int lockFd = folder.empty() ? -1 : openLock(lockPath);
    if (lockFd < 0) {
        return {InstanceClaim::Outcome::primary, std::make_unique<InstanceServer>(-1, -1, std::filesystem::path())};
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
        return {InstanceClaim::Outcome::primary,
                std::make_unique<InstanceServer>(lockFd, listenOn(socketPath), socketPath)};
    }
    ::close(lockFd);
    if (handOver(socketPath, handover)) {
        return {InstanceClaim::Outcome::handedOver, nullptr};
    }
    // The holder lives but does not answer as ours: start rather than leave the user without the app.
    return {InstanceClaim::Outcome::primary, std::make_unique<InstanceServer>(-1, -1, std::filesystem::path())};
}

} // namespace orvane
