#pragma once

// One record kept as one compact JSON file. Loads read the whole file; saves go through one serial
// writer per file, so a burst of saves collapses to the latest and an older record never lands
// after a newer one.

#include "Base/JsonFwd.hpp"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class JsonFileStore {
public:
    // Replaces the file with the bytes in one step; answers whether it did.
    using Writer = std::function<bool(const std::filesystem::path&, std::string_view bytes)>;

    explicit JsonFileStore(std::filesystem::path path, Writer writer = {});
    JsonFileStore(const JsonFileStore&) = delete;
    JsonFileStore& operator=(const JsonFileStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Where the bytes of a file that could not be read as its record are kept: the first version
    // at "<file>.unreadable", later different ones at "<file>.unreadable.2" and on.
    static std::filesystem::path unreadablePath(const std::filesystem::path& path, int version = 1);
    static constexpr int keptUnreadableVersions = 8;

    // Nothing for a missing, empty or unreadable file. An unreadable file (one too large to read
    // included) is copied beside it first, so the next save does not lose it.
    template <class Record>
    std::optional<Record> load() const
    {
        std::optional<Record> record;
        loadWith([&record](const Json& value) {
            Record out{};
            if (!decodeValue(value, out))
                return false;
            record = std::move(out);
            return true;
        });
        return record;
    }

    // Dropped when the value cannot be encoded (a non-finite number); write errors are dropped too.
    void save(const Json& value);
    // Blocks until no write is pending or running.
    void waitUntilWritten() const;

private:
    // Reads and parses the file and hands the value to decode; keeps an unreadable file (one that
    // does not parse or that decode refuses) beside it.
    void loadWith(const std::function<bool(const Json&)>& decode) const;
    std::optional<std::string> readBytes() const;
    void keepUnreadable() const;
    void write(std::string bytes);

    const std::filesystem::path path_;
    const Writer writer_;
    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    std::optional<std::string> pending_;
    bool writing_ = false;
};

} // namespace orvane
