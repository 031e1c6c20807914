/*
 * Replaces the image offsets in a crash report with function names. A folder scan hands each
 * matching file on to be checked by its header line, walked thread by thread and frame by frame,
 * and rewritten. Symbol tables are loaded when a frame first needs them and kept by image index
 * until that report is done. A lookup has two steps: the loadable segments turn the file offset
 * into a virtual address, then the sorted symbols turn that address into a function. When either
 * step finds nothing, the frame is given its offset in hex instead.
 */
#include "Platform/Crash/CrashSymbolizer.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/FileDescriptor.hpp"
#include "Base/Json.hpp"

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace orvane {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t reportSizeLimit = 8 * 1024 * 1024;

// One read-only mapping of a file, unmapped when destroyed.
class MappedFile {
public:
    MappedFile(const void* data, std::size_t size) : data_(data), size_(size) {}
    ~MappedFile()
    {
        if (data_)
            ::munmap(const_cast<void*>(data_), size_);
    }
    // Not copyable: a second owner would unmap the same range again.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* bytes() const { return static_cast<const unsigned char*>(data_); }
    std::size_t size() const { return size_; }

    // A copy of the T at offset, when it lies wholly inside the file.
    template <class T>
    std::optional<T> at(std::uint64_t offset) const
    {
        // The offset is compared first so that the subtraction cannot wrap. Adding sizeof(T) to an
        // offset read from the file could overflow and pass the test.
        if (offset > size_ || size_ - offset < sizeof(T))
            return std::nullopt;
        T value;
        // Copied bytewise because an offset taken from the file need not be aligned for T, which
        // therefore has to be trivially copyable.
        std::memcpy(&value, bytes() + offset, sizeof(T));
        return value;
    }

private:
    const void* data_;
    std::size_t size_;
};

struct Symbol {
    std::uint64_t start;
    std::uint64_t size;
    std::string name;
};

struct Segment {
    std::uint64_t fileOffset;
    std::uint64_t fileSize;
    std::uint64_t address;
};

// The function symbols and loadable segments of a 64-bit ELF file.
struct SymbolTable {
    std::vector<Symbol> symbols; // sorted by start
    std::vector<Segment> segments;

    // Maps a place in the file to the address the symbols use. With a segment at file offset
    // 0x1000, size 0x500 and address 0x401000, offset 0x1234 gives 0x401234, while 0x1500 is just
    // past the end and gives nothing.
    std::optional<std::uint64_t> addressOf(std::uint64_t fileOffset) const
    {
        for (const auto& segment : segments)
            if (fileOffset >= segment.fileOffset && fileOffset - segment.fileOffset < segment.fileSize)
                return segment.address + (fileOffset - segment.fileOffset);
        return std::nullopt;
    }

    const Symbol* symbolAt(std::uint64_t address) const
    {
        // Finds the first symbol that starts above the address, so the one before it is the last
        // that starts at or below. This relies on the sort done in loadSymbols. For a symbol at
        // 0x100 of size 0x20, address 0x11f is a hit and 0x120 is not.
        auto after = std::upper_bound(symbols.begin(), symbols.end(), address,
                                      [](std::uint64_t a, const Symbol& s) { return a < s.start; });
        if (after == symbols.begin())
            return nullptr;
        const Symbol& candidate = *std::prev(after);
        // A symbol without a size covers up to the next one.
        if (candidate.size > 0 && address - candidate.start >= candidate.size)
            return nullptr;
        return &candidate;
    }
};

std::string demangled(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it must go back through free. A name that
    // is not a mangled C++ one fails here and is returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

void readSymbols(const MappedFile& file, const Elf64_Shdr& table, const Elf64_Shdr& strings, SymbolTable& out)
{
    if (table.sh_entsize != sizeof(Elf64_Sym))
        return;
    const std::uint64_t count = table.sh_size / sizeof(Elf64_Sym);
    for (std::uint64_t i = 0; i < count; ++i) {
        // The count comes from the file, so the walk ends at the first entry that does not fit
        // inside the mapping.
        auto symbol = file.at<Elf64_Sym>(table.sh_offset + i * sizeof(Elf64_Sym));
        if (!symbol)
            return;
        // A value of zero marks a function without an address here, such as one imported from
        // another library. It could never match a frame.
        if (ELF64_ST_TYPE(symbol->st_info) != STT_FUNC || symbol->st_value == 0 || symbol->st_name >= strings.sh_size)
            continue;
        const std::uint64_t nameOffset = strings.sh_offset + symbol->st_name;
        if (nameOffset >= file.size())
            continue;
        const auto* name = reinterpret_cast<const char*>(file.bytes() + nameOffset);
        // The name may run neither past its string table nor past the file, whichever ends first.
        // If no terminator turns up within that length, the symbol is skipped, since demangled
        // reads up to one.
        const std::size_t longest = std::min<std::uint64_t>(file.size() - nameOffset, strings.sh_size - symbol->st_name);
        if (::strnlen(name, longest) == longest)
            continue;
        out.symbols.push_back({symbol->st_value, symbol->st_size, demangled(name)});
    }
}

std::optional<SymbolTable> loadSymbols(const std::string& path, std::uint64_t expectedInode)
{
    auto opened = openRegularFile(path, O_RDONLY);
    auto* descriptor = std::get_if<FileDescriptor>(&opened);
    if (!descriptor)
        return std::nullopt;
    struct stat info {};
    // The check is made on the open descriptor, so the file compared is the one mapped below. The
    // minimum size also rules out an empty file, which mmap refuses.
    if (::fstat(descriptor->get(), &info) != 0 || static_cast<std::uint64_t>(info.st_ino) != expectedInode
        || info.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr)))
        return std::nullopt;
    void* data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor->get(), 0);
    if (data == MAP_FAILED)
        return std::nullopt;
    // Owns the mapping from here on, so every return below releases it. The table returned holds
    // copies and does not point into it.
    const MappedFile file(data, static_cast<std::size_t>(info.st_size));

    const auto header = file.at<Elf64_Ehdr>(0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    SymbolTable table;
    for (std::uint16_t i = 0; i < header->e_phnum; ++i) {
        auto program = file.at<Elf64_Phdr>(header->e_phoff + std::uint64_t(i) * sizeof(Elf64_Phdr));
        if (program && program->p_type == PT_LOAD)
            table.segments.push_back({program->p_offset, program->p_filesz, program->p_vaddr});
    }
    std::vector<Elf64_Shdr> sections;
    for (std::uint16_t i = 0; i < header->e_shnum; ++i) {
        auto section = file.at<Elf64_Shdr>(header->e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr));
        // Stops rather than skips: sh_link refers to sections by index, and leaving one out would
        // shift all those after it.
        if (!section)
            break;
        sections.push_back(*section);
    }
    // The full table when the file kept it; the exported one otherwise.
    for (std::uint32_t wanted : {SHT_SYMTAB, SHT_DYNSYM}) {
        // For a symbol table, sh_link is the index of the section holding its names.
        for (const auto& section : sections)
            if (section.sh_type == wanted && section.sh_link < sections.size())
                readSymbols(file, section, sections[section.sh_link], table);
        if (!table.symbols.empty())
            break;
    }
    // Stable, so symbols sharing a start keep the order they were read in, and symbolAt settles on
    // the last of them.
    std::stable_sort(table.symbols.begin(), table.symbols.end(),
                     [](const Symbol& a, const Symbol& b) { return a.start < b.start; });
    return table;
}

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::optional<fs::file_time_type> modificationTime(const fs::path& file)
{
    std::error_code error;
    auto time = fs::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return time;
}

} // namespace

