// Hostile file names through the real roads: the listing, the scan, the
// launch (C:\AtariRun.bat run by the real interpreter) and "Analyze fileset
// for new items" (renames and copies through C:\rundos.bat). Names no Windows
// name can be are passed over; every other name stays one path; nothing
// runs that was not meant to, and no file outside the folders changes.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "common/CatalogueRows.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "launch/Launcher.h"
#include "maintenance/AtariScanners.h"
#include "maintenance/frmUtility.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "store/SharedState.h"

namespace {

const struct Hostile {
    const char* file;
    const char* catalogued;  // the row's Name; null when the name is passed over
    const char* copiedAs;    // its name in _Unique after the search
} kNames[] = {
    {"a\ndel Atari.mdb\n.atr", nullptr, nullptr},
    {"b\r\ntouch pwned\r\n.atr", nullptr, nullptr},
    {"c\ttouch pwned.atr", nullptr, nullptr},
    {"d\" & touch pwned & \".atr", nullptr, nullptr},
    {"Bob's & Co; $(touch pwned) `touch x`.atr", "Bob's & Co; $(touch pwned) `touch x`",
     "Bob's & Co; $touch pwned `touch x`.atr"},
    {"100% {F10} ~+^ %PATH% !x! (1983).atr", "100% {F10} ~+^ %PATH% !x! (1983)",
     "100% {F10} ~+^ %PATH% !x! 1983.atr"},
};

// A catalogue in D:\Atari (the working directory), the real interpreter, an
// emulator that logs what it was started on, and a "touch" on the PATH that
// must never run.
struct HostileNamesTest : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;
    QString bin = machine.root() + "/bin";
    QByteArray oldPath = qgetenv("PATH");
    QByteArray oldCmd = qgetenv("ORVALLE_CMD");

    HostileNamesTest() {
        machine.installCatalogue();
        machine.enterAtariFolder();
        DatabasePath = "D:\\Atari\\Atari.mdb";
        Catalogue().addConfig("XP", "D:\\Atari\\");
        script("disk-emu",
               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.log\"; done; echo --- >> \"$0.log\"\n");
        script("touch", "echo ran >> \"$0.log\"\n");
        machine.appendIni("[Associations]\n.atr=" + bin + "/disk-emu %1\n");
        qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
        qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
        QDir().mkpath(atari("_Unique"));
        int i = 0;
        for (const Hostile& h : kNames) {
            TempMachine::writeFile(atari("Games/") + QString::fromUtf8(h.file),
                                   "game " + QByteArray::number(i));
            TempMachine::writeFile(atari("__NEW/") + QString::fromUtf8(h.file),
                                   "new " + QByteArray::number(i++));
        }
        TempMachine::writeFile(machine.root() + "/elsewhere/keep.atr", "keep");
    }
    ~HostileNamesTest() override {
        qputenv("PATH", oldPath);
        qputenv("ORVALLE_CMD", oldCmd);
    }

