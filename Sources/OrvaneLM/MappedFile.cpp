#include "OrvaneLM/MappedFile.hpp"

#include "Base/FileDescriptor.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::lm {

Result<std::shared_ptr<const MappedFile>> MappedFile::open(const std::filesystem::path& path)
{
    // Opened without blocking and only as a regular file: a FIFO in a model folder must fail the
    // load, not hang it waiting for a writer.
    auto opened = openRegularFile(path, O_RDONLY);
    if (auto* failure = std::get_if<FileError>(&opened)) {
        if (failure->code == EINVAL || failure->code == EISDIR) return Error{path.string() + " is not a regular file."};
        return Error{"Cannot open " + path.string() + ": " + failure->message};
    }
    const auto& fd = std::get<FileDescriptor>(opened);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Error{"Cannot open " + path.string() + ": " + std::strerror(errno)};
    auto size = static_cast<std::size_t>(info.st_size);
    const std::byte* data = nullptr;
    if (size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (mapped == MAP_FAILED) return Error{"Cannot map " + path.string() + ": " + std::strerror(errno)};
        // Every decoded token reads the weights whole: ask for huge pages, which spare a pass over
        // a gigabyte most of its address translations, and have the file read in at once rather
        // than fault by fault during the first cleanup. Advice only; a kernel may ignore it.
        ::madvise(mapped, size, MADV_HUGEPAGE);
        ::madvise(mapped, size, MADV_WILLNEED);
        data = static_cast<const std::byte*>(mapped);
    }
    return std::shared_ptr<const MappedFile>(new MappedFile(data, size));
}

MappedFile::~MappedFile()
{
    if (data_) ::munmap(const_cast<std::byte*>(data_), size_);
}

} // namespace orvane::lm
