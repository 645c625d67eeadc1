#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

// The main of a Google Benchmark program of ours: --help prints our usage
// and then the library's options; an option neither knows prints the usage
// on stderr and ends with 2 before anything runs. setUp runs after the
// options were read (a QApplication, for instance).
inline int runBenchmarks(int argc, char** argv, const char* usage, const std::function<void()>& setUp = {}) {
    static const char* shownUsage = nullptr;
    shownUsage = usage;
    benchmark::Initialize(&argc, argv, [] {
        std::fputs(shownUsage, stdout);
        std::fputs("\n", stdout);
        benchmark::PrintDefaultHelp();
    });
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (setUp) setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
