// Archive reading speed: extracting a large entry against copying the same bytes as a plain
// file, and finding the last name of a full table.
#include "core/archive.h"
#include "core/fileio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path = fs::temp_directory_path() / ("archive_bench_" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

const Folder& Work() {
    static const Folder folder;
    return folder;
}

constexpr size_t BigSize = size_t(64) << 20;

// An archive of a few small entries and one of 64 MiB, and the same 64 MiB as a file of its own.
void MakeBigArchive() {
    static bool made = false;
    if (made) return;
    made = true;
    std::string big(BigSize, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 2654435761u >> 24);
    std::string table = core::EncodeArchiveRecord(core::ArchiveHeaderName(3), 0, 0) +
                        core::EncodeArchiveRecord("maps\\level01.qmf", 100, 0) +
                        core::EncodeArchiveRecord("password.dat", 50, 100) +
                        core::EncodeArchiveRecord("big.bin", int32_t(BigSize), 150) +
                        core::EncodeArchiveRecord("F_END", 0, 0);
    core::WriteFileAtomic(Work() / "big.grpa", table + std::string(150, 'x') + big);
    core::WriteFileAtomic(Work() / "big.bin", big);
}

// A plain copy the way any program would make one: 16384-byte blocks through the same kind of
// all-or-nothing output file the archive reader writes.
void PlainCopy(const std::string& from, const std::string& to) {
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    core::AtomicFile out(to);
    auto buffer = std::make_unique<char[]>(16384);
    for (ssize_t n; (n = ::read(fd, buffer.get(), 16384)) > 0;)
        out.Write(buffer.get(), size_t(n));
    ::close(fd);
    out.Commit();
}

double Seconds(void (*f)()) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Extract64MiBAgainstPlainCopy(benchmark::State& state) {
    MakeBigArchive();
    double extract = 0, copy = 0;
    for (auto _ : state) {
        copy += Seconds([] { PlainCopy(Work() / "big.bin", Work() / "copy.out"); });
        double t = Seconds(
            [] { core::ArchiveExtract(Work() / "big.grpa", "BIG.BIN", Work() / "extract.out"); });
        extract += t;
        state.SetIterationTime(t);
    }
    if (core::FileSize(Work() / "extract.out") != int64_t(BigSize))
        state.SkipWithError("short extract");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BigSize));
    state.counters["copy_ms"] = benchmark::Counter(1000 * copy / double(state.iterations()));
    state.counters["ratio_extract_to_copy"] = extract / copy; // target: at most 1.5
}
BENCHMARK(BM_Extract64MiBAgainstPlainCopy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

void BM_ContainsLastOf65535(benchmark::State& state) {
    static const std::string archive = [] {
        std::string bytes = core::EncodeArchiveRecord(core::ArchiveHeaderName(65535), 0, 0);
        bytes.reserve((65535 + 2) * core::ArchiveRecordSize);
        for (int i = 1; i <= 65535; ++i)
            bytes += core::EncodeArchiveRecord("tiles\\tile" + std::to_string(i) + ".t24", 0, 0);
        bytes += core::EncodeArchiveRecord("F_END", 0, 0);
        std::string path = Work() / "full.grpa";
        core::WriteFileAtomic(path, bytes);
        return path;
    }();
    for (auto _ : state) {
        bool found = core::ArchiveContains(archive, "TILES\\TILE65535.T24");
        if (!found) state.SkipWithError("last entry not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ContainsLastOf65535)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
