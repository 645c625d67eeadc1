// orvalle-demo-setup DEMO_FOLDER
// Makes a ready demo machine: a settings folder with its own drive map, the
// Atari folder D:\Atari with the delivered catalogue, a small tree of
// generated files, and the catalogue filled from it as a rebuild would.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>

#include "DemoFiles.h"
#include "maintenance/AtariScanners.h"
#include "platform/CommandLineOptions.h"
#include "platform/files/Drives.h"
#include "platform/settings/Settings.h"
#include "store/Catalogue.h"

namespace {

// Usage text printed by CommandLineOptions::check and refuse; main goes on only with exactly one
// argument, the demo folder.
const char* const kUsage =
    "usage: orvalle-demo-setup DEMO_FOLDER\n"
    "\n"
    "Makes a ready demo machine in DEMO_FOLDER, replacing what it holds: the\n"
    "settings folder config/ with its own drive map, and the Atari folder\n"
    "D:\\Atari (drive_d/Atari) with the delivered catalogue, generated files of\n"
    "every kind and the catalogue filled from them.\n";

// Builds the settings text: a drive map putting C: and D: under root, then the Programs,
// Associations and Emulator sections. For example, root /tmp/demo gives D:=/tmp/demo/drive_d, so
// D:\Atari is /tmp/demo/drive_d/Atari.
QString iniText(const QString& root) {
    QString text = QStringLiteral("[Drives]\nC:=%1/drive_c\nD:=%1/drive_d\n").arg(root);
    const QString emulator = QStandardPaths::findExecutable(QStringLiteral("atari800"));
    // When atari800 is not found on the PATH, every line of the last three sections starts with ";
    // " so it is off, while the drive map stays on.
    const QString prefix = emulator.isEmpty() ? QStringLiteral("; ") : QString();
    // atari800 takes the catalogue's settings through orvalle-atari800 (the
    // one built with this demo), and its keys through the atari800 dialect.
    const QString adapter = u'"' + QStringLiteral(ORVALLE_ATARI800_EXE) + u'"';
    if (emulator.isEmpty())
        text += QStringLiteral(
            "\n; These lines are off (each begins with \"; \"): they would open catalogued files\n"
            "; with atari800, which was not on the PATH when this demo was made. Without\n"
            "; them, starting a disk image, program or cartridge shows a message naming\n"
            "; the file and the line that would open it. Install atari800 and run\n"
            "; ./tools/run-demo again to have them on, or take the \"; \" away once\n"
            "; atari800 is on the PATH.\n");
    else
        text += QStringLiteral("\n; The emulator that opens catalogued files: atari800 on the PATH.\n");
    text +=
        prefix + QStringLiteral("[Programs]\n") + prefix + QStringLiteral("Atari800.exe=") + adapter + u'\n';
    // Each listed extension maps to the quoted adapter followed by a literal %1, which is left
    // unfilled here.
    text += prefix + QStringLiteral("[Associations]\n");
    // The catalogued types that atari800 opens.
    for (const char* ext :
         {".atr", ".xfd", ".dcm", ".pro", ".xex", ".cas", ".bin", ".rom", ".a52", ".atz", ".xfz"})
        text += prefix + QString::fromLatin1(ext) + u'=' + adapter + QStringLiteral(" %1\n");
    text += prefix + QStringLiteral("[Emulator]\n") + prefix + QStringLiteral("dialect=atari800\n");
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-negative result from check ends the program with that code; a negative one lets setup
    // go on.
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 2) return CommandLineOptions::refuse(kUsage);
    // The pictures are drawn with text, which needs a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Whatever DEMO_FOLDER held is deleted first, so every run starts from an empty tree; mkpath
    // then creates each missing parent.
    QDir(root).removeRecursively();
    const QString atari = root + QStringLiteral("/drive_d/Atari");
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/drive_c"));
    QDir().mkpath(atari);

    QFile ini(root + QStringLiteral("/config/orvalle.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(iniText(root).toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ini.fileName()));
        return 1;
    }
    ini.close();
    // The variable is set before Settings::reload, so the reload can pick up the config folder
    // that was just written.
    qputenv("ORVALLE_CONFIG_DIR", (root + QStringLiteral("/config")).toUtf8());
    Settings::reload();

    if (!QFile::copy(QStringLiteral(ORVALLE_DELIVERED_DB), atari + QStringLiteral("/Atari.mdb"))) {
        std::fprintf(stderr, "cannot copy the delivered catalogue %s\n", ORVALLE_DELIVERED_DB);
        return 1;
    }
    // QFile::copy carries over the source file's permissions, which may be read-only; owner read
    // and write are set so the scans below can write to the catalogue.
    QFile(atari + QStringLiteral("/Atari.mdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    writeDemoFiles(atari);

    try {
        // The drive-letter path goes through the D: mapping written above, so it must come after
        // Settings::reload.
        Catalogue db(QStringLiteral("D:\\Atari\\Atari.mdb"));
        db.addConfig(QStringLiteral("XP"), QStringLiteral("D:\\Atari\\"));
        for (const TabRecord& tab : db.tabs()) {
            const QString name = tab.tabName.toString();
            const QString folder = tab.tabSource.toString();
            // Each tab with a non-blank source gets its host folder, even if no demo file lands in
            // it.
            if (!folder.trimmed().isEmpty())
                QDir().mkpath(Drives::toHost(folder));  // every category has its folder, empty or not
            // Tab code 25 is scanned as cartridges under 24; every other tab that has a folder,
            // except Everything, is scanned as programs under its code minus one, so tab 3 is
            // scanned under 2.
            if (tab.tabCode == 25)
                AtariModules::ScanCartridges(db, 24, name, folder, QStringLiteral("*.*"), QString(), 0);
            else if (!folder.trimmed().isEmpty() && name != QStringLiteral("Everything"))
                AtariModules::ScanPrograms(db, qint16(tab.tabCode - 1), name, folder, QStringLiteral("*.*"),
                                           QString(), 0);
        }
        // Everything is scanned last, over the whole Atari folder, under category 99, after all
        // the per-tab scans.
        AtariModules::ScanPrograms(db, 99, QStringLiteral("Everything"), QStringLiteral("D:\\Atari\\"),
                                   QStringLiteral("*.*"), QString(), 0);
        std::printf("demo ready: %lld entries in 'Everything'\n",
                    static_cast<long long>(db.countCategory(QStringLiteral("Everything"))));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
