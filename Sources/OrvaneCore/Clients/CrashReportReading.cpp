/*
 * Reduces a crash report to the summary the app shows. latest() picks a file, read() loads it, and
 * summarize() splits it at the first line feed and parses the two parts separately. The helpers
 * replace a missing or mistyped part with a null, an empty list or a default, so a damaged report
 * still gives a summary as long as it is valid text with a line feed.
 */
#include "OrvaneCore/Clients/CrashReportReading.hpp"

#include "Base/Json.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/Text.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

namespace orvane::crashReports {

namespace fs = std::filesystem;

namespace {

// Reports are small; a larger file is not one of ours.
constexpr std::size_t reportSizeLimit = 8 * 1024 * 1024;
// A date that cannot be read sorts before every real one.
constexpr Date distantPast = Date::fromUnixSeconds(-62135596800.0);

// Text that does not parse, or parses to something other than an object, becomes an empty object,
// so later lookups find nothing and fall back to defaults.
Json objectOrEmpty(std::string_view text)
{
    auto parsed = json::parse(text);
    if (parsed && parsed->is_object()) return *parsed;
    return Json::object();
}

// Returns a shared null for a missing key or a non-object, which lets lookups be chained without
// checks between them. Otherwise the reference points into the object, which has to outlive it.
const Json& member(const Json& object, const char* key)
{
    static const Json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// An array counts only when every element has the type.
bool isArrayOf(const Json& value, Json::value_t type)
{
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [type](const Json& element) { return element.type() == type; });
}

std::optional<Date> modificationDate(const fs::path& file)
{
    std::error_code error;
    auto time = fs::last_write_time(file, error);
    if (error) return std::nullopt;
    return Date::fromTimePoint(std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time)));
}

std::string exceptionLine(const Json& body)
{
    const Json& exception = member(body, "exception");
    std::vector<std::string> parts;
    // Type and signal are joined by a space and the first termination detail follows a dash:
    // "EXC_CRASH", "SIGABRT" and "abort" give "EXC_CRASH SIGABRT — abort". Absent parts leave no
    // stray separator.
    for (const char* key : {"type", "signal"})
        if (auto text = json::asString(member(exception, key))) parts.push_back(*text);
    std::string line;
    for (const auto& part : parts) line += (line.empty() ? "" : " ") + part;
    const Json& details = member(member(body, "termination"), "details");
    // isArrayOf() is also true for an empty array, so emptiness is checked before front().
    if (isArrayOf(details, Json::value_t::string) && !details.empty()) {
        auto detail = details.front().get<std::string>();
        line = line.empty() ? detail : line + " \u2014 " + detail;
    }
    return line.empty() ? "unknown" : line;
}

std::vector<std::string> faultingFrames(const Json& body)
{
    const Json& threads = member(body, "threads");
    const Json& images = member(body, "usedImages");
    if (!isArrayOf(threads, Json::value_t::object)) return {};
    const Json empty = Json::array();
    // An unusable image list costs only the image names: the frames are still listed, with "?" in
    // their place.
    const Json& usedImages = isArrayOf(images, Json::value_t::object) ? images : empty;
    const Json& faulting = member(body, "faultingThread");
    // A missing or unreadable index means the first thread. A negative one, or one past the end,
    // gives no frames.
    std::int64_t index = faulting.is_null() ? 0 : json::asInt64(faulting).value_or(0);
    if (index < 0 || index >= static_cast<std::int64_t>(threads.size())) return {};
    const Json& frames = member(threads[static_cast<std::size_t>(index)], "frames");
    if (!isArrayOf(frames, Json::value_t::object)) return {};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < frames.size() && i < frameLimit; ++i) lines.push_back(frameLine(frames[i], usedImages));
    return lines;
}

} // namespace

std::string frameLine(const Json& frame, const Json& images)
{
    std::string image = "?";
    // The range is checked on the signed value before the cast, as a negative index would turn
    // into a huge one. With images named "A" and "B", index 1 and symbol "main" give "B  main",
    // and index 2 gives "?  main".
    if (auto index = json::asInt64(member(frame, "imageIndex"));
        index && images.is_array() && *index >= 0 && *index < static_cast<std::int64_t>(images.size())) {
        if (auto name = json::asString(member(images[static_cast<std::size_t>(*index)], "name"))) image = *name;
    }
    auto symbol = json::asString(member(frame, "symbol")).value_or("?");
    return image + "  " + symbol;
}

std::optional<CrashReportSummary> summarize(std::string_view text, Date date, const fs::path& file)
{
    // Text that validUtf8() would change is rejected as a whole before any parsing.
    if (text::validUtf8(text) != text) return std::nullopt;
    auto newline = text.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    // Parsed apart from the body, so a broken header loses only the version and a broken body only
    // the exception and frames.
    Json header = objectOrEmpty(text.substr(0, newline));
    Json body = objectOrEmpty(text.substr(newline + 1));
    CrashReportSummary summary;
    summary.name = file.filename().string();
    summary.date = date;
    summary.version = json::asString(member(header, "app_version")).value_or("unknown");
    summary.exception = exceptionLine(body);
    summary.frames = faultingFrames(body);
    summary.path = file;
    return summary;
}

std::optional<CrashReportSummary> read(const fs::path& file)
{
    auto text = readWholeFile(file, reportSizeLimit);
    if (!text) return std::nullopt;
    // Here an unreadable date becomes the current time, whereas latest() ranks such a file as the
    // oldest.
    return summarize(*text, modificationDate(file).value_or(Date::now()), file);
}

std::optional<CrashReportSummary> latest(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    struct Candidate {
        fs::path path;
        Date date;
    };
    std::vector<Candidate> candidates;
    // An error partway ends the listing, and the candidates found so far still count.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        auto name = it->path().filename().string();
        if (!name.starts_with("Orvane") || !name.ends_with(".ips")) continue;
        // A report without a readable date stays a candidate but is chosen only when no dated one
        // exists.
        candidates.push_back({it->path(), modificationDate(it->path()).value_or(distantPast)});
    }
    if (candidates.empty()) return std::nullopt;
    // Equal dates keep the listing's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return b.date < a.date; });
    return read(candidates.front().path);
}

} // namespace orvane::crashReports
