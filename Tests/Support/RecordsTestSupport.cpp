/*
 * Gives the record tests private folders, raw file access and fixed expected values. Files are
 * read and written as exact bytes, so a comparison with a golden file shows each difference except
 * line breaks at its end. A folder that cannot be made or a malformed identifier is reported as a
 * non-fatal test failure.
 */
#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvane::testing {

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp overwrites the six X characters in this buffer, so the path is taken from it only
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-records-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string golden(const std::string& name)
{
    std::string bytes = readFile(std::filesystem::path(ORVANE_GOLDEN_DIR) / name);
    // Strips the whole run of line breaks, so "{}\r\n\n" becomes "{}".
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    return bytes;
}

Uuid uuid(const char* text)
{
    auto parsed = Uuid::parse(text);
    if (!parsed)
        ADD_FAILURE() << "not a UUID: " << text;
    return parsed.value_or(Uuid());
}

OrvaneSettings goldenSettings()
{
    // Fields not set here keep their defaults, so a changed default can also break the match with
    // the golden file.
    OrvaneSettings settings;
    settings.hotkeyBinding = HotkeyBinding::optionSpaceToggle;
    settings.doubleTapLock = true;
    settings.sttLocaleIdentifier.reset();
    settings.micDeviceUID = "usb/mic:1";
    settings.menuBarHintsShown = 3;
    settings.dictateButtonPlacement.origin = DictateButtonPlacement::Point{120.5, 40};
    settings.voice.customDictionary = {"kubectl"};
    return settings;
}

} // namespace orvane::testing
