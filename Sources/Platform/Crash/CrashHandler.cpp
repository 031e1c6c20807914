/*
 * Writes a crash report when a fatal signal arrives, then lets the signal end the process.
 * Installation does the work that may allocate: it makes the folder, stores the escaped version
 * strings, loads the unwinder and registers the handler. On a signal, the handler collects the
 * stack addresses, matches them to mapped files, composes two JSON documents in memory and writes
 * them to a new file. These steps share the static `reserved` buffers, which is why a single
 * thread may pass the gate at the handler's start.
 */
#include "Platform/Crash/CrashHandler.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/ProductFolder.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

// Everything below the install runs inside the signal handler: no allocation, no locks, no
// stdio, only system calls and writes into memory reserved here.

namespace orvane {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int frameLimit = 64;
constexpr int imageLimit = 48;
constexpr std::size_t pathLimit = 1024;
// Room for the handler's own frames; the large buffers are static in `reserved` and take none of
// it.
constexpr std::size_t alternateStackBytes = 128 * 1024;

struct Image {
    char path[pathLimit];
    std::uint64_t inode;
};

// Static storage for what the handler needs. The folder and the two strings are filled at install
// and only read later; the rest is scratch space for the one report.
struct Reserved {
    char folder[pathLimit] = {};
    char version[256] = {}; // already escaped for JSON
    char system[256] = {};  // already escaped for JSON
    void* frames[frameLimit] = {};
    // Index into images, or -1 while no mapping has been found for the frame.
    int frameImage[frameLimit] = {};
    std::uint64_t frameOffset[frameLimit] = {};
    Image images[imageLimit] = {};
    int imageCount = 0;
    char line[pathLimit + 256] = {};
    char mapsChunk[4096] = {};
    char report[96 * 1024] = {};
};

Reserved reserved;
alignas(16) unsigned char alternateStack[alternateStackBytes];
// Thread id of the one writing the report. 0 means nobody, as no thread has that id.
std::atomic<long> handlingThread{0};

// ---- writing into a fixed buffer ------------------------------------------------------------

struct Writer {
    char* data;
    std::size_t capacity;
    std::size_t size = 0;

    // Text past the end is dropped without an error. One byte is always kept back, so callers can
    // put a terminator at data[size].
    void put(char c)
    {
        if (size + 1 < capacity)
            data[size++] = c;
    }
    void put(const char* text)
    {
        while (*text)
            put(*text++);
    }
    void number(std::uint64_t value)
    {
        // The largest 64-bit value has 20 decimal digits. They come out lowest first and are then
        // written in reverse; the do loop makes zero print as "0".
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0)
            put(digits[--count]);
    }
    // Fills with leading zeros: 7 at width 2 gives "07". A longer value is not cut. The width must
    // stay within the 24 digits of the buffer.
    void padded(std::uint64_t value, int width)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 || count < width);
        while (count > 0)
            put(digits[--count]);
    }
    void hex(std::uint64_t value)
    {
        put("0x");
        // 64 bits make at most 16 hex digits.
        char digits[20];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value > 0);
        while (count > 0)
            put(digits[--count]);
    }
    // A JSON string body; bytes outside ASCII become "?" so the report stays valid UTF-8.
    void escaped(const char* text)
    {
        for (; *text; ++text) {
            // Unsigned, so that bytes from 0x80 up compare as large values and not as negative
            // ones.
            const auto c = static_cast<unsigned char>(*text);
            if (c == '"' || c == '\\') {
                put('\\');
                put(static_cast<char>(c));
            } else if (c < 0x20 || c >= 0x7f) {
                put('?');
            } else {
                put(static_cast<char>(c));
            }
        }
    }
};

// Fills a reserved buffer at install time, outside the handler.
void copyEscaped(char* target, std::size_t capacity, const std::string& text)
{
    Writer writer{target, capacity};
    writer.escaped(text.c_str());
    // The writer keeps one byte free, so the terminator fits even when the text was cut.
    target[writer.size] = '\0';
}

