/*
 * The constructor saves ORVALLE_CONFIG_DIR and ORVALLE_CMD_MESSAGES, with whether each was set so
 * an unset one is unset again rather than left empty, and the working directory; it then builds
 * the folders and orvalle.ini in the temporary tree, points both variables there and reloads
 * Settings. The destructor restores them, reloads Settings again and empties the tree. Every ini
 * change ends with a reload so Settings reads it at once.
 */
#include "common/TempMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/HeldFolder.h"
#include "platform/settings/Settings.h"

TempMachine::TempMachine()
    : oldConfigDir_(qgetenv("ORVALLE_CONFIG_DIR")),
      hadConfigDir_(qEnvironmentVariableIsSet("ORVALLE_CONFIG_DIR")),
      oldCmdMessages_(qgetenv("ORVALLE_CMD_MESSAGES")),
      hadCmdMessages_(qEnvironmentVariableIsSet("ORVALLE_CMD_MESSAGES")),
      oldCwd_(QDir::currentPath()) {
    // The config folder must exist before orvalle.ini is written into it.
    QDir().mkpath(configDir());
    QDir().mkpath(driveC());
    QDir().mkpath(atariFolder());
    qputenv("ORVALLE_CONFIG_DIR", configDir().toUtf8());
    qputenv("ORVALLE_CMD_MESSAGES", (root() + QStringLiteral("/cmd-messages.txt")).toUtf8());
    QFile ini(configDir() + QStringLiteral("/orvalle.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Drives]\nC:=%1\nD:=%2\n").arg(driveC(), driveD()).toUtf8());
    ini.close();
    Settings::reload();
}

TempMachine::~TempMachine() {
    // Restored first, as enterAtariFolder may have left the working directory inside the tree
    // about to be emptied.
    QDir::setCurrent(oldCwd_);
    if (hadConfigDir_)
        qputenv("ORVALLE_CONFIG_DIR", oldConfigDir_);
    else
        qunsetenv("ORVALLE_CONFIG_DIR");
    if (hadCmdMessages_)
        qputenv("ORVALLE_CMD_MESSAGES", oldCmdMessages_);
    else
        qunsetenv("ORVALLE_CMD_MESSAGES");
    Settings::reload();
    // Names that are no text in the locale (a test's hostile names) are more
    // than QTemporaryDir can remove.
    HeldFolder::open(root()).empty();
}

QString TempMachine::root() const { return dir_.path(); }
QString TempMachine::configDir() const { return root() + QStringLiteral("/config"); }
QString TempMachine::driveC() const { return root() + QStringLiteral("/drive_c"); }
QString TempMachine::driveD() const { return root() + QStringLiteral("/drive_d"); }
QString TempMachine::atariFolder() const { return driveD() + QStringLiteral("/Atari"); }
QString TempMachine::cmdMessages() const { return root() + QStringLiteral("/cmd-messages.txt"); }

void TempMachine::appendIni(const QString& text) {
    QFile ini(configDir() + QStringLiteral("/orvalle.ini"));
    ini.open(QIODevice::Append);
    // The leading newline keeps the new text off an ini line that lacked its own ending.
    ini.write(QStringLiteral("\n").toUtf8() + text.toUtf8() + "\n");
    ini.close();
    Settings::reload();
}

QString TempMachine::installCatalogue() {
    const QString target = atariFolder() + QStringLiteral("/Atari.mdb");
    // QFile::copy does not overwrite, so a catalogue from an earlier call is removed first.
    QFile::remove(target);
    QFile::copy(QStringLiteral(ORVALLE_DELIVERED_DB), target);
    // Owner read and write only, whatever the delivered file's permissions were.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

void TempMachine::enterAtariFolder() { QDir::setCurrent(atariFolder()); }

QString TempMachine::writeFile(const QString& hostPath, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile file(hostPath);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return hostPath;
}

QByteArray TempMachine::readFile(const QString& hostPath) {
    QFile file(hostPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