bool symbolizeCrashReport(const fs::path& file)
{
    const auto text = readWholeFile(file, reportSizeLimit);
    if (!text)
        return false;
    const auto newline = text->find('\n');
    if (newline == std::string::npos)
        return false;
    auto header = json::parse(std::string_view(*text).substr(0, newline));
    if (!header || !header->is_object())
        return false;
    // Named reports are read at every launch: decide from the header before parsing the body.
    const auto marker = header->find("symbolicated");
    // Goes on only for an explicit false. Once a report has been rewritten the marker is true, so
    // later launches stop here.
    if (marker == header->end() || !marker->is_boolean() || marker->get<bool>())
        return false;
    auto body = json::parse(std::string_view(*text).substr(newline + 1));
    if (!body || !body->is_object())
        return false;

    const Json images = body->value("usedImages", Json::array());
    // An empty optional records an image that could not be loaded, so its other frames do not try
    // the file again. Map nodes stay in place when others are added, which keeps the pointers from
    // tableFor valid.
    std::map<std::int64_t, std::optional<SymbolTable>> tables;
    auto tableFor = [&](std::int64_t index) -> const SymbolTable* {
        auto found = tables.find(index);
        if (found == tables.end()) {
            std::optional<SymbolTable> loaded;
            if (images.is_array() && index >= 0 && index < static_cast<std::int64_t>(images.size())) {
                const Json& image = images[static_cast<std::size_t>(index)];
                auto path = json::asString(image.value("path", Json()));
                auto inode = json::asInt64(image.value("inode", Json()));
                if (path && inode)
                    loaded = loadSymbols(*path, static_cast<std::uint64_t>(*inode));
            }
            found = tables.emplace(index, std::move(loaded)).first;
        }
        return found->second ? &*found->second : nullptr;
    };

    if (auto threads = body->find("threads"); threads != body->end() && threads->is_array()) {
        for (Json& thread : *threads) {
            if (!thread.is_object() || !thread.contains("frames") || !thread["frames"].is_array())
                continue;
            std::size_t position = 0;
            for (Json& frame : thread["frames"]) {
                // Every frame but the first holds a return address, one past its call.
                const std::uint64_t back = position++ == 0 ? 0 : 1;
                // The position was already advanced above, so a skipped first frame does not make
                // the second one count as first.
                if (!frame.is_object() || frame.contains("symbol"))
                    continue;
                auto index = json::asInt64(frame.value("imageIndex", Json()));
                auto offset = json::asInt64(frame.value("imageOffset", Json()));
                if (!index || !offset || *offset < 0)
                    continue;
                std::string name = hex(static_cast<std::uint64_t>(*offset));
                // A call can be the last instruction of a function, leaving the return address at
                // the start of the next one, so the lookup steps back a byte. The location adds it
                // again: with address 0x14ff found for a return at 0x1500, in a function starting
                // at 0x1480, symbolLocation is 0x80.
                if (const SymbolTable* table = tableFor(*index))
                    if (auto address = table->addressOf(static_cast<std::uint64_t>(*offset) - back))
                        if (const Symbol* symbol = table->symbolAt(*address)) {
                            name = symbol->name;
                            frame["symbolLocation"] = *address + back - symbol->start;
                        }
                frame["symbol"] = name;
            }
        }
    }
    (*header)["symbolicated"] = true;
    // Both parts are turned into text before anything is written, so a failure here leaves the
    // report as it was.
    const auto headerText = json::dumpCompact(*header);
    const auto bodyText = json::dumpCompact(*body);
    if (!headerText || !bodyText)
        return false;
    // Must be read before the write, which gives the file a new date.
    const auto modified = modificationTime(file);
    if (!writeFileAtomically(file, *headerText + "\n" + *bodyText))
        return false;
    // The report's date is the crash's, not this rewrite's.
    if (modified) {
        std::error_code ignored;
        fs::last_write_time(file, *modified, ignored);
    }
    return true;
}

void symbolizeCrashReports(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    // The paths are gathered first because rewriting reports changes the folder, and a directory
    // iterator does not promise what it shows of changes made meanwhile.
    std::vector<fs::path> reports;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const auto name = it->path().filename().string();
        if (name.starts_with("Orvane") && name.ends_with(".ips"))
            reports.push_back(it->path());
    }
    // The result is ignored so that one unreadable report does not hold up the rest.
    for (const auto& report : reports)
        symbolizeCrashReport(report);
}

} // namespace orvane