// ---- what the signal was --------------------------------------------------------------------

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    }
    return "SIGNAL";
}

const char* signalTitle(int signal)
{
    switch (signal) {
    case SIGSEGV: return "Segmentation fault";
    case SIGBUS: return "Bus error";
    case SIGILL: return "Illegal instruction";
    case SIGFPE: return "Floating-point exception";
    case SIGABRT: return "Abort";
    case SIGTRAP: return "Trace trap";
    }
    return "Fatal signal";
}

// Code numbers overlap between signals, so the signal has to be checked first. Null stands for a
// code without a name here, and the report then leaves it out or describes the sender.
const char* codeName(int signal, int code)
{
    if (signal == SIGSEGV) {
        if (code == SEGV_MAPERR) return "SEGV_MAPERR";
        if (code == SEGV_ACCERR) return "SEGV_ACCERR";
    } else if (signal == SIGBUS) {
        if (code == BUS_ADRALN) return "BUS_ADRALN";
        if (code == BUS_ADRERR) return "BUS_ADRERR";
        if (code == BUS_OBJERR) return "BUS_OBJERR";
    } else if (signal == SIGILL) {
        if (code == ILL_ILLOPC) return "ILL_ILLOPC";
        if (code == ILL_ILLOPN) return "ILL_ILLOPN";
        if (code == ILL_PRVOPC) return "ILL_PRVOPC";
    } else if (signal == SIGFPE) {
        if (code == FPE_INTDIV) return "FPE_INTDIV";
        if (code == FPE_INTOVF) return "FPE_INTOVF";
        if (code == FPE_FLTDIV) return "FPE_FLTDIV";
        if (code == FPE_FLTINV) return "FPE_FLTINV";
    }
    return nullptr;
}

// The program counter at the moment of the signal. On other architectures this is null, and the
// report then keeps the whole backtrace, handler frames included.
void* faultingAddress(const void* context)
{
    if (!context)
        return nullptr;
    const auto* ucontext = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void*>(ucontext->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(ucontext->uc_mcontext.pc);
#else
    (void)ucontext;
    return nullptr;
#endif
}

// ---- which image each frame lies in, from /proc/self/maps ----------------------------------

bool parseHex(const char*& p, std::uint64_t& value)
{
    // Moves p past the digits and stops at the first other character. Lowercase only, which is how
    // the kernel prints maps. False means there was no digit at all.
    value = 0;
    const char* start = p;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') value = value * 16 + static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<std::uint64_t>(c - 'a' + 10);
        else break;
    }
    return p != start;
}

// Skips one word and the spaces behind it, stopping at the end of the line.
void skipField(const char*& p)
{
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
}

// A library is usually mapped in several pieces, one line each. Comparing inode and path gives
// them all the same index, so it is listed once. Returns -1 when the table is full.
int imageFor(const char* path, std::uint64_t inode)
{
    for (int i = 0; i < reserved.imageCount; ++i)
        if (reserved.images[i].inode == inode && std::strcmp(reserved.images[i].path, path) == 0)
            return i;
    if (reserved.imageCount == imageLimit)
        return -1;
    Image& image = reserved.images[reserved.imageCount];
    std::size_t i = 0;
    for (; path[i] && i + 1 < pathLimit; ++i)
        image.path[i] = path[i];
    image.path[i] = '\0';
    image.inode = inode;
    // The index of the new entry; the count grows only after the entry is filled.
    return reserved.imageCount++;
}

