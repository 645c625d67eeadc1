/*
 * Runs each built program and checkout script as a child process in a fresh temporary folder and
 * checks how it answers --help and unknown options, how the windowed program ends without a
 * display, and what a cmake install lays out under a temporary prefix. runIn points the child's
 * home and XDG folders into that temporary folder, and everythingIn then lists the folder so a
 * test can require that nothing was written. The tests share no state; each makes its own folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/TempMachine.h"

namespace {

// The built programs, then the scripts of the checkout.
const char* const kPrograms[] = {
#include "CommandLinePrograms.inc"
    ORVALLE_SOURCE_DIR "/tools/run-demo",    ORVALLE_SOURCE_DIR "/tools/test",
    ORVALLE_SOURCE_DIR "/tools/build",       ORVALLE_SOURCE_DIR "/tools/setup-deps",
    ORVALLE_SOURCE_DIR "/bench/vs_rhash.sh",
};

// exitCode stays -1 when the child does not finish in time or ends abnormally, so a hang or crash
// never passes as 0 or 2.
struct Outcome {
    int exitCode = -1;
    QString out, err;
};

// Runs a program in an empty folder with a home of its own there, so that
// whatever it writes, settings included, lands in that folder.
Outcome runIn(const QString& folder, const QString& program, const QStringList& arguments,
              QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
    // Dropped so that a value inherited from the running shell does not reach the child; only the
    // home folders set below remain.
    environment.remove("ORVALLE_CONFIG_DIR");
    environment.insert("HOME", folder);
    environment.insert("XDG_CONFIG_HOME", folder + "/.config");
    environment.insert("XDG_DATA_HOME", folder + "/.local/share");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Outcome run;
    // On a 60 second timeout the outcome comes back with exitCode -1 and empty out and err.
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QStringList everythingIn(const QString& folder) {
    QStringList found;
    // Hidden entries are included so that a settings folder such as .config created under the fake
    // home is caught; an empty list means nothing was written.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(it.next());
    return found;
}

// Every program answers --help with its usage and 0, and refuses an option
// it does not know with its usage on stderr and 2; neither writes a thing.
TEST(CommandLine, EveryProgramAnswersHelpAndRefusesUnknownOptionsWritingNothing) {
    for (const char* program : kPrograms) {
        const QString name = QFileInfo(program).fileName();
        SCOPED_TRACE(name.toStdString());
        // A new folder for each program, so one program's leftovers are never charged to the next.
        QTemporaryDir folder;

        const Outcome help = runIn(folder.path(), program, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        // The first stdout line, e.g. one starting "usage: " and containing the program's file
        // name, is reused below to recognise the usage on stderr.
        const QString usageLine = help.out.section('\n', 0, 0);
        EXPECT_TRUE(usageLine.startsWith("usage: ") && usageLine.contains(name)) << help.out.toStdString();

        // Two forms of bad input: an unknown long option, and the unknown short option -z followed
        // by a word that a program could take as a file name.
        for (const QStringList& arguments : {QStringList{"--no-such-option"}, QStringList{"-z", "out"}}) {
            const Outcome refused = runIn(folder.path(), program, arguments);
            EXPECT_EQ(refused.exitCode, 2) << arguments.join(' ').toStdString();
            EXPECT_TRUE(refused.err.contains(usageLine)) << refused.err.toStdString();
            EXPECT_EQ(refused.out, "");
        }
        // Checked only after all three runs, so a file left by any of them fails here.
        EXPECT_EQ(everythingIn(folder.path()), QStringList());
    }
}

// Without a display to show its window on, the program says so in one line
// and ends, instead of the toolkit's abort, before it reads or writes a thing.
TEST(CommandLine, TheProgramWithoutADisplaySaysSoAndEnds) {
    const struct {
        QStringList set;
        QString says;
    } cases[] = {
        {{},
         "orvalle: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
         "start it from a desktop session.\n"},
        {{"DISPLAY=:9876"},
         "orvalle: the display :9876 cannot be reached; start it from a desktop session.\n"},
        {{"WAYLAND_DISPLAY=wayland-9876"},
         "orvalle: the display wayland-9876 cannot be reached; start it from a desktop session.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set.join(' ').toStdString());
        QTemporaryDir folder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Cleared so that only the case's own settings decide which display, if any, the program
        // sees.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
        environment.insert("XDG_RUNTIME_DIR", folder.path());
        // Splits at the first '=': "DISPLAY=:9876" sets DISPLAY to ":9876".
        for (const QString& pair : c.set) environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        const Outcome run = runIn(folder.path(), ORVALLE_EXE, {}, environment);
        // Exit code 1 here, distinct from the 2 the programs use for refused options.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.says);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(everythingIn(folder.path()), QStringList());
    }
}

TEST(CommandLine, InstallPutsTheProgramsTheDesktopEntryTheIconAndTheCatalogueInPlace) {
    QTemporaryDir prefix;
    QProcess install;
    // Installs only the orvalle component from the build folder into a throwaway prefix, so
    // nothing outside it is touched.
    install.start("cmake",
                  {"--install", ORVALLE_BINARY_DIR, "--prefix", prefix.path(), "--component", "orvalle"});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString p = prefix.path();
    for (const char* program :
         {"/bin/orvalle", "/bin/orvalle-cmd", "/bin/orvalle-convert", "/bin/orvalle-arcx"})
        EXPECT_TRUE(QFileInfo(p + program).isExecutable()) << program;
    EXPECT_TRUE(QFileInfo(p + "/share/orvalle/Atari.mdb").isFile());
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // A missing or unreadable icon loads as a null image, whose size does not match.
        const QImage icon(p + QStringLiteral("/share/icons/hicolor/%1x%1/apps/orvalle.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }

    const QString entry = QString::fromUtf8(TempMachine::readFile(p + "/share/applications/orvalle.desktop"));
    const QStringList lines = entry.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    // The entry must name the installed program by its absolute path under the prefix, in quotes.
    EXPECT_TRUE(lines.contains("Exec=\"" + p + "/bin/orvalle\"")) << entry.toStdString();
    EXPECT_TRUE(lines.contains("Icon=orvalle"));
    // The program looks for its catalogue in its working folder.
    const QStringList path = lines.filter(QRegularExpression("^Path=/."));
    EXPECT_EQ(path.size(), 1) << entry.toStdString();
}

}  // namespace
