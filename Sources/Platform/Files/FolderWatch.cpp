/*
 * Reports changes in a folder from a thread that sleeps in poll on two descriptors: inotify for
 * the changes, and an eventfd that the destructor writes to end the loop. The watches are added
 * before the thread starts, and from then on it alone uses their numbers, so they need no lock.
 * Events about an entry pass on its name; an empty name tells the receiver to reload. When the
 * folder goes away its watch number becomes -1, and the parent's events are used to pick up a new
 * folder of that name.
 */
#include "Platform/Files/FolderWatch.hpp"

#include "Base/FileDescriptor.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace orvane {

namespace {

constexpr std::uint32_t folderMask = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t parentMask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

} // namespace

struct FolderWatch::Impl {
    std::filesystem::path folder;
    std::string folderName;
    OnChange onChange;
    FileDescriptor inotify;
    FileDescriptor stop;
    int folderWatch = -1;
    int parentWatch = -1;
    std::thread thread;

    void run()
    {
        alignas(inotify_event) std::array<char, 8192> buffer{};
        for (;;) {
            std::array<pollfd, 2> fds{{{inotify.get(), POLLIN, 0}, {stop.get(), POLLIN, 0}}};
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Tested before reading, so changes still queued at shutdown are dropped.
            if (fds[1].revents != 0) return;
            auto length = ::read(inotify.get(), buffer.data(), buffer.size());
            if (length <= 0) {
                if (length < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                return;
            }
            // Events vary in length: a 16-byte header, then len bytes of name padded with zeros.
            // With len 16 the next event is 32 bytes on. Building the string from a C string drops
            // the padding.
            for (ssize_t offset = 0; offset < length;) {
                inotify_event event;
                std::memcpy(&event, buffer.data() + offset, sizeof event);
                std::string name = event.len > 0 ? std::string(buffer.data() + offset + sizeof event) : std::string();
                offset += static_cast<ssize_t>(sizeof event + event.len);
                handle(event, name);
            }
        }
    }

    void handle(const inotify_event& event, const std::string& name)
    {
        // Must come first: an overflow event carries watch number -1, which would equal
        // folderWatch while the folder is gone.
        if (event.mask & IN_Q_OVERFLOW) {
            onChange({});
            return;
        }
        if (event.wd == folderWatch) {
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // A moved folder keeps its watch; drop it so only the folder at our path is followed.
                if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(inotify.get(), folderWatch);
                // Removing a watch queues an IN_IGNORED for its old number, which no longer
                // matches and so causes no second notice.
                folderWatch = -1;
                onChange({});
                return;
            }
            onChange(name);
            return;
        }
        if (event.wd == parentWatch && name == folderName && folderWatch < 0) {
            folderWatch = ::inotify_add_watch(inotify.get(), folder.c_str(), folderMask);
            // Entries made before the new watch was in place are caught by the reload this causes.
            onChange({});
        }
    }
};

std::unique_ptr<FolderWatch> FolderWatch::open(const std::filesystem::path& folder, OnChange onChange)
{
    auto impl = std::make_unique<Impl>();
    impl->folder = folder.lexically_normal();
    // A path such as "/a/b/" has an empty last component; without this, folderName would be empty
    // and never match the parent's events.
    if (!impl->folder.has_filename()) impl->folder = impl->folder.parent_path();
    impl->folderName = impl->folder.filename().string();
    impl->onChange = std::move(onChange);
    impl->inotify.reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    impl->stop.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!impl->inotify || !impl->stop) return nullptr;
    impl->folderWatch = ::inotify_add_watch(impl->inotify.get(), impl->folder.c_str(), folderMask);
    if (impl->folderWatch < 0) return nullptr;
    // Without the parent the folder is still watched; it is only not followed once removed.
    impl->parentWatch = ::inotify_add_watch(impl->inotify.get(), impl->folder.parent_path().c_str(), parentMask);
    // The pointer stays good when the unique_ptr is moved below, since the Impl itself stays where
    // it is.
    auto* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<FolderWatch>(new FolderWatch(std::move(impl)));
}

FolderWatch::FolderWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FolderWatch::~FolderWatch()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(impl_->stop.get(), &one, sizeof one);
    if (impl_->thread.joinable()) {
        if (impl_->thread.get_id() == std::this_thread::get_id())
            impl_->thread.detach();
        else
            impl_->thread.join();
    }
}

} // namespace orvane
