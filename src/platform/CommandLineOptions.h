#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>

// The options every command-line program of ours answers before it does
// anything: --help (or -h) prints its usage on stdout and ends with 0; an
// argument that looks like an option ("-x", "--x") and is none the program
// knows prints the usage on stderr and ends with 2. Plain C++, so that the
// programs without Qt use it too.
namespace CommandLineOptions {

constexpr int UsageError = 2;

// The exit code to end with at once, or -1 to go on.
inline int check(int argc, char** argv, const char* usage, std::initializer_list<const char*> known = {}) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-' || argument[1] == '\0') continue;
        bool isKnown = false;
        for (const char* option : known) isKnown = isKnown || std::strcmp(argument, option) == 0;
        if (!isKnown) {
            std::fprintf(stderr, "unknown option: %s\n", argument);
            std::fputs(usage, stderr);
            return UsageError;
        }
    }
    return -1;
}

// The usage on stderr for a wrong number of arguments; returns the exit code.
inline int refuse(const char* usage) {
    std::fputs(usage, stderr);
    return UsageError;
}

}  // namespace CommandLineOptions