// "start-end perms offset dev inode path"
void placeFrames(const char* line, int frameCount)
{
    // A line that does not parse is passed over, and its frames stay unplaced.
    const char* p = line;
    std::uint64_t start = 0, end = 0, offset = 0, inode = 0;
    if (!parseHex(p, start) || *p++ != '-' || !parseHex(p, end))
        return;
    while (*p == ' ')
        ++p;
    skipField(p); // perms
    if (!parseHex(p, offset))
        return;
    while (*p == ' ')
        ++p;
    skipField(p); // device
    while (*p >= '0' && *p <= '9')
        inode = inode * 10 + static_cast<std::uint64_t>(*p++ - '0');
    while (*p == ' ')
        ++p;
    if (*p != '/')
        return; // anonymous memory, the stack, [vdso]: nothing to name later
    for (int i = 0; i < frameCount; ++i) {
        const auto address = reinterpret_cast<std::uint64_t>(reserved.frames[i]);
        // The end address is exclusive. A frame that already has an image keeps it.
        if (reserved.frameImage[i] >= 0 || address < start || address >= end)
            continue;
        const int image = imageFor(p, inode);
        // No room for another image: the frame stays at -1 and is reported by its raw address.
        if (image < 0)
            continue;
        reserved.frameImage[i] = image;
        // The offset within the file, which does not depend on where it was loaded. For a mapping
        // at 0x7000 with file offset 0x2000, address 0x7234 gives 0x234 + 0x2000 = 0x2234.
        reserved.frameOffset[i] = address - start + offset;
    }
}

// Reads the maps in chunks and rebuilds the lines, because a line may span two reads. If the file
// cannot be opened, all frames stay at -1 and the report still holds their addresses.
void placeAllFrames(int frameCount)
{
    for (int i = 0; i < frameCount; ++i)
        reserved.frameImage[i] = -1;
    // Frames are marked unplaced and the image list emptied first, since placeFrames() relies on
    // both.
    reserved.imageCount = 0;
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    std::size_t lineSize = 0;
    for (;;) {
        const ssize_t n = ::read(maps, reserved.mapsChunk, sizeof reserved.mapsChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = reserved.mapsChunk[i];
            if (c == '\n') {
                reserved.line[lineSize] = '\0';
                placeFrames(reserved.line, frameCount);
                lineSize = 0;
            } else if (lineSize + 1 < sizeof reserved.line) {
                // An overlong line loses its tail, but its addresses stand at the front and are
                // kept.
                reserved.line[lineSize++] = c;
            }
        }
    }
    ::close(maps);
}

// ---- the report -----------------------------------------------------------------------------

struct Civil {
    std::int64_t year;
    unsigned month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's algorithm); localtime
// would take a lock.
Civil civilFromSeconds(std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a correction: -1 becomes day -1 with
    // 86399 seconds left, which is 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts from 1 March of year 0 instead. With years starting in March, the leap day comes last
    // and does not shift the other months.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Day 0 becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of the
    // year.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day 306 gives mp 10, which is January, and day 1; as January
    // belongs to the next calendar year, 369 + 1600 + 1 = 1970.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest % 3600 / 60),
            static_cast<unsigned>(rest % 60)};
}

// Gives "2024-05-03 14:25:07" for the report, and "2024-05-03-142507" for a file name, without
// spaces or colons.
void writeDate(Writer& w, const Civil& t, bool forFileName)
{
    w.padded(static_cast<std::uint64_t>(t.year), 4);
    w.put('-');
    w.padded(t.month, 2);
    w.put('-');
    w.padded(t.day, 2);
    w.put(forFileName ? '-' : ' ');
    w.padded(t.hour, 2);
    if (!forFileName)
        w.put(':');
    w.padded(t.minute, 2);
    if (!forFileName)
        w.put(':');
    w.padded(t.second, 2);
}

