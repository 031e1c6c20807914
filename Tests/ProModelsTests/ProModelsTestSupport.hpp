/*
 * Gives the model tests a private product folder and a small release to install from.
 * ProductFolderSandbox redirects XDG_DATA_HOME while it lives, and can plant folders that look
 * installed. SmallCleanupRelease publishes short byte strings on a fake downloader and builds the
 * matching file entries. Its apply method then hands the release, downloader and clock to the code
 * under test.
 */
#pragma once

#include "Platform/Network/FakeHttpDownload.hpp"
#include "Platform/Network/Sha256.hpp"
#include "Store/Clock.hpp"
#include "Store/Dependencies.hpp"
#include "ZuvavUde/ProModelCatalog.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

#include "../BaseTests/TemporaryFolder.hpp"

#include <gtest/gtest.h>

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
        // Copied into a string before setenv runs, as that call may invalidate the pointer from
        // getenv.
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            previous_ = previous;
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    }
    // Runs before data_ is destroyed, so the variable no longer names the folder when it goes.
    // Nested sandboxes must end in reverse order to restore the right value.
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
        // The temporary stream closes at the end of the statement, so the marker is on disk when
        // install returns.
        std::ofstream(product() / folder / ProModelInstaller::markerName) << version;
    }
    bool exists(const std::string& folder) const { return std::filesystem::exists(product() / folder); }

private:
    TemporaryFolder data_{"pro-models"};
    // Empty when the variable was unset, which is restored by unsetting it rather than by storing
    // an empty value.
    std::optional<std::string> previous_;
};

inline std::string sha256(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finishHex();
}

// A cleanup release of small files with real digests, with its published versions kept, served
// by a fake downloader.
struct SmallCleanupRelease {
    static constexpr const char* host = "https://models.test";

    ProCleanupRelease release;
    FakeHttpDownloader downloads;

    SmallCleanupRelease()
    {
        release.baseURL = host;
        release.baseFiles = {publish(std::string(ProCleanupModel::baseID), "config.json", "{\"model_type\":\"qwen2\"}"),
                             publish(std::string(ProCleanupModel::baseID), "model.safetensors", std::string(3000, 'm'))};
        for (const auto& [id, adapter] : ProCleanupModel::adapters()) {
            if (id == "cleanup-zh")
                continue;   // one language without a published adapter
            // A copy, so that fields other than the file list keep their catalogue values.
            auto small = adapter;
            small.files = {publish(adapter.version, "adapter_config.json", "{}"),
                           publish(adapter.version, "adapters.safetensors", "weights of " + id)};
            release.adapters[id] = small;
        }
    }

    // Serves the bytes at host/version/name and derives size and digest from those same bytes, so
    // the entry cannot disagree with the download.
    ProModelFile publish(const std::string& version, const std::string& name, const std::string& bytes)
    {
        downloads.serve(std::string(host) + "/" + version + "/" + name, bytes);
        return ProModelFile{name, static_cast<std::int64_t>(bytes.size()), sha256(bytes)};
    }

    // Wraps the files in a nameless catalogue just to reuse its sum: 22 + 3000 = 3022 bytes.
    std::int64_t baseBytes() const { return ProModelCatalog{"", "", release.baseFiles}.totalBytes(); }
    // The id must be a published one; cleanup-zh was left out above, so at would fail for it.
    std::int64_t adapterBytes(const std::string& id) const
    {
        return ProModelCatalog{"", "", release.adapters.at(id).files}.totalBytes();
    }

    void apply(DependencyValues& values) const
    {
        values.set<ProCleanupRelease>(release);
        values.set<HttpDownloader>(downloads.client());
        values.set<Clock>(std::make_shared<ImmediateClock>());
    }
};


} // namespace orvane::testing
