#include "DemoFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Filler that is clearly not a program: a repeating pattern seeded by the name.
QByteArray filler(qsizetype size, const QString& seed) {
    QByteArray bytes(size, '\0');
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

// A single-density disk image: 720 sectors of 128 bytes behind the 16-byte header.
QByteArray atr(const QString& seed) {
    const int data = 720 * 128;
    QByteArray b(16, '\0');
    b[0] = char(0x96);
    b[1] = char(0x02);
    putLe16(b, 2, quint16((data / 16) & 0xffff));
    putLe16(b, 4, 128);
    b[6] = char((data / 16) >> 16);
    return b + filler(data, seed);
}

// An executable: $FFFF, one segment loaded at $2000, and a run address.
QByteArray xex(const QString& seed) {
    QByteArray b;
    b.append(char(0xff)).append(char(0xff));
    const QByteArray body = filler(512, seed);
    b.append(char(0x00)).append(char(0x20));
    const quint16 end = quint16(0x2000 + body.size() - 1);
    b.append(char(end & 0xff)).append(char(end >> 8));
    b += body;
    b.append(char(0xe0)).append(char(0x02)).append(char(0xe1)).append(char(0x02));
    b.append(char(0x00)).append(char(0x20));
    return b;
}

QByteArray cas(const QString& seed) {
    QByteArray b("FUJI");
    b.append(char(0)).append(char(0)).append(char(0)).append(char(0));
    const QByteArray data = filler(132, seed);
    b += "data";
    b.append(char(data.size())).append(char(0)).append(char(0xfa)).append(char(0x00));
    return b + data;
}

QByteArray a78(const QString& seed) {
    QByteArray header(128, '\0');
    header[0] = 1;
    header.replace(1, 9, "ATARI7800");
    header.replace(60, 16, "ACTUAL CART DATA");
    return header + filler(16384, seed);
}

QByteArray lnx(const QString& seed) {
    QByteArray header(64, '\0');
    header.replace(0, 4, "LYNX");
    putLe16(header, 4, 256);
    return header + filler(65536, seed);
}

QByteArray msa(const QString& seed) {
    QByteArray b;
    b.append(char(0x0e)).append(char(0x0f));  // magic
    b.append(char(0)).append(char(9));        // sectors per track
    b.append(char(0)).append(char(0));        // one side
    b.append(char(0)).append(char(0));        // first track
    b.append(char(0)).append(char(0));        // last track
    b.append(char(0x12)).append(char(0x00));  // track length 4608
    return b + filler(9 * 512, seed);
}

QByteArray listing(const QString& title) {
    return QStringLiteral("10 REM %1\r\n20 PRINT \"HELLO FROM ORVALLE\"\r\n30 GOTO 20\r\n").arg(title).toLatin1();
}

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
    for (int x = 0; x < 336; x += 24)
        p.fillRect(x, 212, 16, 16, QColor(255, 255, 255, 90));
    p.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "JPG");
}

}  // namespace

void writeDemoFiles(const QString& a) {
    write(a + "/Games/Cavern Dash (2024)(Demo).atr", atr("Cavern Dash"));
    write(a + "/Games/Brick Storm (Side A).atr", atr("Brick Storm A"));
    write(a + "/Games/Brick Storm (Side B).atr", atr("Brick Storm B"));
    write(a + "/Games/Pixel Pilot.xex", xex("Pixel Pilot"));
    write(a + "/Games/Orbit, Rings and Moons.XEX", xex("Orbit"));
    write(a + "/Games/readme.zip", filler(100, "zip"));
    write(a + "/Demos/Rainbow Scroller.xex", xex("Rainbow"));
    write(a + "/Demos/Plasma Tunnel.atr", atr("Plasma"));
    write(a + "/Utilities/Sector Copier.atr", atr("Sector Copier"));
    write(a + "/Music/Chip Tunes Vol 1.xex", xex("Chip Tunes"));
    write(a + "/Basic/Hello Atari.lst", listing("HELLO ATARI"));
    write(a + "/Basic/Prime Sieve.bas", listing("PRIME SIEVE"));
    write(a + "/Cartridges/Maze Cart.rom", filler(8192, "Maze Cart"));
    write(a + "/Cassettes/Tape Loader.cas", cas("Tape Loader"));
    write(a + "/Adventures/Lost Lighthouse (Disk 1).atr", atr("Lighthouse 1"));
    write(a + "/Adventures/Lost Lighthouse (Disk 2).atr", atr("Lighthouse 2"));
    write(a + "/ST/Desk Tools.st", filler(368640, "Desk Tools"));
    write(a + "/ST/Paint Demo.msa", msa("Paint Demo"));
    write(a + "/2600/Block Hop.a26", filler(4096, "Block Hop"));
    write(a + "/5200/Star Grid.a52", filler(16384, "Star Grid"));
    write(a + "/7800/Sky Lanes.a78", a78("Sky Lanes"));
    write(a + "/Jaguar/Cube Spin.jag", filler(131072, "Cube Spin"));
    write(a + "/Lynx/Pocket Maze.lnx", lnx("Pocket Maze"));
    write(a + "/Resident/Monitor Cart.rom", filler(8192, "Monitor"));
    write(a + "/Resident/Editor Cart.rom", filler(8192, "Editor"));
    write(a + "/__staging/Not Catalogued.atr", atr("staging"));

    picture(a + "/ProgramImages/Games/Cavern Dash (2024)(Demo).jpg", "Cavern Dash", QColor(30, 60, 140));
    picture(a + "/ProgramImages/Games/Pixel Pilot.jpg", "Pixel Pilot", QColor(140, 50, 30));
    picture(a + "/ProgramImages/Demos/Rainbow Scroller.jpg", "Rainbow Scroller", QColor(40, 120, 60));
}