// Builds a one-line JSON header followed by a second JSON object with the signal, the frames and
// the images. Needs placeAllFrames() to have run for the same frames. Frames before `first` are
// left out. Returns the length in bytes; the text is not terminated.
std::size_t composeReport(int signal, const siginfo_t* info, int first, int frameCount, const Civil& when)
{
    Writer w{reserved.report, sizeof reserved.report};
    w.put("{\"app_name\":\"Orvane Dazav\",\"app_version\":\"");
    // Already escaped at install, so it goes in as it is.
    w.put(reserved.version);
    w.put("\",\"bug_type\":\"crash\",\"os_version\":\"");
    w.put(reserved.system);
    w.put("\",\"timestamp\":\"");
    writeDate(w, when, false);
    w.put(" +0000\",\"pid\":");
    w.number(static_cast<std::uint64_t>(::getpid()));
    w.put(",\"symbolicated\":false}\n");

    w.put("{\"exception\":{\"type\":\"");
    w.put(signalTitle(signal));
    w.put("\",\"signal\":\"");
    w.put(signalName(signal));
    w.put("\"}");
    if (info) {
        if (const char* code = codeName(signal, info->si_code)) {
            w.put(",\"termination\":{\"details\":[\"");
            w.put(code);
            w.put(" at ");
            w.hex(reinterpret_cast<std::uint64_t>(info->si_addr));
            w.put("\"]}");
        } else if (info->si_code <= 0) {
            // Codes of zero or less mean that a process sent the signal, as with kill or abort.
            // Then si_pid is valid and si_addr is not, the reverse of the named fault codes above.
            w.put(",\"termination\":{\"details\":[\"");
            if (info->si_pid == ::getpid()) {
                w.put("Raised by the process itself");
            } else {
                w.put("Sent by process ");
                w.number(static_cast<std::uint64_t>(info->si_pid));
            }
            w.put("\"]}");
        }
    }
    // Only the crashing thread is listed, so it is always number 0.
    w.put(",\"faultingThread\":0,\"threads\":[{\"triggered\":true,\"id\":");
    w.number(static_cast<std::uint64_t>(::syscall(SYS_gettid)));
    w.put(",\"frames\":[");
    bool firstFrame = true;
    for (int i = first; i < frameCount; ++i) {
        if (!firstFrame)
            w.put(',');
        firstFrame = false;
        w.put('{');
        // The index refers to usedImages below, which is written in the same order as
        // reserved.images.
        if (reserved.frameImage[i] >= 0) {
            w.put("\"imageIndex\":");
            w.number(static_cast<std::uint64_t>(reserved.frameImage[i]));
            w.put(",\"imageOffset\":");
            w.number(reserved.frameOffset[i]);
        } else {
            w.put("\"address\":");
            w.number(reinterpret_cast<std::uint64_t>(reserved.frames[i]));
        }
        w.put('}');
    }
    w.put("]}],\"usedImages\":[");
    for (int i = 0; i < reserved.imageCount; ++i) {
        if (i > 0)
            w.put(',');
        const char* path = reserved.images[i].path;
        const char* name = path;
        // The name is what follows the last slash.
        for (const char* p = path; *p; ++p)
            if (*p == '/')
                name = p + 1;
        w.put("{\"name\":\"");
        w.escaped(name);
        w.put("\",\"path\":\"");
        w.escaped(path);
        w.put("\",\"inode\":");
        w.number(reserved.images[i].inode);
        w.put('}');
    }
    w.put("]}");
    return w.size;
}

