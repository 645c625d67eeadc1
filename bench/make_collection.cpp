// Writes a made-up collection for benchmarks and manual tests.
// Usage: orvalle-make-collection FOLDER [FILES [SEED]]

#include <cstdio>
#include <cstdlib>

#include "common/CollectionGenerator.h"
#include "platform/CommandLineOptions.h"

namespace {

const char* const kUsage =
    "usage: orvalle-make-collection FOLDER [FILES [SEED]]\n"
    "\n"
    "Writes a made-up collection of Atari files into FOLDER for benchmarks and\n"
    "manual tests: FILES files (6000 unless given, about 140 KB each), the same\n"
    "tree for the same SEED (a whole number, 1 unless given).\n";

// A whole number made of digits only, or -1.
long long wholeNumber(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The first character must be a digit and strtoll must stop at the end, so "", "-5", " 7" and
    // "12x" all give -1.
    return *text >= '0' && *text <= '9' && *end == '\0' ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    // One to three arguments: FOLDER, then optionally FILES and SEED.
    if (argc < 2 || argc > 4) return CommandLineOptions::refuse(kUsage);
    CollectionGenerator::Options options;
    if (argc > 2) {
        const long long files = wholeNumber(argv[2]);
        // 1 to 10,000,000 files, which fits in an int.
        if (files < 1 || files > 10'000'000) return CommandLineOptions::refuse(kUsage);
        options.fileCount = int(files);
    }
    if (argc > 3) {
        const long long seed = wholeNumber(argv[3]);
        if (seed < 0) return CommandLineOptions::refuse(kUsage);
        options.seed = quint64(seed);
    }
    const auto files = CollectionGenerator::generate(QString::fromLocal8Bit(argv[1]), options);
    qint64 bytes = 0;
    // Sums the sizes that generate reports for the files it wrote, for the summary line.
    for (const auto& f : files) bytes += f.size;
    std::printf("%lld files, %lld bytes\n", static_cast<long long>(files.size()),
                static_cast<long long>(bytes));
    return 0;
}
