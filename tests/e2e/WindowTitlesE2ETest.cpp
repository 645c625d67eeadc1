// What the window system shows as each window's title (the X11 name that a
// task bar or a title bar reads), for the real program's windows and boxes;
// the first start answered with a Linux path in the real boxes, and the box
// of an orvalle.ini that cannot be read.
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "E2EFixture.h"
#include "browser/frmMain.h"
#include "maintenance/frmUtility.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"
#include "store/Sqlite.h"

namespace {

class WindowTitlesE2E : public E2EFixture {
protected:
    void SetUp() override {
        E2EFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    }

    // The titles of the visible top-level windows, sorted.
    QStringList visibleTitles() const {
        QString out;
        xdotool({"search", "--onlyvisible", "--name", ".", "getwindowname", "%@"}, &out);
        QStringList titles = out.split('\n', Qt::SkipEmptyParts);
        titles.sort();
        return titles;
    }

    // The visible windows titled exactly title.
    QStringList windowsTitled(const QString& title) const {
        QString out;
        xdotool({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"}, &out);
        return out.split('\n', Qt::SkipEmptyParts);
    }

    // Waits for a window titled title that is not one of those seen before
    // (each box is a window of its own), and notes it as seen.
    bool waitForNewWindow(const QString& title, QStringList& seen) const {
        QString found;
        const bool appeared = waitFor([&] {
            for (const QString& id : windowsTitled(title))
                if (!seen.contains(id)) found = id;
            return !found.isEmpty();
        });
        seen.append(found);
        return appeared;
    }

    bool waitForTitles(const QStringList& expected) const {
        QStringList sorted = expected;
        sorted.sort();
        return waitFor([&] { return visibleTitles() == sorted; }, 15000);
    }

    // A left click at a point of the window whose title matches the pattern.
    // The main window is larger than the test's screen: the window is moved
    // first so that the point lies in the middle of the screen.
    bool click(const QString& titlePattern, QPoint at) const {
        const QPoint middle(400, 300);
        const QPoint origin = middle - at;
        if (!xdotool({"search", "--onlyvisible", "--name", titlePattern, "windowmove", "%@",
                      QString::number(origin.x()), QString::number(origin.y())}) ||
            !waitFor([&] { return windowOrigin(titlePattern) == origin; }))
            return false;
        return xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y()), "click", "1"});
    }

    // The centre of a control within its window, as the window lays it out.
    static QPoint centreOf(const QWidget* control) {
        return control->mapTo(control->window(), control->rect().center());
    }

    // Types text into the focused box of the window titled title.
    static void typeInto(const QString& title, const QString& text) {
        AppActivate(title);
        SendKeys("^a" + KeyStringLiteral(text) + "{ENTER}", true);
    }
};

std::string shown(const QStringList& titles) { return titles.join(" | ").toStdString(); }

}  // namespace

TEST_F(WindowTitlesE2E, EachWindowIsTitledWithItsCaptionAlone) {
    LaunchTestMachine::addEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
    // Where the buttons are, from windows laid out here as the program lays them out.
    frmMain mainLayout;
    frmUtility utilityLayout;
    mainLayout.show();
    utilityLayout.show();
    const QPoint utilityButton = centreOf(mainLayout.cmdLoadUtilForm);
    const QPoint editButton = centreOf(mainLayout.cmdEdit[2]);
    const QPoint folderButton = centreOf(utilityLayout.cmdTabSource[0]);

    startOrvalle();
    ASSERT_TRUE(waitForTitles({"Orvalle"})) << shown(visibleTitles());

    ASSERT_TRUE(click("^Orvalle$", utilityButton));
    ASSERT_TRUE(waitForTitles({"Orvalle", "Orvalle Utility Form"})) << shown(visibleTitles());

    // The common dialog over it: the folder picker of the first grid row.
    ASSERT_TRUE(click("^Orvalle Utility Form$", folderButton));
    ASSERT_TRUE(waitForTitles({"Orvalle", "Orvalle Utility Form", "Open"})) << shown(visibleTitles());
    AppActivate("Open");
    SendKeys("{ESC}", true);
    ASSERT_TRUE(waitForTitles({"Orvalle", "Orvalle Utility Form"})) << shown(visibleTitles());

    AppActivate("Orvalle Utility Form");
    SendKeys("{ESC}", true);
    ASSERT_TRUE(waitForTitles({"Orvalle"})) << shown(visibleTitles());

    ASSERT_TRUE(click("^Orvalle$", editButton));
    ASSERT_TRUE(waitForTitles({"Orvalle", "Edit Program Record"})) << shown(visibleTitles());
    AppActivate("Edit Program Record");
    SendKeys("%c", true);  // "&Close"
    EXPECT_TRUE(waitForTitles({"Orvalle"})) << shown(visibleTitles());
}

