#include "OrvaneCore/Clients/JsonFileStore.hpp"

#include "Base/AtomicFile.hpp"

#include <cerrno>

namespace orvane {

namespace {

// A folder removed while the app runs is made again, so the record is not lost.
bool writeRecreatingFolder(const std::filesystem::path& path, std::string_view bytes)
{
    auto error = writeFileAtomicallyReportingError(path, bytes);
    if (error && error->code == ENOENT && ensurePrivateDirectory(path.parent_path()))
        error = writeFileAtomicallyReportingError(path, bytes);
    return !error;
}

} // namespace

JsonFileStore::JsonFileStore(std::filesystem::path path, Writer writer)
    : path_(std::move(path))
    , writer_(writer ? std::move(writer) : Writer(writeRecreatingFolder))
{
}

std::filesystem::path JsonFileStore::unreadablePath(const std::filesystem::path& path)
{
    auto kept = path;
    kept += ".unreadable";
    return kept;
}

std::optional<std::string> JsonFileStore::readBytes() const
{
    auto bytes = readWholeFile(path_);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

void JsonFileStore::keepUnreadable(const std::string& bytes) const
{
    const auto kept = unreadablePath(path_);
    if (readWholeFile(kept) == bytes)
        return;
    writeFileAtomically(kept, bytes);
}

void JsonFileStore::save(const Json& value)
{
    if (auto bytes = json::dumpCompact(value))
        write(std::move(*bytes));
}

void JsonFileStore::write(std::string bytes)
{
    std::unique_lock lock(mutex_);
    pending_ = std::move(bytes);
    // Another caller is writing: it takes the newest bytes when its write is done.
    if (writing_)
        return;
    writing_ = true;
    while (pending_) {
        std::string next = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        writer_(path_, next);
        lock.lock();
    }
    writing_ = false;
    idle_.notify_all();
}

void JsonFileStore::waitUntilWritten() const
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !writing_ && !pending_; });
}

} // namespace orvane
