#include "OrvaneCore/Clients/JsonFileStore.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/Json.hpp"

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

std::filesystem::path JsonFileStore::unreadablePath(const std::filesystem::path& path, int version)
{
    auto kept = path;
    kept += ".unreadable";
    if (version > 1)
        kept += "." + std::to_string(version);
    return kept;
}

void JsonFileStore::loadWith(const std::function<bool(const Json&)>& decode) const
{
    const auto bytes = readBytes();
    if (!bytes)
        return;
    const auto value = json::parse(*bytes);
    if (!value || !decode(*value))
        keepUnreadable();
}

std::optional<std::string> JsonFileStore::readBytes() const
{
    auto result = readWholeFileReportingError(path_);
    if (auto* error = std::get_if<FileError>(&result)) {
        if (error->code == EFBIG)
            keepUnreadable();
        return std::nullopt;
    }
    auto& bytes = std::get<std::string>(result);
    if (bytes.empty())
        return std::nullopt;
    return std::move(bytes);
}

// Copies are never overwritten: a version already kept is recognised by its bytes, and a new one
// takes the next free name, up to a bound so a file that keeps breaking cannot fill the folder.
void JsonFileStore::keepUnreadable() const
{
    std::error_code ignored;
    for (int version = 1; version <= keptUnreadableVersions; ++version) {
        const auto kept = unreadablePath(path_, version);
        if (!std::filesystem::exists(std::filesystem::symlink_status(kept, ignored))) {
            copyFileAtomicallyReportingError(path_, kept);
            return;
        }
        if (sameFileContent(path_, kept))
            return;
    }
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
