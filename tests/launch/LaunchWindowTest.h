#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "browser/frmMain.h"
#include "common/ScriptedUi.h"
#include "launch/LaunchTestMachine.h"
#include "platform/ShellTestFakes.h"
#include "platform/ui/Ui.h"

// The main window over a small catalogue (tab 'Games': Archon, Jumpman,
// Zaxxon in that order), with a scripted user interface and a recording
// stand-in for the command interpreter.
struct LaunchWindowTest : ::testing::Test {
    LaunchTestMachine machine;
    Ui::ScriptedBackend ui;
    QString interpreter = ShellFakes::writeRecorder(machine.root() + "/bin/orvalle-cmd");
    qint32 archon = LaunchTestMachine::addPlacedEntry("Archon", "D:\\Atari\\Games\\ARCHON.ATR");
    qint32 jumpman = LaunchTestMachine::addPlacedEntry("Jumpman", "D:\\Atari\\Games\\JUMPMAN.ATR");
    qint32 zaxxon =
        LaunchTestMachine::addPlacedEntry("Zaxxon", "D:\\Atari\\Games\\ZAXXON.XEX", {{"MachineType", 2}});
    frmMain w;

    LaunchWindowTest() {
        qputenv("ORVALLE_CMD", interpreter.toUtf8());
        w.Form_Load();
        w.show();
    }
    ~LaunchWindowTest() override { qunsetenv("ORVALLE_CMD"); }

    bool interpreterStarted(int ms = 300) { return ShellFakes::waitForRecord(interpreter, ms).has_value(); }

    // A mouse press and release on a line of the list, as the user clicks.
    void clickLine(int line) {
        QWidget* view = w.prgList->viewport();
        const QPoint at = w.prgList->visualRect(w.prgList->model()->index(line, 0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
};
