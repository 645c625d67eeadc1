#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "cmd/convert/ConvertArguments.h"
#include "common/ProgramRun.h"
#include "common/ScopedPath.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "keys/PictureCapture.h"
#include "platform/Shell.h"
#include "platform/ShellTestFakes.h"

namespace {

// The converter's line as the capture writes it (quoted) and as the
// platform's own line reads (unquoted), through Shell's splitting: the
// pieces come back together as the picture and the file to write.
TEST(ConvertArguments, PiecesSplitAtBlanksComeBackTogether) {
    TempMachine m;
    const QString a = m.atariFolder();
    QDir().mkpath(a + "/ProgramImages/Arcade Games");
    QDir().mkpath(m.driveD() + "/My Atari/ProgramImages/Games");
    TempMachine::writeFile(a + "/snapshot.png", "");
    m.appendIni("[Programs]\ni_view32.exe=/opt/convert\n");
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
        const QStringList argv = ShellCommand::hostCommand(c.line, "D:\\Atari");
        ASSERT_EQ(argv.value(0), "/opt/convert") << c.line.toStdString();
        const ConvertArguments::Paths paths = ConvertArguments::parse(argv.mid(1));
        EXPECT_EQ(paths.source, c.source) << c.line.toStdString();
        EXPECT_EQ(paths.target, c.target) << c.line.toStdString();
    }
}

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
    QImage screen(320, 192, QImage::Format_RGB32);
    screen.fill(QColor(200, 40, 40));
    ASSERT_TRUE(screen.save(m.atariFolder() + "/snapshot.png"));
    m.enterAtariFolder();
    {
        ScopedPath ours(QFileInfo(ORVALLE_CONVERT_EXE).absolutePath());
        Shell(
            "C:\\program files\\Irfanview\\i_view32.exe D:\\Atari\\snapshot.png "
            "/convert=D:\\Atari\\ProgramImages\\Arcade Games\\Mr. Do.jpg",
            WindowStyle::MinimizedFocus);
    }

    const QString jpeg = images + "/Mr. Do.jpg";
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(jpeg); }, 20000));
    const QImage picture(jpeg, "JPEG");
    EXPECT_EQ(picture.size(), QSize(320, 192));
    const QColor middle = picture.pixelColor(160, 96);
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden), QStringList{"Mr. Do.jpg"});
}

// No picture, no file: an older picture stays as it was, and the log says
// why in one line.
TEST_F(Converter, AMissingOrBrokenScreenshotWritesNothingAndLogsOneLine) {
    const QString a = m.atariFolder();
    TempMachine::writeFile(a + "/snapshot.png", "not a picture at all");
    TempMachine::writeFile(images + "/Old.jpg", "the older picture");
    const struct {
        QStringList arguments;
        QString jpeg;
        QString logged;
    } cases[] = {
        {{a + "/missing.png", "/convert=" + images + "/New.jpg"},
         images + "/New.jpg",
         "orvalle-convert: " + a + "/missing.png: no such picture; nothing written"},
        {{a + "/snapshot.png", "/convert=" + images + "/Old.jpg"},
         images + "/Old.jpg",
         "orvalle-convert: " + a + "/snapshot.png: not a picture"},
    };
    for (const auto& c : cases) {
        QFile::remove(log);
        EXPECT_EQ(ProgramRun::exitCodeOf(ORVALLE_CONVERT_EXE, c.arguments), 1) << c.jpeg.toStdString();
        const QStringList lines = ProgramRun::cmdLog(m.configDir());
        ASSERT_EQ(lines.size(), 1) << c.jpeg.toStdString();
        EXPECT_TRUE(lines.first().startsWith(c.logged)) << lines.first().toStdString();
    }
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden), QStringList{"Old.jpg"});
    EXPECT_EQ(TempMachine::readFile(images + "/Old.jpg"), "the older picture");
}

}  // namespace
