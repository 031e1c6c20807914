// SHA-256 of a 100 MB model download while it streams, beside sha256sum of the same bytes.
//
//   build/release/Benchmarks/Network/NetworkBenchmarks --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// StreamingDigest is the download's own path (pieces as libcurl hands them over, gathered into
// 1 MiB chunks, each hashed and written); Sha256sum runs the system tool on the same file;
// LoopbackHttpsDownload adds TLS and a local server, for scale.

#include "Platform/Network/CurlHttpDownload.hpp"
#include "Platform/Network/DigestingFile.hpp"

#include "Support/LoopbackHttpsServer.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A multiple of 8, so the fixture's eight-byte fill loop leaves no unfilled tail.
constexpr std::size_t downloadBytes = 100'000'000;
constexpr std::size_t curlPiece = 16 * 1024;   // libcurl's default write size

// Holds the same bytes twice: in memory for StreamingDigest, and as a file for the system tool and
// the server. The destructor removes the folder along with whatever the benchmarks wrote into it.
struct Fixture {
    fs::path folder;
    std::string bytes;

    Fixture()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string and not a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "digest-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        bytes.resize(downloadBytes);
        // The fixed seed gives the same bytes on every run.
        std::mt19937_64 random(21);
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const auto value = random();
            std::memcpy(bytes.data() + i, &value, 8);
        }
        fs::create_directories(folder / "files" / "v1");
        // The temporary stream is closed at the end of this statement, so the file is flushed
        // before anything reads it.
        std::ofstream(folder / "files" / "v1" / "model.bin", std::ios::binary).write(bytes.data(), bytes.size());
    }
    ~Fixture()
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path model() const { return folder / "files" / "v1" / "model.bin"; }
};

Fixture& fixture()
{
    // Built on the first call and then shared. The benchmarks call this before their loops, so
    // creating the data is not timed.
    static Fixture made;
    return made;
}

void StreamingDigest(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        DigestingFile file(1'048'576);
        file.open(f.folder / "streamed.bin");
        // The last piece is shorter: 6,103 full pieces cover 99,991,552 bytes, and std::min cuts
        // the final one to 8,448.
        for (std::size_t at = 0; at < f.bytes.size(); at += curlPiece)
            file.append(f.bytes.data() + at, std::min(curlPiece, f.bytes.size() - at));
        file.finish();
        benchmark::DoNotOptimize(file.digest());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * downloadBytes));
}
BENCHMARK(StreamingDigest)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sha256sum(benchmark::State& state)
{
    const auto path = fixture().model().string();
    for (auto _ : state) {
        // The time includes starting the process, not just the hashing.
        const int status = testing::run({"sha256sum", path});
        if (status != 0)
            state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * downloadBytes));
}
// The hashing happens in a child process, so wall time is needed; this process's own CPU time
// would miss it.
BENCHMARK(Sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoopbackHttpsDownload(benchmark::State& state)
{
    auto& f = fixture();
    // Static, so repeated calls reuse one server. It is constructed after the fixture and
    // therefore destroyed before the fixture deletes the folder it was given.
    static testing::LoopbackHttpsServer server(f.folder);
    if (!server.isRunning()) {
        state.SkipWithError("the loopback HTTPS server did not start");
        return;
    }
    const auto downloader = curlHttpDownloader(CurlHttpOptions{.caBundlePath = server.caPath()});
    for (auto _ : state) {
        const auto outcome = downloader.download(
            {.url = server.url("/files/files/v1/model.bin"), .file = f.folder / "downloaded.bin"}, {});
        if (!std::holds_alternative<HttpDownloadResult>(outcome))
            state.SkipWithError("the download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * downloadBytes));
}
// Fixes the count at three downloads instead of letting the library choose one.
BENCHMARK(LoopbackHttpsDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace orvane