// The first start in the real boxes: a folder that no drive maps is refused
// in a message box, the question comes again, and a path under the home
// drive is stored with its drive letter.
TEST_F(WindowTitlesE2E, FirstStartTakesALinuxPathInTheRealBoxes) {
    sqlite::Connection(machine.atariFolder() + "/Atari.mdb").exec("DELETE FROM Config");
    machine.appendIni("[Drives]\nZ:=" + machine.root() + "/drive_z");
    orvalle.setWorkingDirectory(machine.atariFolder());
    orvalle.setProcessChannelMode(QProcess::ForwardedChannels);
    startOnDisplay(orvalle, ORVALLE_EXE, {}, "Orvalle");

    // "Are you running Windows XP?", then the folder question, each a box
    // titled with the program's title alone.
    QStringList seen;
    ASSERT_TRUE(waitForNewWindow("Orvalle", seen));
    EXPECT_EQ(visibleTitles(), QStringList{"Orvalle"});
    AppActivate("Orvalle");
    SendKeys("%n", true);
    ASSERT_TRUE(waitForNewWindow("Orvalle", seen)) << shown(visibleTitles());
    EXPECT_EQ(visibleTitles(), QStringList{"Orvalle"});
    typeInto("Orvalle", "/srv/games/Atari");

    // Refused with a message; OK brings the question back.
    ASSERT_TRUE(waitForNewWindow("Orvalle", seen)) << shown(visibleTitles());
    EXPECT_EQ(visibleTitles(), QStringList{"Orvalle"});
    AppActivate("Orvalle");
    SendKeys("{ENTER}", true);
    ASSERT_TRUE(waitForNewWindow("Orvalle", seen)) << shown(visibleTitles());
    typeInto("Orvalle", machine.driveD() + "/Atari");

    const auto storedFolder = [&]() -> QString {
        Catalogue db("D:\\Atari\\Atari.mdb");
        const auto config = db.config();
        return config ? config->atariDir.toString() : QString();
    };
    ASSERT_TRUE(waitFor([&] { return !storedFolder().isEmpty(); })) << shown(visibleTitles());
    EXPECT_EQ(storedFolder(), "D:\\Atari\\");
    EXPECT_EQ(Catalogue("D:\\Atari\\Atari.mdb").config()->windowsVersion.toString(), "98");
    EXPECT_TRUE(waitForTitles({"Orvalle"})) << shown(visibleTitles());
}

// An orvalle.ini that cannot be read (here a FIFO, whose open would wait for
// a writer) is a box titled "Orvalle" before any window; its OK ends the
// program with exit code 1, and no main window ever comes.
TEST_F(WindowTitlesE2E, ASettingsFileThatCannotBeReadIsABoxAndTheEnd) {
    const QString ini = machine.configDir() + "/orvalle.ini";
    QFile::remove(ini);
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0644), 0);
    startOrvalle();
    EXPECT_EQ(visibleTitles(), QStringList({"Orvalle"}));
    SendKeys("~", true);
    ASSERT_TRUE(orvalle.waitForFinished(15000));
    EXPECT_EQ(orvalle.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvalle.exitCode(), 1);
}
