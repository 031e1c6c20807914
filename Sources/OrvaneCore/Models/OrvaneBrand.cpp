/*
 * Formats the version, computer and system texts and packs them into a mailto link for support.
 * The overloads that take arguments only format what they are given, while those without read the
 * build's macros, system files or uname and pass the results on. supportMailURL() runs the whole
 * chain: it gathers the three lines, joins them into a body and percent-encodes that into the
 * link. No state is kept between calls, so they can come in any order.
 */
#include "OrvaneCore/Models/OrvaneBrand.hpp"

#include "Base/Text.hpp"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>
#include <vector>
#include <algorithm>

#ifndef ORVANE_VERSION
#define ORVANE_VERSION ""
#endif
#ifndef ORVANE_BUILD_NUMBER
#define ORVANE_BUILD_NUMBER ""
#endif

namespace orvane::OrvaneBrand {
namespace {

// Turns an empty text into nothing, so versionText can choose its fallback by presence alone.
std::optional<std::string> nonEmpty(std::string_view text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// Nothing means the file could not be opened; an empty file that opens gives an empty string.
std::optional<std::string> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

std::string versionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build)
{
    // A build without a number of its own says so by leaving it out, not with an empty parenthesis.
    return "Version " + shortVersion.value_or("—") + (build ? " (" + *build + ")" : "");
}

std::optional<std::string> shortVersion() { return nonEmpty(ORVANE_VERSION); }
std::optional<std::string> buildNumber() { return nonEmpty(ORVANE_BUILD_NUMBER); }

std::string versionText()
{
    return versionText(shortVersion(), buildNumber());
}

std::string machineModel(const std::optional<std::string>& firmwareProductName)
{
    if (!firmwareProductName)
        return "unknown computer";
    std::string_view bytes = *firmwareProductName;
    // Text ends at the first NUL byte. Without one, find returns npos and substr keeps the whole
    // view.
    bytes = bytes.substr(0, bytes.find('\0'));
    // Trimming also takes off a closing line break, and a name made only of blanks ends up as
    // "unknown computer".
    const std::string model = text::trimmed(text::validUtf8(bytes));
    return model.empty() ? "unknown computer" : model;
}

std::string machineModel()
{
    return machineModel(readFile("/sys/class/dmi/id/product_name"));
}

std::string systemLine(const std::optional<std::string>& prettyName, std::string_view kernelRelease)
{
    // "6.1.0-18-amd64" is kernel 6.1.0: up to three leading numbers, without leading zeros.
    const auto isDigit = [&](std::size_t i) { return i < kernelRelease.size() && kernelRelease[i] >= '0' && kernelRelease[i] <= '9'; };
    std::vector<unsigned long long> parts;
    std::size_t i = 0;
    while (parts.size() < 3 && isDigit(i)) {
        unsigned long long number = 0;
        // The cap is applied after each digit, so the next step reaches at most 9,999,999,999 and
        // a long run of digits cannot overflow.
        for (; isDigit(i); ++i)
            number = std::min(number * 10 + static_cast<unsigned>(kernelRelease[i] - '0'), 999'999'999ULL);
        parts.push_back(number);
        // Only a dot leads to another number. In "6.1.0-18-amd64" the "-" after the 0 stops the
        // loop, so 18 is never read.
        if (i >= kernelRelease.size() || kernelRelease[i] != '.')
            break;
        ++i;
    }
    std::string kernel;
    if (!parts.empty()) {
        // A short release is filled up with zeros: "6.1" gives 6.1.0. A release that does not
        // start with a digit leaves parts empty and shows as an em dash.
        parts.resize(3, 0);
        kernel = std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
    }
    const std::string kernelLine = "Linux " + (kernel.empty() ? std::string("—") : kernel);
    return prettyName && !prettyName->empty() ? *prettyName + ", " + kernelLine : kernelLine;
}

std::string systemLine()
{
    std::optional<std::string> prettyName;
    if (const auto release = readFile("/etc/os-release"))
        for (const std::string& line : text::splitLines(*release))
            if (line.starts_with("PRETTY_NAME=")) {
                std::string_view value = std::string_view(line).substr(12);
                // The length check keeps a lone quote character from counting as both the opening
                // and the closing one.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                // The loop runs on after a match, so the last PRETTY_NAME line wins.
                prettyName = text::validUtf8(value);
            }
    utsname name{};
    // If uname fails, the empty release makes the kernel show as an em dash.
    return systemLine(prettyName, uname(&name) == 0 ? name.release : "");
}

std::string supportMailBody(std::string_view versionText, std::string_view systemLine, std::string_view model)
{
    std::string body = "\n\n---\n";
    body += std::string(appName) + " " + std::string(versionText) + "\n";
    body += std::string(systemLine) + "\n";
    body += model;
    return body;
}

std::string percentEncoded(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned so that those above 0x7F still give a table index from 0 to 15.
    // A space, 0x20, becomes "%20", and an em dash becomes its three UTF-8 bytes, "%E2%80%94".
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

bool isMailAddress(std::string_view address)
{
    // Rejects an "@" that is missing, first, last or repeated.
    const auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size() || address.find('@', at + 1) != address.npos)
        return false;
    // The address enters the link unencoded, so characters with a meaning there are refused, as
    // are blanks, control characters and all bytes outside ASCII.
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7f || c == '?' || c == '&' || c == '#' || c == '/' || c == '%')
            return false;
    return true;
}

std::string supportMailURL(std::string_view address, std::string_view body)
{
    if (!isMailAddress(address))
        return "mailto:" + std::string(address);
    // Encoding keeps an "&" or a line break in the body from ending the value early.
    return "mailto:" + std::string(address) + "?subject=" + percentEncoded("Orvane Dazav support") +
           "&body=" + percentEncoded(body);
}

std::string supportMailURL()
{
    return supportMailURL(supportAddress, supportMailBody(versionText(), systemLine(), machineModel()));
}

} // namespace orvane::OrvaneBrand
