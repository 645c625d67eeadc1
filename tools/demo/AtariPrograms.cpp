#include "AtariPrograms.h"

#include <stdexcept>

#include "Asm6502.h"

namespace AtariPrograms {
namespace {

using A = Asm6502;

// ANTIC's registers.
constexpr std::uint16_t DMACTL = 0xD400, CHACTL = 0xD401, DLISTL = 0xD402, DLISTH = 0xD403, CHBASE = 0xD409,
                        NMIEN = 0xD40E;
// GTIA's registers, from its base address.
constexpr std::uint16_t GRAFP0 = 0x0D, GRAFM = 0x11, COLPF0 = 0x16, PRIOR = 0x1B;

// Where GTIA is and which page of ROM holds the character set.
struct Machine {
    std::uint16_t gtia;
    std::uint8_t charsetPage;
    bool lowercase;
};
constexpr Machine Atari8Bit{0xD000, 0xE0, true};
constexpr Machine Atari5200{0xC000, 0xF8, false};

constexpr int TitleWidth = 20, LineWidth = 40, MostLines = 8;

// The code ANTIC's text modes read for a character (ATASCII, the rest "?").
std::uint8_t screenCode(QChar c, bool lowercase) {
    int a = c.unicode() < 128 ? c.unicode() : '?';
    if (!lowercase && a >= 'a' && a <= 'z') a -= 32;
    if (a < 32) return std::uint8_t(a + 64);
    if (a < 96) return std::uint8_t(a - 32);
    return std::uint8_t(a);
}

QByteArray centred(const QString& text, int width, bool lowercase) {
    QByteArray row(width, '\0');  // code 0 is the blank
    const QString shown = text.left(width);
    const int at = int(width - shown.size()) / 2;
    for (int i = 0; i < shown.size(); ++i) row[at + i] = char(screenCode(shown.at(i), lowercase));
    return row;
}

struct Program {
    QByteArray bytes;
    std::uint16_t start = 0;  // where to run it
    std::uint16_t rts = 0;    // an RTS, for init vectors that must return
};

// The message screen at origin: code, the display list, the screen text.
// It turns the vertical-blank interrupt off, so that no ROM routine puts
// its own shadow values back, sets ANTIC and GTIA itself, and loops.
Program messageProgram(std::uint16_t origin, const Message& message, const Machine& machine) {
    A a(origin);
    a.label("start");
    a.op(A::SEI);
    a.op(A::LDA_IMM, 0);
    a.opAbsolute(A::STA_ABS, NMIEN);
    a.opAbsolute(A::STA_ABS, DMACTL);
    for (std::uint16_t r = GRAFP0; r <= GRAFM; ++r) a.opAbsolute(A::STA_ABS, machine.gtia + r);
    a.opAbsolute(A::STA_ABS, machine.gtia + PRIOR);
    a.opLow(A::LDA_IMM, "dl");
    a.opAbsolute(A::STA_ABS, DLISTL);
    a.opHigh(A::LDA_IMM, "dl");
    a.opAbsolute(A::STA_ABS, DLISTH);
    a.op(A::LDA_IMM, machine.charsetPage);
    a.opAbsolute(A::STA_ABS, CHBASE);
    a.op(A::LDA_IMM, 0x02);  // characters shown normally
    a.opAbsolute(A::STA_ABS, CHACTL);
    // Title (orange), text luminance (white), text background (blue),
    // unused, border and title background (black).
    const std::uint8_t colours[] = {0x28, 0x0E, 0x74, 0xC8, 0x00};
    for (int i = 0; i < 5; ++i) {
        a.op(A::LDA_IMM, colours[i]);
        a.opAbsolute(A::STA_ABS, machine.gtia + COLPF0 + i);
    }
    a.op(A::LDA_IMM, 0x22);  // normal playfield width, display-list DMA on
    a.opAbsolute(A::STA_ABS, DMACTL);
    a.label("loop");
    a.opAbsolute(A::JMP, "loop");
    a.label("rts");
    a.op(A::RTS);

    QStringList lines = message.lines.mid(0, MostLines);
    if (lines.isEmpty()) lines.append(QString());
    // 24 blank lines, the title in mode 7 (20 large characters), 8 blank
    // lines, the text in mode 2 (40 characters a line), then back to the
    // top once the frame is done.
    a.label("dl");
    for (int i = 0; i < 3; ++i) a.byte(0x70);
    a.byte(0x47);
    a.wordOf("title");
    a.byte(0x70);
    a.byte(0x42);
    a.wordOf("text");
    for (int i = 1; i < lines.size(); ++i) a.byte(0x02);
    a.byte(0x41);
    a.wordOf("dl");
    a.label("title");
    a.bytes(centred(message.title.toUpper(), TitleWidth, false));
    a.label("text");
    for (const QString& line : lines) a.bytes(centred(line, LineWidth, machine.lowercase));
    const std::uint16_t end = a.here();

    // ANTIC reads a display list within one 1 KB block and a screen within
    // one 4 KB block.
    if (a.address("dl") >> 10 != (a.address("title") - 1) >> 10 ||
        a.address("title") >> 12 != (end - 1) >> 12)
        throw std::logic_error("the message screen crosses a block ANTIC cannot cross");
    return {a.finish(), a.address("start"), a.address("rts")};
}

void putWord(QByteArray& bytes, qsizetype at, std::uint16_t value) {
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8);
}

QByteArray word(std::uint16_t value) {
    QByteArray bytes(2, '\0');
    putWord(bytes, 0, value);
    return bytes;
}

// A boot file as disk and cassette boots load it at $0700: flags, the
// number of 128-byte blocks, the load address and the init address, then
// the code, which the OS runs at the load address + 6.
QByteArray bootBlocks(const Message& message) {
    constexpr std::uint16_t load = 0x0700;
    const Program program = messageProgram(load + 6, message, Atari8Bit);
    const int blocks = int(6 + program.bytes.size() + 127) / 128;
    QByteArray boot;
    boot.append('\0').append(char(blocks)).append(word(load)).append(word(program.rts)).append(program.bytes);
    boot.append(QByteArray(blocks * 128 - boot.size(), '\0'));
    return boot;
}

QByteArray casChunk(const char* type, std::uint16_t aux, const QByteArray& data) {
    return QByteArray(type, 4) + word(std::uint16_t(data.size())) + word(aux) + data;
}

// A cassette record: two sync bytes, the control byte, 128 bytes and the
// sum of all of them with the carries added back in.
QByteArray tapeRecord(char control, const QByteArray& data) {
    QByteArray record = QByteArray("\x55\x55", 2) + control + data.leftJustified(128, '\0', true);
    int sum = 0;
    for (char c : record) {
        sum += std::uint8_t(c);
        if (sum > 255) sum -= 255;
    }
    return record + char(sum);
}

}  // namespace

