// A second copy of the program, for the tests of two copies on one settings
// folder: it launches one entry again and again, as a user pressing Enter on
// it would, or runs "UnZip/Arc" on a folder. It takes the settings folder and
// the working directory (D:\Atari) from its caller, and begins once the file
// GO exists, so that two copies begin together.
//
//     orvalle-test-copy launch PROGRAMCODE TIMES GO
//     orvalle-test-copy unpack FOLDER GO
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

#include "launch/Launcher.h"
#include "maintenance/FileTools.h"
#include "maintenance/ZipExtractor.h"
#include "platform/RuntimeError.h"
#include "store/SharedState.h"

namespace {

void waitFor(const char* go) {
    while (!QFileInfo::exists(QString::fromLocal8Bit(go))) QThread::msleep(1);
}

int usage() {
    std::fprintf(stderr,
                 "usage: orvalle-test-copy launch PROGRAMCODE TIMES GO\n"
                 "       orvalle-test-copy unpack FOLDER GO\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    DatabasePath = QStringLiteral("D:\\Atari\\Atari.mdb");
    AtariFolder = QStringLiteral("D:\\Atari\\");
    try {
        if (mode == "launch" && argc == 5) {
            const qint32 code = QByteArray(argv[2]).toInt();
            const int times = QByteArray(argv[3]).toInt();
            waitFor(argv[4]);
            for (int i = 0; i < times; ++i)
                if (!Launcher::launch(code, {0, 0, 0}, QStringLiteral("XP"))) return 3;
            return 0;
        }
        if (mode == "unpack" && argc == 4) {
            waitFor(argv[3]);
            ZipExtractor zip;
            AtariModules::UnpackArchives(QString::fromLocal8Bit(argv[2]), QStringLiteral("*.arc"), zip);
            return 0;
        }
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return usage();
}
