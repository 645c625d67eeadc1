// Scans a folder tree into Programs of a copy of the delivered catalogue with
// ScanPrograms, as the rebuild of the 'Everything' category does, and reports
// the time of the scan. With --list it prints "path CRC" lines like rhash's
// SFV output afterwards, from the rows, so that the CRCs can be compared.
// Usage: scan_tree FOLDER [--list]

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "maintenance/AtariScanners.h"
#include "platform/CommandLineOptions.h"
#include "platform/RuntimeError.h"
#include "platform/settings/Settings.h"
#include "store/Catalogue.h"

const char* const kUsage =
    "usage: scan_tree FOLDER [--list]\n"
    "\n"
    "Scans FOLDER into a copy of the delivered catalogue as the rebuild of the\n"
    "'Everything' category does, and prints the time of the scan on stderr; with\n"
    "--list also \"path CRC\" for every row. FOLDER is not changed.\n";

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage, {"--list"}); end >= 0) return end;
    const bool list = argc == 3 && std::strcmp(argv[2], "--list") == 0;
    if ((argc != 2 && !list) || argv[1][0] == '-') return CommandLineOptions::refuse(kUsage);
    const QString folderArg = QString::fromLocal8Bit(argv[1]);
    const QString collection = QFileInfo(folderArg).absoluteFilePath();

    // A drive map of our own: D: is the collection, E: holds the catalogue copy.
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("config"));
    QDir(work.path()).mkpath(QStringLiteral("drive_c"));
    QFile ini(work.path() + QStringLiteral("/config/orvalle.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write(
        QStringLiteral("[Drives]\nC:=%1/drive_c\nD:=%2\nE:=%1\n").arg(work.path(), collection).toUtf8());
    ini.close();
    qputenv("ORVALLE_CONFIG_DIR", (work.path() + QStringLiteral("/config")).toUtf8());
    Settings::reload();
    if (!QFile::copy(QStringLiteral(ORVALLE_DELIVERED_DB), work.path() + QStringLiteral("/Atari.mdb")))
        return 1;
    QFile(work.path() + QStringLiteral("/Atari.mdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    try {
        Catalogue db(QStringLiteral("E:\\Atari.mdb"));
        const auto started = std::chrono::steady_clock::now();
        AtariModules::ScanPrograms(db, 99, QStringLiteral("Everything"), QStringLiteral("D:\\"),
                                   QStringLiteral("*.*"), QString(), 0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        sqlite::Statement st(db.connection(), "SELECT FileName1, CRC FROM Programs WHERE TabNumber = 99");
        long rows = 0;
        while (st.step()) {
            ++rows;
            if (!list) continue;
            QString path = st.value(0).toString().mid(3);  // below "D:\"
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const auto crc = static_cast<unsigned>(st.value(1).toString().toInt());
            std::printf("%s/%s %08X\n", argv[1], QFile::encodeName(path).constData(), crc);
        }
        std::fprintf(stderr, "%ld rows in %.3f s\n", rows, seconds);
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
