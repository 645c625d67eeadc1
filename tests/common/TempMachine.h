#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away machine for one test: a settings folder with its own drive map
// (C: and D: inside a temporary tree), so nothing touches the real home.
//
//   root/config/orvalle.ini      [Drives] C:=root/drive_c  D:=root/drive_d
//   root/drive_c/                batch files land here
//   root/drive_d/Atari/          the Atari folder, D:\Atari
//
// Messages that orvalle-cmd would show in a message box go to
// root/cmd-messages.txt instead (ORVALLE_CMD_MESSAGES), so that no test puts
// up a window that nobody answers.
//
// The previous ORVALLE_CONFIG_DIR, ORVALLE_CMD_MESSAGES and working
// directory come back when the machine goes out of scope.
class TempMachine {
public:
    TempMachine();
    ~TempMachine();
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    QString root() const;
    QString configDir() const;
    QString driveC() const;
    QString driveD() const;
    QString atariFolder() const;  // host path of D:\Atari
    QString cmdMessages() const;  // what orvalle-cmd would have shown

    // Extra lines for orvalle.ini (sections [Programs], [Associations] ...).
    void appendIni(const QString& text);

    // A copy of the delivered catalogue as D:\Atari\Atari.mdb; returns its host path.
    QString installCatalogue();

    // Makes D:\Atari the working directory (where the program looks for Atari.mdb).
    void enterAtariFolder();

    // Writes a file (folders created) under a host path; returns the path.
    static QString writeFile(const QString& hostPath, const QByteArray& bytes);
    // A file's bytes; empty when it cannot be read.
    static QByteArray readFile(const QString& hostPath);

private:
    QTemporaryDir dir_;
    QByteArray oldConfigDir_;
    bool hadConfigDir_;
    QByteArray oldCmdMessages_;
    bool hadCmdMessages_;
    QString oldCwd_;
};
