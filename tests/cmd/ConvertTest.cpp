/*
 * Tests the converter command in three ways. The first test checks that ShellCommand::hostCommand
 * maps a converter line to the configured program and splits it at blanks, and that
 * ConvertArguments::parse joins the pieces back into the source picture and the target JPEG. The
 * Converter fixture gives each remaining test a fresh TempMachine with its picture folder already
 * made. One test starts the converter through Shell and checks the JPEG it writes. The other runs
 * it directly on failing inputs and checks that each run exits with 1, logs one line and shows one
 * message, and that no file already there is changed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

#include "cmd/convert/ConvertArguments.h"
#include "common/FileSizeLimit.h"
#include "common/ProgramRun.h"
#include "common/ScopedPath.h"
#include "common/SpecialFile.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "keys/PictureCapture.h"
#include "platform/ShellTestFakes.h"
#include "platform/processes/Shell.h"

namespace {

// The converter's line as the capture writes it (quoted) and as the
// platform's own line reads (unquoted), through Shell's splitting: the
// pieces come back together as the picture and the file to write.
TEST(ConvertArguments, PiecesSplitAtBlanksComeBackTogether) {
    // Each case runs against one temporary machine. The ini line maps i_view32.exe to
    // /opt/convert, which is why argv[0] must come back as that path in every case, even the two
    // bare ones.
    TempMachine m;
    const QString a = m.atariFolder();
    // Only "Arcade Games" exists here, yet the second case writes "arcade games" and expects the
    // folder's own spelling back.
    QDir().mkpath(a + "/ProgramImages/Arcade Games");
    // The blank in "My Atari" lets the third case check that a blank inside the drive folder's
    // name is rejoined as well.
    QDir().mkpath(m.driveD() + "/My Atari/ProgramImages/Games");
    // An empty file is enough, since only paths are parsed here and the picture is never read.
    TempMachine::writeFile(a + "/snapshot.png", "");
    m.appendIni("[Programs]\ni_view32.exe=/opt/convert\n");
    // An empty expected source and target mark a line with no complete pair: the last two cases
    // lack either the /convert= target or the picture.
    const struct {
        QString line;
        QString source, target;
    } cases[] = {
        {"C:\\program files\\Irfanview\\i_view32.exe D:\\Atari\\snapshot.png "
         "/convert=D:\\Atari\\ProgramImages\\Games\\Demo.jpg",
         a + "/snapshot.png", a + "/ProgramImages/Games/Demo.jpg"},
        {"C:\\program files\\Irfanview\\i_view32.exe D:\\Atari\\snapshot.png "
         "/convert=D:\\Atari\\ProgramImages\\arcade games\\Mr. Do.jpg",
         a + "/snapshot.png", a + "/ProgramImages/Arcade Games/Mr. Do.jpg"},
        {"C:\\program files\\Irfanview\\i_view32.exe D:\\My Atari\\snapshot.png "
         "/convert=D:\\My Atari\\ProgramImages\\Games\\Boulder Dash - Kit.jpg",
         m.driveD() + "/My Atari/snapshot.png",
         m.driveD() + "/My Atari/ProgramImages/Games/Boulder Dash - Kit.jpg"},
        {PictureCapture::converterCommandLine("D:\\Atari\\", "snapshot.png", "Arcade Games", "Mr. Do"),
         a + "/snapshot.png", a + "/ProgramImages/Arcade Games/Mr. Do.jpg"},
        {"i_view32.exe D:\\Atari\\snapshot.png", "", ""},
        {"i_view32.exe /convert=D:\\Atari\\x.jpg", "", ""},
    };
    for (const auto& c : cases) {
        // D:\Atari is passed as the current folder for the line.
        const QStringList argv = ShellCommand::hostCommand(c.line, "D:\\Atari");
        ASSERT_EQ(argv.value(0), "/opt/convert") << c.line.toStdString();
        // mid(1) drops the program path, so parse sees only the split pieces. For the second case
        // these are the picture, then "/convert=D:\Atari\ProgramImages\arcade", "games\Mr." and
        // "Do.jpg".
        const ConvertArguments::Paths paths = ConvertArguments::parse(argv.mid(1));
        EXPECT_EQ(paths.source, c.source) << c.line.toStdString();
        EXPECT_EQ(paths.target, c.target) << c.line.toStdString();
    }
}

// m is declared before images and log, so both can be built from it. images is the Arcade Games
// folder, made in the constructor so that a successful write has a place to go.
class Converter : public ::testing::Test {
protected:
    TempMachine m;
    QString images = m.atariFolder() + "/ProgramImages/Arcade Games";
    QString log = m.configDir() + "/orvalle-cmd.log";

    Converter() { QDir().mkpath(images); }
};

// "Take Picture"'s own command line, unquoted as the platform writes it,
// started by Shell with no converter named in orvalle.ini: ours is found on
// the PATH and writes the JPEG.
TEST_F(Converter, TurnsTheScreenshotIntoTheEntrysJpegThroughShell) {
    // A known size and one solid colour let the lossy JPEG be checked: its size exactly, its
    // colour within 8 per channel.
    QImage screen(320, 192, QImage::Format_RGB32);
    screen.fill(QColor(200, 40, 40));
    ASSERT_TRUE(screen.save(m.atariFolder() + "/snapshot.png"));
    m.enterAtariFolder();
    {
        // The ScopedPath lives only around the Shell call. No converter is named in the ini, so
        // the PATH is where it has to be found.
        ScopedPath ours(QFileInfo(ORVALLE_CONVERT_EXE).absolutePath());
        Shell(
            "C:\\program files\\Irfanview\\i_view32.exe D:\\Atari\\snapshot.png "
            "/convert=D:\\Atari\\ProgramImages\\Arcade Games\\Mr. Do.jpg",
            WindowStyle::MinimizedFocus);
    }

    const QString jpeg = images + "/Mr. Do.jpg";
    // The converter runs as its own process, so the test polls for up to 20000 ms for the JPEG to
    // appear.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(jpeg); }, 20000));
    const QImage picture(jpeg, "JPEG");
    EXPECT_EQ(picture.size(), QSize(320, 192));
    // Pixel (160, 96) is the centre of the 320 by 192 picture.
    const QColor middle = picture.pixelColor(160, 96);
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);
    // Hidden files are listed too, so a temporary file left beside the JPEG would fail the test.
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden), QStringList{"Mr. Do.jpg"});
}

// No picture, no file: an older picture stays as it was, the log says why
// in one line, and so does a message box: which picture, which file, why,
// and that nothing was written.
TEST_F(Converter, AFailureWritesNothingLogsOneLineAndIsShown) {
    const QString a = m.atariFolder();
    // snapshot.png exists but holds text, so it cannot be decoded. Old.jpg is text too, and its
    // bytes are compared at the end to show it was never replaced.
    TempMachine::writeFile(a + "/snapshot.png", "not a picture at all");
    TempMachine::writeFile(images + "/Old.jpg", "the older picture");
    // Noise, so that its JPEG is larger than the log line and the message
    // that still fit below the size limit of the full drive.
    QImage screen(320, 192, QImage::Format_RGB32);
    // The fixed seed 19 gives the same noise on every run. Or-ing in 0xff000000 keeps every pixel
    // opaque.
    QRandomGenerator noise(19);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) screen.setPixel(x, y, noise.generate() | 0xff000000u);
    ASSERT_TRUE(screen.save(a + "/screen.png"));
    // One FIFO serves as a source and one as a target.
    ASSERT_EQ(::mkfifo(QFile::encodeName(a + "/fifo.png").constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(images + "/Fifo.jpg").constData(), 0644), 0);
    // nothing ends a message when no file was at the target. kept ends it when one was, as with
    // Old.jpg and Fifo.jpg.
    const QString nothing = "\n\nNothing was written.";
    const QString kept = "\n\nNothing was written; the older picture of that name is kept as it was.";
    const struct {
        QString source, jpeg;
        QString logged;  // the start of the log line
        QString shown;   // the message; "*" stands for the reason the library gives
        // Only the last case sets a limit, 4096 bytes, so writing its noisy JPEG fails with "File
        // too large".
        rlim_t sizeLimit = RLIM_INFINITY;
    } cases[] = {
        {a + "/missing.png", images + "/New.jpg", a + "/missing.png: no such picture; nothing written",
         "The picture " + images + "/New.jpg could not be made: the screenshot " + a +
             "/missing.png is not there." + nothing},
        {a + "/snapshot.png", images + "/Old.jpg", a + "/snapshot.png: not a picture",
         "The picture " + images + "/Old.jpg could not be made: the screenshot " + a +
             "/snapshot.png cannot be read as a picture (*)." + kept},
        // Never opened: the open of a FIFO would wait for a writer.
        {a + "/fifo.png", images + "/Old.jpg",
         a + "/fifo.png: cannot be read (it is not a plain file (a FIFO, a socket or a device)",
         "The picture " + images + "/Old.jpg could not be made: the screenshot " + a +
             "/fifo.png cannot be read (it is not a plain file (a FIFO, a socket or a device), which is "
             "never "
             "opened)." +
             kept},
        {a + "/screen.png", a + "/ProgramImages/Games/Jumping Jack.jpg",
         a + "/ProgramImages/Games/Jumping Jack.jpg: cannot be written (No such file or directory)",
         "The picture " + a + "/ProgramImages/Games/Jumping Jack.jpg could not be made: its folder " + a +
             "/ProgramImages/Games is not there." + nothing +
             " Make that folder, then take the picture again."},
        {a + "/screen.png", a + "/Pictures/Games/Jumping Jack.jpg",
         a + "/Pictures/Games/Jumping Jack.jpg: cannot be written (No such file or directory)",
         "The picture " + a + "/Pictures/Games/Jumping Jack.jpg could not be made: its folder " + a +
             "/Pictures/Games is not there." + nothing + " Make the folder " + a +
             "/Pictures, then take the picture again."},
        {a + "/screen.png", a + "/snapshot.png/Jumping Jack.jpg",
         a + "/snapshot.png/Jumping Jack.jpg: cannot be written (Not a directory)",
         "The picture " + a + "/snapshot.png/Jumping Jack.jpg could not be made: " + a +
             "/snapshot.png is a file, not a folder." + nothing},
        // Nor is one replaced.
        {a + "/screen.png", images + "/Fifo.jpg",
         images + "/Fifo.jpg: cannot be written (it is not a plain file (a FIFO, a socket or a device)",
         "The picture " + images +
             "/Fifo.jpg could not be made: it cannot be written (it is not a plain file (a FIFO, a socket or "
             "a device), which is never opened)." +
             kept},
        {a + "/screen.png", images + "/Old.jpg", images + "/Old.jpg: cannot be written (File too large)",
         "The picture " + images + "/Old.jpg could not be made: the drive is full (File too large)." + kept +
             " Make room on that drive, then take the picture again.",
         4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jpeg.toStdString());
        // Both files are removed before each case, so the single line and the single message
        // checked afterwards belong to that case.
        QFile::remove(log);
        QFile::remove(m.cmdMessages());
        {
            // The limit is held only for the converter's run and is lifted before the log and
            // messages are read.
            const FileSizeLimit limit(c.sizeLimit);
            // The picture is passed plainly and the target after /convert=, in the order of the
            // capture's line.
            EXPECT_EQ(ProgramRun::exitCodeOf(ORVALLE_CONVERT_EXE, {c.source, "/convert=" + c.jpeg}), 1);
        }
        const QStringList lines = ProgramRun::cmdLog(m.configDir());
        ASSERT_EQ(lines.size(), 1);
        // Only the start is compared, so the log line may carry more text after it.
        EXPECT_TRUE(lines.first().startsWith("orvalle-convert: " + c.logged)) << lines.first().toStdString();
        const QString shown = QString::fromUtf8(TempMachine::readFile(m.cmdMessages()));
        // The message file holds the title line, then the message, then a blank line.
        const QString expected = "Orvalle\n" + c.shown + "\n\n";
        // For a case with "*", the text before the star must start the message and the text after
        // it must end it, so the library's reason in between may be anything.
        const qsizetype star = expected.indexOf('*');
        if (star < 0) {
            EXPECT_EQ(shown, expected);
        } else {
            EXPECT_TRUE(shown.startsWith(expected.left(star))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(expected.mid(star + 1))) << shown.toStdString();
        }
    }
    // QDir::Files leaves out the FIFO, so Old.jpg must be the only plain file left: no New.jpg and
    // no temporary file. Fifo.jpg is checked separately below as still a FIFO.
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden), QStringList{"Old.jpg"});
    EXPECT_EQ(TempMachine::readFile(images + "/Old.jpg"), "the older picture");
    EXPECT_EQ(typeAt(images + "/Fifo.jpg"), mode_t(S_IFIFO));
    // Neither missing folder may have been created to let a write succeed.
    EXPECT_FALSE(QFileInfo::exists(a + "/ProgramImages/Games"));
    EXPECT_FALSE(QFileInfo::exists(a + "/Pictures"));
}

}  // namespace
