// Writes a made-up collection for benchmarks and manual tests.
// Usage: orvalle-make-collection FOLDER [FILES [SEED]]

#include "common/CollectionGenerator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s FOLDER [FILES [SEED]]\n", argv[0]);
        return 2;
    }
    CollectionGenerator::Options options;
    if (argc > 2)
        options.fileCount = std::atoi(argv[2]);
    if (argc > 3)
        options.seed = std::strtoull(argv[3], nullptr, 10);
    const auto files = CollectionGenerator::generate(QString::fromLocal8Bit(argv[1]), options);
    qint64 bytes = 0;
    for (const auto& f : files)
        bytes += f.size;
    std::printf("%lld files, %lld bytes\n", static_cast<long long>(files.size()),
                static_cast<long long>(bytes));
    return 0;
}