    QString atari(const QString& relative) const { return machine.atariFolder() + "/" + relative; }
    void script(const QString& name, const QByteArray& body) const {
        const QString path = TempMachine::writeFile(bin + "/" + name, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Every file outside the folders the roads may change (the batch files
    // on C:, the settings folder, the catalogue, __NEW, _Unique and the fake
    // programs' logs), with its bytes.
    QStringList outsideTheFolders() const {
        const QStringList changing = {machine.driveC(), machine.configDir(), atari("Atari.mdb"),
                                      atari("__NEW"),   atari("_Unique"),    bin};
        QStringList out;
        QDirIterator it(machine.root(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (std::none_of(changing.begin(), changing.end(),
                             [&](const QString& c) { return path.startsWith(c); }))
                out << path + "=" + TempMachine::readFile(path);
        }
        out.sort();
        return out;
    }

    QStringList filesIn(const QString& relative) const {
        QStringList names = QDir(atari(relative)).entryList(QDir::Files);
        names.sort();
        return names;
    }

    QStringList emulatorLog() const {
        return QString::fromUtf8(TempMachine::readFile(bin + "/disk-emu.log"))
            .split('\n', Qt::SkipEmptyParts);
    }

    static QList<std::pair<qint32, QString>> codesOfTab(int tab) {
        QList<std::pair<qint32, QString>> out;
        Catalogue db;
        sqlite::Statement st(db.connection(), "SELECT ProgramCode, Name FROM Programs WHERE TabNumber = ?");
        st.bindAll(tab);
        while (st.step()) out.append({qint32(st.value(0).toLongLong()), st.value(1).toString()});
        return out;
    }

    static QStringList namesOfTab(int tab) {
        QStringList out;
        Catalogue db;
        sqlite::Statement st(db.connection(), "SELECT Name FROM Programs WHERE TabNumber = ? ORDER BY Name");
        st.bindAll(tab);
        while (st.step()) out << st.value(0).toString();
        return out;
    }
};

}  // namespace

TEST_F(HostileNamesTest, ListingScanLaunchAndAnalyzeRunNothingElseAndChangeNothingOutside) {
    const QStringList before = outsideTheFolders();
    QStringList catalogued, copied;
    for (const Hostile& h : kNames) {
        if (h.catalogued) catalogued << QString::fromUtf8(h.catalogued);
        if (h.copiedAs) copied << QString::fromUtf8(h.copiedAs);
    }
    catalogued.sort();
    copied.sort();

    // Listing and scan: the names no Windows name can be are passed over.
    {
        Catalogue db;
        AtariModules::ScanPrograms(db, 0, "Games", "D:\\Atari\\Games\\", "*.*", "", 0);
        AtariModules::ScanPrograms(db, 99, "Everything", "D:\\Atari\\", "*.*", "", 0);
    }
    EXPECT_EQ(namesOfTab(0), catalogued);
    EXPECT_EQ(namesOfTab(99), catalogued);

    // Launch: each entry's file reaches the emulator as one argument. A row
    // imported with a line break in its file is refused before anything runs.
    QStringList started;
    for (const auto& [code, name] : codesOfTab(0)) {
        ASSERT_TRUE(Launcher::launch(code, {0, 0, 0}, "XP"));
        started << machine.atariFolder() + "/Games/" + name + ".atr"
                << "---";
        ASSERT_TRUE(waitUntil([&] { return emulatorLog().count("---") == started.count("---"); }, 10000));
    }
    qint32 imported = 0;
    {
        Catalogue db;
        imported = addScannedRow(db, "Imported", "D:\\Atari\\Games\\Imported\r\ntouch pwned\r\n.atr");
    }
    EXPECT_THROW(Launcher::launch(imported, {0, 0, 0}, "XP"), RuntimeError);
    EXPECT_EQ(emulatorLog(), started);

    // Analyze: new files are copied under their cleaned names, the others passed over.
    frmUtility form;
    form.Form_Load();
    form.txtSourceDir->setText("D:\\Atari\\__NEW\\");
    form.txtDestDir->setText("D:\\Atari\\_Unique\\");
    form.cmdFindNewFiles->click();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown.at(0).prompt, "Operation Complete!");
    EXPECT_EQ(filesIn("_Unique"), copied) << filesIn("_Unique").join("\n").toStdString();

    // Nothing else ran, nothing else changed.
    EXPECT_FALSE(QFile::exists(bin + "/touch.log"));
    EXPECT_TRUE(QFile::exists(atari("Atari.mdb")));
    EXPECT_TRUE(QDir(machine.root()).entryList({"pwned"}).isEmpty());
    EXPECT_TRUE(QDir(machine.atariFolder()).entryList({"pwned"}).isEmpty());
    EXPECT_EQ(outsideTheFolders(), before) << outsideTheFolders().join("\n").toStdString();
    EXPECT_FALSE(TempMachine::readFile(machine.configDir() + "/orvalle-cmd.log").contains("error"))
        << TempMachine::readFile(machine.configDir() + "/orvalle-cmd.log").toStdString();
}
