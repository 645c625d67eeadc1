// CRCs every file below a folder with cCRC32 over cBinaryFileStream, the way a
// catalogue scan does (one stream and one calculator reused, Windows paths
// through the drive map), and prints "path CRC" lines like rhash's SFV output.
// Usage: crc_tree FOLDER

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "maintenance/cBinaryFileStream.h"
#include "maintenance/cCRC32.h"
#include "platform/CommandLineOptions.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"

namespace {

const char* const kUsage =
    "usage: crc_tree FOLDER\n"
    "\n"
    "Prints \"path CRC\" for every file below FOLDER, read the way a catalogue scan\n"
    "reads it, and on stderr the number of files and the time taken.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 2) return CommandLineOptions::refuse(kUsage);
    // The default drive map (Z: is /), not the user's settings.
    QTemporaryDir settings;
    qputenv("ORVALLE_CONFIG_DIR", settings.path().toUtf8());

    const auto started = std::chrono::steady_clock::now();
    cBinaryFileStream stream;
    cCRC32 crc;
    long files = 0, failures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file()) continue;
        const QString host = QString::fromStdString(entry.path().string());
        try {
            stream.file(Drives::toWindows(host));
            const auto value = static_cast<unsigned>(crc.GetFileCrc32(stream));
            std::printf("%s %08X\n", entry.path().c_str(), value);
            ++files;
        } catch (const RuntimeError& e) {
            std::fprintf(stderr, "%s: %s\n", entry.path().c_str(), e.what());
            ++failures;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "%ld files in %.3f s\n", files, seconds);
    return failures == 0 ? 0 : 1;
}
