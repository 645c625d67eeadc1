/*
 * Writes the demo's tree of sample files under the given folder: Atari 8-bit, 5200 and 2600
 * programs built by AtariPrograms, filler for the other machines (some with a header), BASIC
 * listings, zip and ARC archives and cover pictures. Small helpers each write one kind of file,
 * creating the parent folders first. writeDemoFiles calls them with fixed paths and names.
 */
#include "DemoFiles.h"

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <utility>

#include "AtariPrograms.h"
#include "cmd/arcx/ArcFormat.h"

namespace {

using AtariPrograms::Message;

// Creates the parent folders; a file that cannot be opened is skipped without any report.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A zip archive of the given files, for the unpacking tool to find.
void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& files) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Each entry is a regular file with mode 0644 and its size set before its header; nothing is
    // written if the archive cannot be opened, and the writer is freed either way.
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    if (archive_write_open_filename(zip, QFile::encodeName(path).constData()) == ARCHIVE_OK) {
        for (const auto& [name, bytes] : files) {
            archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, name.toUtf8().constData());
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, bytes.size());
            archive_write_header(zip, entry);
            archive_write_data(zip, bytes.constData(), size_t(bytes.size()));
            archive_entry_free(entry);
        }
        archive_write_close(zip);
    }
    archive_write_free(zip);
}

// Filler that is clearly not a program: a repeating pattern seeded by the name.
QByteArray filler(qsizetype size, const QString& seed) {
    QByteArray bytes(size, '\0');
    // A xorshift generator; or-ing in 1 keeps the state from being zero, which would give only
    // zero bytes. The same seed text gives the same bytes.
    quint32 x = qHash(seed) | 1u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xff);
    }
    return bytes;
}

void putLe16(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}

QByteArray a78(const QString& seed) {
    // A 128-byte header with its signature texts, then 16 KB of filler.
    QByteArray header(128, '\0');
    header[0] = 1;
    header.replace(1, 9, "ATARI7800");
    header.replace(60, 16, "ACTUAL CART DATA");
    return header + filler(16384, seed);
}

QByteArray lnx(const QString& seed) {
    // A 64-byte header starting with LYNX, then 64 KB of filler.
    QByteArray header(64, '\0');
    header.replace(0, 4, "LYNX");
    putLe16(header, 4, 256);
    return header + filler(65536, seed);
}

QByteArray msa(const QString& seed) {
    // Header words are big-endian, high byte first; the filler is exactly one track, 9 × 512 =
    // 4608 bytes.
    QByteArray b;
    b.append(char(0x0e)).append(char(0x0f));  // magic
    b.append(char(0)).append(char(9));        // sectors per track
    b.append(char(0)).append(char(0));        // one side
    b.append(char(0)).append(char(0));        // first track
    b.append(char(0)).append(char(0));        // last track
    b.append(char(0x12)).append(char(0x00));  // track length 4608
    return b + filler(9 * 512, seed);
}

// The screen of one of the demo's programs: its name, what it is, and that
// it is the demo's own.
Message screen(const QString& name, const QString& what) {
    // Seven lines, blank ones as empty strings, within the eight a screen shows.
    return {name,
            {QString(), what, QString(), QStringLiteral("A program of the Orvalle demo:"),
             QStringLiteral("our own bytes, not real software."), QString(),
             QStringLiteral("Started from the catalogue.")}};
}

Message disk(const QString& name) { return screen(name, QStringLiteral("This disk booted on its own.")); }
Message program(const QString& name) { return screen(name, QStringLiteral("This program loaded and ran.")); }
Message cart(const QString& name) { return screen(name, QStringLiteral("This cartridge started.")); }

// A 336 by 240 JPEG of the title, centred in bold white over the colour, with fourteen translucent
// squares along the bottom at x from 0 to 312.
void picture(const QString& path, const QString& title, QColor colour) {
    QImage image(336, 240, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPointSize(18);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, title);
    for (int x = 0; x < 336; x += 24) p.fillRect(x, 212, 16, 16, QColor(255, 255, 255, 90));
    p.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "JPG");
}

}  // namespace

void writeDemoFiles(const QString& a) {
    using namespace AtariPrograms;
    // Built once, so that the copies under __NEW and __NEW2 are byte for byte the same as those
    // under Games.
    const QByteArray pixelPilot = executable(program(QStringLiteral("Pixel Pilot")));
    const QByteArray brickStormA = bootDisk(disk(QStringLiteral("Brick Storm, side A")));

    // The names include parentheses, commas and, for Orbit, an upper-case .XEX extension.
    write(a + "/Games/Cavern Dash (2024)(Demo).atr", bootDisk(disk("Cavern Dash")));
    write(a + "/Games/Brick Storm (Side A).atr", brickStormA);
    write(a + "/Games/Brick Storm (Side B).atr", bootDisk(disk("Brick Storm, side B")));
    write(a + "/Games/Pixel Pilot.xex", pixelPilot);
    write(a + "/Games/Orbit, Rings and Moons.XEX", executable(program("Orbit, Rings and Moons")));
    writeZip(a + "/Games/readme.zip",
             {{"README.TXT", "The Orvalle demo's games: our own small programs.\r\n"}});
    write(a + "/Demos/Rainbow Scroller.xex", executable(program("Rainbow Scroller")));
    write(a + "/Demos/Plasma Tunnel.atr", bootDisk(disk("Plasma Tunnel")));
    write(a + "/Utilities/Sector Copier.atr", bootDisk(disk("Sector Copier")));
    write(a + "/Music/Chip Tunes Vol 1.xex", executable(program("Chip Tunes Vol 1")));
    // Both listings are ATASCII text with $9B line ends, whatever the extension.
    write(a + "/Basic/Hello Atari.lst",
          basicListing({"10 REM HELLO ATARI", "20 PRINT \"HELLO FROM ORVALLE\"", "30 GOTO 20"}));
    write(a + "/Basic/Prime Sieve.bas",
          basicListing({"10 REM PRIME SIEVE", "20 FOR N=2 TO 50", "30 FOR D=2 TO N-1",
                        "40 IF N-INT(N/D)*D=0 THEN 70", "50 NEXT D", "60 PRINT N", "70 NEXT N"}));
    write(a + "/Cartridges/Maze Cart.rom", cartridge(cart("Maze Cart")));
    // The tape's screen uses its own wording rather than that of disk, program or cart.
    write(a + "/Cassettes/Tape Loader.cas", bootTape(screen("Tape Loader", "This tape booted on its own.")));
    write(a + "/Adventures/Lost Lighthouse (Disk 1).atr", bootDisk(disk("Lost Lighthouse, disk 1")));
    write(a + "/Adventures/Lost Lighthouse (Disk 2).atr", bootDisk(disk("Lost Lighthouse, disk 2")));
    // From here the ST, 7800, Jaguar and Lynx files hold only filler, with at most a header.
    write(a + "/ST/Desk Tools.st", filler(368640, "Desk Tools"));
    write(a + "/ST/Paint Demo.msa", msa("Paint Demo"));
    write(a + "/2600/Rainbow Bands.a26", colours2600());
    // The 5200 screen shows capitals only.
    write(a + "/5200/Star Grid.a52", cartridge5200(cart("Star Grid")));
    write(a + "/7800/Sky Lanes.a78", a78("Sky Lanes"));
    write(a + "/Jaguar/Cube Spin.jag", filler(131072, "Cube Spin"));
    write(a + "/Lynx/Pocket Maze.lnx", lnx("Pocket Maze"));
    write(a + "/Resident/Monitor Cart.rom", cartridge(cart("Monitor Cart")));
    write(a + "/Resident/Editor Cart.rom", cartridge(cart("Editor Cart")));

    // The folders that the maintenance window's pages name, with files to
    // find: one new (its name holds parentheses), one the catalogue holds
    // already, and a zip and an ARC archive to unpack.
    write(a + "/__NEW/Star Hopper (1984)(Demo).xex", executable(program("Star Hopper")));
    write(a + "/__NEW/Pixel Pilot.xex", pixelPilot);
    // The zip holds a disk and a text file, as the ARC archive below holds a program and a text
    // file.
    writeZip(a + "/__NEW/More Games.zip", {{"Moon Base.atr", bootDisk(disk("Moon Base"))},
                                           {"Moon Base.txt", "A new disk from the zip archive.\r\n"}});
    write(a + "/__NEW/Rocket Run.arc",
          ArcFormat::stored({{"ROCKET.XEX", executable(program("Rocket Run"))},
                             {"ROCKET.TXT", "A new program from the ARC archive.\r\n"}}));
    write(a + "/__NEW2/Brick Storm (Side A).atr", brickStormA);
    write(a + "/__NEW2/Bonus Level.xex", executable(program("Bonus Level")));
    // An empty folder, made here because nothing is written into it.
    QDir().mkpath(a + "/_Unique");

    // Take Picture makes a category's folder, but not ProgramImages itself.
    QDir().mkpath(a + "/ProgramImages");
    // Each picture has the path of a program under Games or Demos, with .jpg for its extension, in
    // a folder of the same name under ProgramImages.
    picture(a + "/ProgramImages/Games/Cavern Dash (2024)(Demo).jpg", "Cavern Dash", QColor(30, 60, 140));
    picture(a + "/ProgramImages/Games/Pixel Pilot.jpg", "Pixel Pilot", QColor(140, 50, 30));
    picture(a + "/ProgramImages/Demos/Rainbow Scroller.jpg", "Rainbow Scroller", QColor(40, 120, 60));
}
