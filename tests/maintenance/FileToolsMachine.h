#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>

#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "platform/ui/Ui.h"
#include "store/SharedState.h"

// A machine for the file tools: their batch files run through the real
// interpreter, the Atari folder D:\Atari is the working directory and
// AtariFolder, and D:\Atari\__NEW is there.
class FileToolsMachine : public ::testing::Test {
protected:
    TempMachine machine;
    Ui::ScriptedBackend ui;
    QString fresh = machine.atariFolder() + "/__NEW";

    FileToolsMachine() {
        qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
        machine.enterAtariFolder();
        AtariFolder = "D:\\Atari\\";
        QDir().mkpath(fresh);
    }
    ~FileToolsMachine() override {
        qputenv("ORVALLE_CMD", oldCmd_);
        AtariFolder = oldAtariFolder_;
    }

private:
    QByteArray oldCmd_ = qgetenv("ORVALLE_CMD");
    QString oldAtariFolder_ = AtariFolder;
};