QByteArray bootDisk(const Message& message) {
    constexpr int Sectors = 720, SectorSize = 128;
    QByteArray header(16, '\0');
    header[0] = char(0x96);  // the format's mark, $0296
    header[1] = char(0x02);
    putWord(header, 2, Sectors * SectorSize / 16);  // size in 16-byte paragraphs
    putWord(header, 4, SectorSize);
    QByteArray image = bootBlocks(message);
    image.append(QByteArray(Sectors * SectorSize - image.size(), '\0'));
    return header + image;
}

QByteArray executable(const Message& message) {
    constexpr std::uint16_t load = 0x2000, RUNAD = 0x02E0;
    const Program program = messageProgram(load, message, Atari8Bit);
    QByteArray file("\xff\xff", 2);
    file += word(load) + word(std::uint16_t(load + program.bytes.size() - 1)) + program.bytes;
    file += word(RUNAD) + word(RUNAD + 1) + word(program.start);
    return file;
}

QByteArray cartridge(const Message& message) {
    constexpr std::uint16_t base = 0xA000;
    const Program program = messageProgram(base, message, Atari8Bit);
    QByteArray rom(8192, '\0');
    rom.replace(0, program.bytes.size(), program.bytes);
    putWord(rom, 0x1FFA, program.start);  // run address
    rom[0x1FFC] = 0;                      // a cartridge is present
    rom[0x1FFD] = 0x04;                   // run it, no disk boot
    putWord(rom, 0x1FFE, program.rts);    // init address
    return rom;
}

