// Draws the window's machine pictures and the default entry picture, our own
// simple drawings. Run once after changing a drawing; the pictures it writes
// are kept in this folder:
//   c++ -std=c++20 -fPIC -Isrc data/pictures/draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o
//   /tmp/draw_pictures QT_QPA_PLATFORM=offscreen /tmp/draw_pictures data/pictures
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "platform/CommandLineOptions.h"

namespace {

// Colours shared by the drawings below; every machine drawing works in the pixels of the 160 x 100
// picture that main makes.
const QColor Beige(214, 200, 170), Brown(110, 80, 55), Black(30, 30, 32), Grey(150, 150, 155),
    Silver(200, 200, 205), Key(70, 60, 50), Red(200, 40, 40), Wood(130, 80, 40);

// Splits the area into rows x columns equal cells and draws each key one pixel inside its cell, so
// neighbouring keys are two pixels apart; for atari400, 116 / 14 gives cells of about 8.3 px and
// keys about 6.3 px wide. The no-pen and the brush it sets stay on the painter afterwards.
void keys(QPainter& p, QRectF area, int rows, int columns, QColor color) {
    const qreal w = area.width() / columns, h = area.height() / rows;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            p.drawRoundedRect(QRectF(area.x() + c * w + 1, area.y() + r * h + 1, w - 2, h - 2), 1, 1);
}

// Draws bold text centred in the area at the given pixel size; the font and pen it sets stay on
// the painter for later drawing.
void label(QPainter& p, QRectF area, const QString& text, QColor color, int size = 11) {
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(color);
    p.drawText(area, Qt::AlignCenter, text);
}

// A trapezoid for a computer's sloping body: the bottom edge spans the base, the top edge is set
// in 6 px at each side, and its left end rises by rise above base.top(). The 1.5 px outline in a
// darker shade of the body stays set, so the shapes drawn next are outlined the same way until the
// pen changes.
void wedge(QPainter& p, QRectF base, qreal rise, QColor body) {
    QPainterPath path;
    path.moveTo(base.left(), base.bottom());
    path.lineTo(base.right(), base.bottom());
    path.lineTo(base.right() - 6, base.top());
    path.lineTo(base.left() + 6, base.top() - rise);
    path.closeSubpath();
    p.setPen(QPen(body.darker(160), 1.5));
    p.setBrush(body);
    p.drawPath(path);
}

// Each machine is drawn body first, then the parts on top of it, with its name along the top.
void atari400(QPainter& p) {
    wedge(p, QRectF(10, 40, 140, 50), 8, Beige);
    p.setBrush(Brown);
    p.drawRect(QRectF(40, 30, 80, 14));  // cartridge door
    p.setBrush(Beige.darker(115));
    p.drawRect(QRectF(20, 56, 120, 28));  // flat keyboard
    keys(p, QRectF(22, 58, 116, 24), 4, 14, Beige.darker(135));
    label(p, QRectF(10, 4, 140, 20), QStringLiteral("400"), Brown);
}

void atari800(QPainter& p) {
    wedge(p, QRectF(8, 36, 144, 56), 10, Beige);
    p.setBrush(Brown);
    p.drawRect(QRectF(30, 24, 100, 16));  // the lid over two cartridge slots
    p.setBrush(Brown.darker(120));
    p.drawRect(QRectF(16, 52, 128, 34));
    keys(p, QRectF(18, 54, 124, 30), 4, 14, Beige);
    label(p, QRectF(10, 2, 140, 20), QStringLiteral("800"), Brown);
}

void atariXl(QPainter& p) {
    wedge(p, QRectF(8, 50, 144, 40), 6, Silver);
    p.setBrush(Black);
    p.drawRect(QRectF(16, 56, 110, 28));
    keys(p, QRectF(18, 58, 106, 24), 4, 13, Grey.darker(140));
    p.setBrush(Red.darker(110));
    // Four function keys 7 px apart and 5 px high, stacked at y = 58, 65, 72 and 79 to the right
    // of the keyboard.
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(130, 58 + i * 7, 16, 5));  // function keys
    label(p, QRectF(10, 10, 140, 24), QStringLiteral("XL / XE"), Black, 14);
}

void atariSt(QPainter& p) {
    wedge(p, QRectF(6, 44, 148, 48), 6, Silver);
    p.setBrush(Black);
    p.drawRect(QRectF(12, 52, 100, 32));
    keys(p, QRectF(14, 54, 96, 28), 4, 12, Grey);
    // A second, 4 x 4 block of keys to the right of the main keyboard.
    keys(p, QRectF(116, 54, 32, 28), 4, 4, Grey.darker(120));
    p.setBrush(Black);
    p.drawRect(QRectF(150, 60, 4, 14));  // floppy slot
    label(p, QRectF(10, 8, 140, 24), QStringLiteral("ST"), Black, 16);
}

void atari2600(QPainter& p) {
    p.setPen(QPen(Black, 1.5));
    p.setBrush(Black);
    p.drawRect(QRectF(14, 40, 132, 46));
    p.setBrush(Wood);
    // Drawn after the black case, the wood covers its lower 22 px, from y = 64 to 86.
    p.drawRect(QRectF(14, 64, 132, 22));  // wood front
    p.setBrush(Silver);
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(26 + i * 20, 48, 10, 10));  // switches
    p.setBrush(Grey);
    p.drawRect(QRectF(106, 44, 30, 16));  // cartridge
    label(p, QRectF(10, 8, 140, 24), QStringLiteral("2600"), Black, 16);
}

