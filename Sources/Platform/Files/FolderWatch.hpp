#pragma once

// Change notices for the entries of one folder, on inotify. The folder's parent is watched as well,
// so a folder that is removed and made again is followed: its new entries are reported like the old.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace orvane {

class FolderWatch {
public:
    // Called on the watch's own thread with the name of the entry that was written, created, moved
    // or deleted; with an empty name when the folder itself went away or came back.
    using OnChange = std::function<void(const std::string& name)>;

    // Nothing when the folder cannot be watched (missing, not a folder, no inotify).
    static std::unique_ptr<FolderWatch> open(const std::filesystem::path& folder, OnChange onChange);

    // Stops the thread; no notice is delivered once this returns.
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    struct Impl;

private:
    explicit FolderWatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane
