#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/RuntimeError.h"
#include "platform/files/HeldFolder.h"

// What the folder walks share: each folder is held by its descriptor from
// the moment it is entered, listed through it, and what is read, deleted or
// unpacked in it is found relative to it. Another process that swaps a
// folder for a link meanwhile leads none of it elsewhere. Only what a batch
// line carries goes by path: LeadsTo checks such a path against the folder
// held just before the line is handed over.
namespace AtariModules {

// The folder a Windows folder text names, links on the way followed (the
// folder the user chose, wherever it lies). RuntimeError 76 when it is
// missing or not a folder, 75 (or 70) when it cannot be opened.
HeldFolder OpenWalkedFolder(const QString& sFolder);

// Runs step, the opening or listing of the folder sPath: a RuntimeError it
// raises goes on naming the folder.
template <class Step>
auto NamingFolder(const QString& sPath, Step step) {
    try {
        return step();
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), QStringLiteral("%1: %2").arg(e.description(), sPath), e.source());
    }
}

// The subfolder name of folder, never entered through a link. Not open when
// a link or a file stands at its name now: *why then says so, for the
// folder to be named. One that cannot be opened otherwise raises
// RuntimeError as its listing would (76 when it has gone, 75, 70).
HeldFolder EnterSubfolder(const HeldFolder& folder, const QString& name, QString* why);

// Whether the Windows folder sFolder, as the command interpreter will find
// it, is the held folder now.
bool LeadsTo(const QString& sFolder, const HeldFolder& folder);

// Why a walk named a folder whose path no longer leads to the folder held.
QString NoLongerLeadsThere(const QString& sFolder);

// Why a host name was passed over: the character a Windows name cannot hold.
QString UnholdableName(const QString& name);

// A file as it stands in a held folder, links followed: the same device and
// inode later mean the very same file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityAt(const HeldFolder& folder, const QString& name);

}  // namespace AtariModules