// Into the reports folder itself, never through a link in its place or the file's.
void writeReport(std::size_t size, const Civil& when)
{
    int folder = ::open(reserved.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Only a missing folder is created, with access for the owner alone; any other failure gives
    // up on the report.
    if (folder < 0 && errno == ENOENT && ::mkdir(reserved.folder, 0700) == 0)
        folder = ::open(reserved.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat info {};
    // Checked on the open descriptor, so it concerns the very folder the file is created in. It
    // must belong to this user and not be writable by group or others: mode 0755 passes, 0775 does
    // not.
    if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
        ::close(folder);
        return;
    }
    char name[64];
    int file = -1;
    // Names go down to the second, so two crashes can collide. The second try ends in "-2", the
    // tenth in "-10".
    for (int attempt = 0; attempt < 10 && file < 0; ++attempt) {
        Writer n{name, sizeof name};
        n.put("Orvane-");
        writeDate(n, when, true);
        if (attempt > 0) {
            n.put('-');
            n.number(static_cast<std::uint64_t>(attempt + 1));
        }
        n.put(".ips");
        name[n.size] = '\0';
        // Creation fails if the name exists, so an earlier report is never overwritten. Only that
        // failure is worth another name.
        file = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0 && errno != EEXIST)
            break;
    }
    if (file >= 0) {
        const char* data = reserved.report;
        std::size_t left = size;
        // write() may take just part of the data, so it continues from where the last call
        // stopped.
        while (left > 0) {
            const ssize_t written = ::write(file, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::fsync(file);
        ::close(file);
    }
    ::close(folder);
}

void dieOf(int signal)
{
    // Restores the default action first; otherwise the raised signal would enter the handler
    // again.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    // Blocked while the handler runs; delivered, with its default action, when it returns.
    ::raise(signal);
}

void handleFatalSignal(int signal, siginfo_t* info, void* context)
{
    // The system calls below may change errno.
    const int savedErrno = errno;
    const long thread = ::syscall(SYS_gettid);
    long expected = 0;
    // The first thread to swap 0 for its own id writes the report. On failure `expected` holds the
    // id of the thread that got there before.
    if (!handlingThread.compare_exchange_strong(expected, thread)) {
        if (expected == thread) {
            // The handler itself failed: die without a report rather than loop.
            dieOf(signal);
            return;
        }
        // Another thread is writing the report and will end the process.
        for (;;)
            ::pause();
    }

    // Warmed up at install, so the unwinder is loaded and does not allocate here.
    int frameCount = ::backtrace(reserved.frames, frameLimit);
    // Start at the interrupted instruction, leaving out this handler and the signal trampoline.
    int first = 0;
    if (void* pc = faultingAddress(context))
        for (int i = 0; i < frameCount; ++i)
            if (reserved.frames[i] == pc) {
                first = i;
                break;
            }
    placeAllFrames(frameCount);

    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const Civil when = civilFromSeconds(now.tv_sec);
    // The same time goes into the header and the file name, so the two agree.
    writeReport(composeReport(signal, info, first, frameCount, when), when);

    errno = savedErrno;
    dieOf(signal);
}

} // namespace

// Installs once per process. Later calls ignore their settings and return the result of the first.
// False also covers an unusable folder or a refused signal stack.
bool installCrashHandler(const CrashHandlerSettings& settings)
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [&] {
        const std::string folder = settings.reportsFolder.string();
        // The path must fit with its terminator, since the handler can only use the fixed copy.
        if (folder.empty() || folder.size() >= pathLimit || !ensurePrivateDirectory(settings.reportsFolder))
            return;
        std::memcpy(reserved.folder, folder.c_str(), folder.size() + 1);
        copyEscaped(reserved.version, sizeof reserved.version, settings.appVersion);
        utsname system {};
        copyEscaped(reserved.system, sizeof reserved.system,
                    ::uname(&system) == 0 ? std::string(system.sysname) + " " + system.release : std::string());

        // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
        void* warmUp[2];
        ::backtrace(warmUp, 2);

        stack_t stack {};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        // Other threads keep their own stacks; this one needs room even when its stack overflowed.
        if (::sigaltstack(&stack, nullptr) != 0)
            return;

        struct sigaction action {};
        action.sa_sigaction = handleFatalSignal;
        // Asks for the siginfo and context arguments, and for the alternate stack on threads that
        // have one.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // All fatal signals are blocked while the handler runs, so a second one sent to this
        // thread waits.
        for (int signal : fatalSignals)
            sigaddset(&action.sa_mask, signal);
        bool all = true;
        // The call stands before `&& all`, so a failure for one signal does not keep the rest from
        // being installed.
        for (int signal : fatalSignals)
            all = ::sigaction(signal, &action, nullptr) == 0 && all;
        installed = all;
    });
    return installed;
}

// Uses the diagnostic reports folder worked out from the current environment.
bool installCrashHandler(const std::string& appVersion)
{
    return installCrashHandler(
        CrashHandlerSettings{diagnosticReportsFolderPath(FolderEnvironment::current()), appVersion});
}

} // namespace orvane