QByteArray bootTape(const Message& message) {
    const QByteArray boot = bootBlocks(message);
    QByteArray tape = casChunk("FUJI", 0, message.title.toLatin1()) + casChunk("baud", 600, {});
    for (qsizetype at = 0; at < boot.size(); at += 128)
        tape += casChunk("data", at == 0 ? 10000 : 250, tapeRecord(char(0xFC), boot.mid(at, 128)));
    return tape + casChunk("data", 250, tapeRecord(char(0xFE), {}));
}

QByteArray cartridge5200(const Message& message) {
    constexpr std::uint16_t base = 0x4000, code = 0xA000;
    const Program program = messageProgram(code, message, Atari5200);
    QByteArray rom(32768, '\0');
    rom.replace(code - base, program.bytes.size(), program.bytes);
    rom.replace(0xBFE8 - base, TitleWidth, centred(message.title.toUpper(), TitleWidth, false));
    rom[0xBFFD - base] = char(0xFF);  // start at once, without the title screen
    putWord(rom, 0xBFFE - base, program.start);
    return rom;
}

QByteArray colours2600() {
    // TIA's registers and the first byte of RAM.
    constexpr std::uint8_t VSYNC = 0x00, VBLANK = 0x01, WSYNC = 0x02, COLUBK = 0x09, frame = 0x80;
    A a(0xF000);
    a.label("start");
    a.op(A::SEI);
    a.op(A::CLD);
    // Zero every TIA register and the RAM, leaving the stack at $FF.
    a.op(A::LDX_IMM, 0);
    a.op(A::TXA);
    a.label("clear");
    a.op(A::DEX);
    a.op(A::TXS);
    a.op(A::PHA);
    a.branch(A::BNE, "clear");

    // 262 lines a frame: 3 of vertical sync, 37 blank, 192 shown, 30 blank.
    a.label("frame");
    a.op(A::LDA_IMM, 2);
    a.op(A::STA_ZP, VBLANK);
    a.op(A::STA_ZP, VSYNC);
    for (int i = 0; i < 3; ++i) a.op(A::STA_ZP, WSYNC);
    a.op(A::LDA_IMM, 0);
    a.op(A::STA_ZP, VSYNC);
    a.op(A::INC_ZP, frame);
    const auto waitLines = [&](std::uint8_t count, const QString& loop) {
        a.op(A::LDX_IMM, count);
        a.label(loop);
        a.op(A::STA_ZP, WSYNC);
        a.op(A::DEX);
        a.branch(A::BNE, loop);
    };
    waitLines(37, "top");
    a.op(A::LDA_IMM, 0);
    a.op(A::STA_ZP, VBLANK);
    // Each line's colour is its number plus the frame count: twelve hues in
    // eight brightnesses, one line further down each frame.
    a.op(A::LDX_IMM, 192);
    a.label("line");
    a.op(A::TXA);
    a.op(A::CLC);
    a.op(A::ADC_ZP, frame);
    a.op(A::STA_ZP, COLUBK);
    a.op(A::STA_ZP, WSYNC);
    a.op(A::DEX);
    a.branch(A::BNE, "line");
    a.op(A::LDA_IMM, 2);
    a.op(A::STA_ZP, VBLANK);
    waitLines(30, "bottom");
    a.opAbsolute(A::JMP, "frame");

    QByteArray rom(4096, '\0');
    const QByteArray code = a.finish();
    rom.replace(0, code.size(), code);
    putWord(rom, 0xFFC, a.address("start"));  // reset
    putWord(rom, 0xFFE, a.address("start"));  // break
    return rom;
}

QByteArray basicListing(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) text += line.toLatin1() + char(0x9B);
    return text;
}

}  // namespace AtariPrograms
