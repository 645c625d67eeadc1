#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The demo's own small programs, in the file formats a real emulator starts:
// each Atari 8-bit (and 5200) one shows a text screen, a title in large
// letters over up to eight lines of forty characters; the 2600 one draws a
// screen of moving colour bands. Nothing of them is real software.
namespace AtariPrograms {

struct Message {
    QString title;      // at most 20 characters
    QStringList lines;  // at most 8 of 40 characters; centred
};

// A single-density disk image (720 sectors of 128 bytes) whose boot
// sectors show the message.
QByteArray bootDisk(const Message& message);

// A binary load file (.xex) loaded at $2000 that shows the message.
QByteArray executable(const Message& message);

// An 8 KB cartridge image (.rom) at $A000 that shows the message.
QByteArray cartridge(const Message& message);

// A cassette image (.cas) that boots and shows the message.
QByteArray bootTape(const Message& message);

// A 32 KB 5200 cartridge image (.a52) that shows the message (in capitals).
QByteArray cartridge5200(const Message& message);

// A 4 KB 2600 cartridge image (.a26): colour bands moving down the screen.
QByteArray colours2600();

// A BASIC listing as Atari BASIC's LIST writes it (ATASCII, EOL $9B).
QByteArray basicListing(const QStringList& lines);

}  // namespace AtariPrograms
