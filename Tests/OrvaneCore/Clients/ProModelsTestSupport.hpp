/*
 * Gives model download tests a small release together with a fake server that holds its files. The
 * constructor publishes each file through one helper, which hands the bytes to the downloader and
 * returns their name, size and digest for the release, so what is served and what is described
 * agree. Applying it puts the release, the fake downloader's client and an immediate clock into a
 * test's dependency values.
 */
#pragma once

#include "Platform/Network/FakeHttpDownload.hpp"
#include "Platform/Network/Sha256.hpp"
#include "Store/Clock.hpp"
#include "Store/Dependencies.hpp"
#include "ZuvavUde/ProModelCatalog.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

#include "Support/ProductFolderSandbox.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace orvane::testing {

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
        // The two base files hold 22 and 3000 bytes.
        release.baseFiles = {publish(std::string(ProCleanupModel::baseID), "config.json", "{\"model_type\":\"qwen2\"}"),
                             publish(std::string(ProCleanupModel::baseID), "model.safetensors", std::string(3000, 'm'))};
        for (const auto& [id, adapter] : ProCleanupModel::adapters()) {
            if (id == "cleanup-zh")
                continue;   // one language without a published adapter
            // A copy of the listed adapter: only its files change, and its version still matches
            // the path they are served under.
            auto small = adapter;
            small.files = {publish(adapter.version, "adapter_config.json", "{}"),
                           publish(adapter.version, "adapters.safetensors", "weights of " + id)};
            release.adapters[id] = small;
        }
    }

    ProModelFile publish(const std::string& version, const std::string& name, const std::string& bytes)
    {
        downloads.serve(std::string(host) + "/" + version + "/" + name, bytes);
        return ProModelFile{name, static_cast<std::int64_t>(bytes.size()), sha256(bytes)};
    }

    std::int64_t baseBytes() const { return ProModelCatalog{"", "", release.baseFiles}.totalBytes(); }
    // Expects a published id: cleanup-zh has no entry here, so its lookup with at fails.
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
