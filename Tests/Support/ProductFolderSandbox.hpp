#pragma once

#include "ZuvavUde/ProModelInstaller.hpp"

#include "Support/TemporaryFolder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace orvane::testing {

// Points the product folder at a fresh temporary folder for the life of the object.
class ProductFolderSandbox {
public:
    ProductFolderSandbox()
    {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            previous_ = previous;
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    }
    ~ProductFolderSandbox()
    {
        if (previous_)
            ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    std::filesystem::path product() const { return data_.path() / "Orvane"; }

    // A folder of the product folder holding only its marker.
    void install(const std::string& folder, const std::string& version) const
    {
        std::filesystem::create_directories(product() / folder);
        std::ofstream(product() / folder / ProModelInstaller::markerName) << version;
    }
    bool exists(const std::string& folder) const { return std::filesystem::exists(product() / folder); }

private:
    TemporaryFolder data_{"pro-models"};
    std::optional<std::string> previous_;
};

} // namespace orvane::testing
