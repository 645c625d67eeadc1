// Rebuilds the 'Everything' category of a copy of the delivered catalogue from
// a folder tree the way the user does it: the maintenance window (offscreen)
// over the main window, "Rebuild "Everything" Category" ticked and nothing
// else, a click on "&Rebuild Selected", the message answered, the main window
// refreshed. Reports the time of the click. With --list it prints "path CRC"
// lines like rhash's SFV output afterwards, from the rows.
// Usage: rebuild_tree FOLDER [--list]

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "browser/frmMain.h"
#include "common/ScriptedUi.h"
#include "maintenance/frmUtility.h"
#include "platform/CommandLineOptions.h"
#include "platform/RuntimeError.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// The Atari folder is drive D: (the collection itself); the catalogue and the
// working directory are E:\cat, inside a temporary folder.
bool prepareMachine(const QString& work, const QString& collection) {
    QDir dir(work);
    if (!dir.mkpath(QStringLiteral("config")) || !dir.mkpath(QStringLiteral("drive_c")) ||
        !dir.mkpath(QStringLiteral("cat")))
        return false;
    QFile ini(work + QStringLiteral("/config/orvalle.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[Drives]\nC:=%1/drive_c\nD:=%2\nE:=%1\n").arg(work, collection).toUtf8());
    ini.close();
    qputenv("ORVALLE_CONFIG_DIR", (work + QStringLiteral("/config")).toUtf8());
    Settings::reload();

    const QString database = work + QStringLiteral("/cat/Atari.mdb");
    if (!QFile::copy(QStringLiteral(ORVALLE_DELIVERED_DB), database)) return false;
    QFile(database).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Catalogue(QStringLiteral("E:\\cat\\Atari.mdb")).addConfig(QStringLiteral("XP"), QStringLiteral("D:\\"));
    return QDir::setCurrent(work + QStringLiteral("/cat"));
}

}  // namespace

const char* const kUsage =
    "usage: rebuild_tree FOLDER [--list]\n"
    "\n"
    "Rebuilds the 'Everything' category of a copy of the delivered catalogue from\n"
    "FOLDER through the maintenance window (offscreen), and prints the time of the\n"
    "click on stderr; with --list also \"path CRC\" for every row. FOLDER is not\n"
    "changed.\n";

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage, {"--list"}); end >= 0) return end;
    const bool list = argc == 3 && std::strcmp(argv[2], "--list") == 0;
    if ((argc != 2 && !list) || argv[1][0] == '-') return CommandLineOptions::refuse(kUsage);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString collection = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    QTemporaryDir work;
    try {
        if (!work.isValid() || !prepareMachine(work.path(), collection)) {
            std::fprintf(stderr, "cannot prepare the catalogue\n");
            return 1;
        }
        Ui::ScriptedBackend ui;  // answers "Operation Complete!" with OK
        frmMain main;
        main.Form_Load();
        frmUtility form(&main);
        form.Form_Load();
        form.chkRebuildEverything->setChecked(true);

        const auto started = std::chrono::steady_clock::now();
        form.cmdRebuild->click();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        if (ui.shown.size() != 1 || ui.shown[0].prompt != QStringLiteral("Operation Complete!")) {
            for (const auto& shown : ui.shown) std::fprintf(stderr, "%s\n", qPrintable(shown.prompt));
            return 1;
        }
        Catalogue db;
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
        std::fprintf(stderr, "%ld rows in %.3f s (%s)\n", rows, seconds,
                     qPrintable(main.lblLabel[2]->text()));
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
