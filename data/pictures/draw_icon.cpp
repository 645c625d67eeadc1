// Draws the program's icon, our own drawing: a floppy disk with a rainbow
// label on a blue tile, at the sizes a desktop asks for. Run once after
// changing the drawing; the pictures it writes are kept in this folder:
//   c++ -std=c++20 -fPIC -Isrc data/pictures/draw_icon.cpp $(pkg-config --cflags --libs Qt6Gui) -o
//   /tmp/draw_icon QT_QPA_PLATFORM=offscreen /tmp/draw_icon data/pictures
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/CommandLineOptions.h"

namespace {

const char* const kUsage =
    "usage: draw_icon FOLDER\n"
    "\n"
    "Writes the program's icon as orvalle-N.png (N = 16, 32, 48, 64, 128, 256)\n"
    "into FOLDER.\n";

// Drawn on a 256 x 256 grid, scaled to the size asked for.
QImage icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(40, 70, 150));
    tile.setColorAt(1, QColor(18, 30, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // The disk's jacket, with its corner cut off.
    QPainterPath jacket;
    jacket.moveTo(44, 40);
    jacket.lineTo(196, 40);
    jacket.lineTo(216, 60);
    jacket.lineTo(216, 216);
    jacket.lineTo(44, 216);
    jacket.closeSubpath();
    p.setBrush(QColor(28, 28, 32));
    p.drawPath(jacket);

    // The rainbow label.
    const QColor stripes[] = {QColor(230, 60, 50), QColor(245, 150, 40), QColor(250, 215, 60),
                              QColor(70, 190, 90), QColor(60, 150, 230)};
    for (int i = 0; i < 5; ++i) {
        p.setBrush(stripes[i]);
        p.drawRect(QRectF(60, 56 + i * 12, 120, 12));
    }

    // Hub ring and hole, index hole, the head window.
    p.setBrush(QColor(200, 200, 205));
    p.drawEllipse(QPointF(130, 138), 28, 28);
    p.setBrush(QColor(28, 28, 32));
    p.drawEllipse(QPointF(130, 138), 18, 18);
    p.setBrush(QColor(200, 200, 205));
    p.drawEllipse(QPointF(88, 138), 6, 6);
    p.drawRoundedRect(QRectF(121, 178, 18, 32), 9, 9);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc != 2) return CommandLineOptions::refuse(kUsage);
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    int failures = 0;
    for (int size : {16, 32, 48, 64, 128, 256})
        failures += !icon(size).save(QStringLiteral("%1/orvalle-%2.png").arg(folder).arg(size));
    return failures;
}