void atari5200(QPainter& p) {
    p.setPen(QPen(Black.lighter(200), 1.5));
    p.setBrush(Black);
    p.drawRoundedRect(QRectF(8, 40, 104, 48), 6, 6);
    p.setBrush(Silver);
    p.drawRect(QRectF(20, 48, 80, 6));
    p.setBrush(Black);
    p.drawRoundedRect(QRectF(118, 40, 34, 48), 4, 4);  // controller
    keys(p, QRectF(122, 58, 26, 26), 4, 3, Grey);
    p.setBrush(Grey);
    p.drawEllipse(QRectF(128, 43, 14, 14));
    label(p, QRectF(10, 8, 140, 24), QStringLiteral("5200"), Black, 16);
}

void atari7800(QPainter& p) {
    wedge(p, QRectF(12, 48, 136, 40), 10, Black);
    // The wedge left an outline pen; without this the stripe and the slot would be outlined too.
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawRect(QRectF(16, 66, 128, 4));
    p.setBrush(Grey);
    p.drawRect(QRectF(56, 42, 48, 10));
    label(p, QRectF(10, 8, 140, 24), QStringLiteral("7800"), Black, 16);
}

void atariJaguar(QPainter& p) {
    p.setPen(QPen(Black.lighter(250), 1.5));
    p.setBrush(Black);
    p.drawEllipse(QRectF(14, 40, 132, 50));
    p.setBrush(Grey.darker(130));
    p.drawRect(QRectF(56, 40, 48, 12));
    p.setBrush(Red);
    p.drawEllipse(QRectF(96, 62, 16, 16));
    label(p, QRectF(10, 8, 140, 24), QStringLiteral("Jaguar"), Black, 16);
}

void atariLynx(QPainter& p) {
    p.setPen(QPen(Black.lighter(250), 1.5));
    p.setBrush(Black);
    p.drawRoundedRect(QRectF(8, 40, 144, 50), 18, 18);
    p.setBrush(QColor(60, 110, 90));
    p.drawRect(QRectF(50, 48, 60, 34));  // screen
    p.setBrush(Grey);
    p.drawEllipse(QRectF(20, 56, 18, 18));  // pad
    p.drawEllipse(QRectF(120, 52, 10, 10));
    p.drawEllipse(QRectF(132, 64, 10, 10));
    label(p, QRectF(10, 8, 140, 24), QStringLiteral("Lynx"), Black, 16);
}

// Fills the picture with the background before drawing, since an RGB32 image has no transparency
// and starts with undefined pixels.
QImage drawn(QSize size, QColor background, const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// Fills the whole 336 x 240 picture, so the black background of drawn never shows: a sky gradient,
// five 6 px stripes every 8 px from y = 168 to 206, an empty screen with a question mark, and a
// caption between the screen and the stripes.
void defaultPicture(QPainter& p) {
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(20, 30, 90));
    sky.setColorAt(1, QColor(90, 40, 120));
    p.fillRect(QRect(0, 0, 336, 240), sky);
    const QColor stripes[] = {QColor(230, 70, 50), QColor(240, 150, 40), QColor(240, 220, 60),
                              QColor(70, 190, 90), QColor(60, 140, 230)};
    for (int i = 0; i < 5; ++i) p.fillRect(QRect(0, 168 + i * 8, 336, 6), stripes[i]);
    p.setPen(QPen(Silver, 3));
    p.setBrush(Black);
    p.drawRoundedRect(QRectF(108, 40, 120, 90), 8, 8);  // a screen with nothing on it
    label(p, QRectF(108, 40, 120, 90), QStringLiteral("?"), Silver, 48);
    label(p, QRectF(0, 134, 336, 28), QStringLiteral("No picture yet"), Silver, 18);
}

}  // namespace

const char* const kUsage =
    "usage: draw_pictures [FOLDER]\n"
    "\n"
    "Writes the machine pictures machine0.png to machine8.png and the default\n"
    "entry picture default.jpg into FOLDER (the current folder unless given).\n";

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc > 2) return CommandLineOptions::refuse(kUsage);
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The position in this list gives the file's number, machine0.png for atari400 to machine8.png
    // for atariLynx, so reordering it renames the pictures.
    const std::function<void(QPainter&)> machines[] = {atari400,  atari800,  atariXl,     atariSt,  atari2600,
                                                       atari5200, atari7800, atariJaguar, atariLynx};
    int failures = 0;
    // Each failed save adds one, so the exit status counts the pictures not written and is 0 when
    // all ten were.
    for (int i = 0; i < 9; ++i)
        failures += !drawn(QSize(160, 100), QColor(235, 235, 230), machines[i])
                         .save(QStringLiteral("%1/machine%2.png").arg(folder).arg(i));
    failures += !drawn(QSize(336, 240), Qt::black, defaultPicture)
                     .save(folder + QStringLiteral("/default.jpg"), "JPEG", 90);
    return failures;
}
