// CRC-32 throughput in memory: the folding path, the slicing path and the
// plain one-table loop, side by side in one run. "GB" is 10^9 bytes (a second).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchMain.h"
#include "maintenance/Crc32.h"

namespace {

// One table lookup per byte: the low byte of crc xor the next byte picks the entry, which is xored
// with crc shifted right by 8.
std::uint32_t oneTableLoop(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    const Crc32::Table& table = Crc32::byteTable();
    while (n--) crc = (crc >> 8) ^ table[(crc ^ *p++) & 0xFF];
    return crc;
}

const std::vector<std::uint8_t>& data() {
    static const std::vector<std::uint8_t> bytes = [] {
        // 16 MB made once and shared by every benchmark; the seed is fixed, so each run reads the
        // same bytes, and the smaller sizes read only its start.
        std::vector<std::uint8_t> b(16 << 20);
        std::uint32_t x = 12345;
        for (auto& v : b) v = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
        return b;
    }();
    return bytes;
}

template <std::uint32_t (*Update)(std::uint32_t, const std::uint8_t*, std::size_t)>
void crcOf(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::uint8_t* p = data().data();
    // Every call starts from all ones; DoNotOptimize keeps the result alive, so the call cannot be
    // dropped.
    for (auto _ : state) benchmark::DoNotOptimize(Update(0xFFFFFFFFu, p, size));
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(size);
    // kIsRate divides by the elapsed seconds, so 1,600 iterations of 8,196 bytes in one second
    // show about 0.013 GB.
    state.counters["GB"] = benchmark::Counter(bytes / 1e9, benchmark::Counter::kIsRate);
}

void BM_Folding(benchmark::State& state) {
    // Skipped rather than replaced by another path, so the row shows that nothing was measured.
    if (!Crc32::foldingAvailable()) {
        state.SkipWithError("no carry-less multiply on this processor");
        return;
    }
    crcOf<&Crc32::updateFolding>(state);
}

// 8196: one piece of a file; 92,176: a disk image; 16 MB: a large file.
#define ORVALLE_CRC_SIZES ->Arg(8196)->Arg(92176)->Arg(16 << 20)

BENCHMARK(BM_Folding) ORVALLE_CRC_SIZES;
// Name gives the template instances readable names in the output.
BENCHMARK(crcOf<&Crc32::updateSlicing>)->Name("BM_Slicing16") ORVALLE_CRC_SIZES;
BENCHMARK(crcOf<&oneTableLoop>)->Name("BM_OneTableReference") ORVALLE_CRC_SIZES;

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv,
                         "usage: crc_bench [--benchmark_...]\n"
                         "\n"
                         "CRC-32 throughput in memory (GB/s): the folding path, the slicing path and\n"
                         "the plain one-table loop, on 8 KB, 90 KB and 16 MB.\n");
}
