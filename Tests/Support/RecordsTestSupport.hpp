#pragma once

#include "Base/Date.hpp"
#include "Base/Uuid.hpp"
#include "OrvaneCore/Models/OrvaneSettings.hpp"

#include <filesystem>
#include <string>

namespace orvane::testing {

// A fresh private folder under the system temporary folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// One of the records' golden files (Support/golden), without a trailing line break.
std::string golden(const std::string& name);

Uuid uuid(const char* text);

// The settings of golden/settings.json.
OrvaneSettings goldenSettings();

} // namespace orvane::testing
