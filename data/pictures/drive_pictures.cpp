// Draws the drive icons of the drive slots, our own simple drawings: a disk
// drive with a disk in it, the empty drive, and a program (no disk image).
// Run once after changing a drawing; the pictures it writes are kept in this
// folder:
//   c++ -std=c++20 -fPIC -Isrc data/pictures/drive_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o
//   /tmp/drive_pictures QT_QPA_PLATFORM=offscreen /tmp/drive_pictures data/pictures
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/CommandLineOptions.h"

namespace {

const QColor Beige(214, 200, 170), Brown(110, 80, 55), Black(30, 30, 32), Green(60, 180, 80),
    Red(200, 40, 40), Blue(60, 90, 170), Silver(200, 200, 205);

// The drive's body with its slot and busy light.
void drive(QPainter& p, QColor light) {
    p.setPen(QPen(Brown, 1));
    p.setBrush(Beige);
    p.drawRoundedRect(QRectF(1.5, 6.5, 61, 40), 3, 3);
    p.setBrush(Black);
    p.drawRect(QRectF(8, 16, 40, 4));  // the disk slot
    p.setBrush(light);
    p.drawEllipse(QRectF(52, 36, 6, 6));
}

void loaded(QPainter& p) {
    drive(p, Red);
    p.setPen(Qt::NoPen);
    p.setBrush(Black);
    p.drawRect(QRectF(14, 2, 28, 16));  // the disk standing out of the slot
    p.setBrush(Silver);
    p.drawRect(QRectF(22, 4, 12, 4));  // its label
    p.setBrush(Brown.darker(130));
    p.drawRect(QRectF(20, 24, 16, 8));  // the closed door
}

void empty(QPainter& p) {
    drive(p, Green.darker(200));
    p.setPen(QPen(Brown, 1));
    p.setBrush(Beige.darker(110));
    p.drawRect(QRectF(20, 24, 16, 8));  // the open door
}

void program(QPainter& p) {
    p.setPen(QPen(Blue.darker(150), 1.5));
    p.setBrush(Silver);
    p.drawRoundedRect(QRectF(8.5, 4.5, 47, 40), 2, 2);  // a program window
    p.setBrush(Blue);
    p.drawRect(QRectF(8.5, 4.5, 47, 8));
    p.setPen(QPen(Black, 2));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(14, 20 + 7 * i), QPointF(46 - 8 * i, 20 + 7 * i));
}

void write(const QString& folder, const QString& name, const std::function<void(QPainter&)>& draw) {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    image.save(folder + QLatin1Char('/') + name, "PNG");
}

}  // namespace

const char* const kUsage =
    "usage: drive_pictures [FOLDER]\n"
    "\n"
    "Writes the drive pictures drive_loaded.png, drive_empty.png and\n"
    "drive_program.png into FOLDER (the current folder unless given).\n";

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc > 2) return CommandLineOptions::refuse(kUsage);
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    write(folder, QStringLiteral("drive_loaded.png"), loaded);
    write(folder, QStringLiteral("drive_empty.png"), empty);
    write(folder, QStringLiteral("drive_program.png"), program);
    return 0;
}
