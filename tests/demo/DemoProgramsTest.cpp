/*
 * Builds each demo image for the Atari computers, the 5200 and the 2600, and runs it on Mini6502
 * to check what it would show. The onWrite hook records the hardware registers each program
 * writes. For the computer images and the 5200, runMessage then walks the display list through the
 * CPU's memory to recover the title and text lines. The tape test only parses records and compares
 * their payload with the disk's boot file. The 2600 test counts lines and colours per frame from
 * register writes alone.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "AtariPrograms.h"
#include "demo/Mini6502.h"

namespace {

using namespace AtariPrograms;

const Message kMessage{"Cavern Dash",
                       {"", "This disk booted on its own.", "", "Started from the catalogue."}};

// Reads a little-endian word, low byte first; at + 1 must lie inside bytes.
std::uint16_t wordAt(const QByteArray& bytes, qsizetype at) {
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

// The uint16_t cast wraps addresses at 64 KB, so a block loaded near the top would go on at
// address zero.
void load(Mini6502& cpu, std::uint16_t address, const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        cpu.memory[std::uint16_t(address + i)] = std::uint8_t(bytes[i]);
}

// What the machine shows once the program has run a while: ANTIC's
// registers as the program set them, and the text of the display list.
struct Shown {
    // 0xFF marks a register the program never wrote; no expected value is 0xFF, so an unwritten
    // register fails the check.
    std::uint8_t dmactl = 0xFF, nmien = 0xFF, chbase = 0;
    QString title;
    QStringList lines;
};

// Turns a screen code into the character it shows: the top bit is dropped, 0-63 move up by 32,
// 64-95 move down by 64, 96-127 stay. For example 0x23 becomes 0x43, 'C'.
QChar character(std::uint8_t code) {
    code &= 0x7F;
    return QChar(code < 64 ? code + 32 : code < 96 ? code - 64 : code);
}

Shown runMessage(Mini6502& cpu, std::uint16_t start) {
    Shown shown;
    std::uint16_t dl = 0;
    // Each register keeps the last value written; the display-list address is put together from
    // its low byte at $D402 and its high byte at $D403, in whichever order they arrive.
    cpu.onWrite = [&](std::uint16_t address, std::uint8_t value) {
        if (address == 0xD400) shown.dmactl = value;
        if (address == 0xD40E) shown.nmien = value;
        if (address == 0xD409) shown.chbase = value;
        if (address == 0xD402) dl = std::uint16_t((dl & 0xFF00) | value);
        if (address == 0xD403) dl = std::uint16_t((dl & 0x00FF) | value << 8);
    };
    cpu.pc = start;
    // A fixed 1000 steps with no other stop: by then the program must have set everything up, and
    // any opcode Mini6502 lacks throws out of the test.
    for (int i = 0; i < 1000; ++i) cpu.step();

    // The display list, up to its jump back to the top.
    std::uint16_t at = dl, screen = 0;
    // The guard stops the walk after 64 instructions, so a list that never jumps back cannot loop
    // forever; the jump check is then skipped.
    for (int guard = 0; guard < 64; ++guard) {
        const std::uint8_t instruction = cpu.memory[at++];
        if (instruction == 0x41) {
            EXPECT_EQ(cpu.memory[at] | cpu.memory[at + 1] << 8, dl) << "the list jumps back to its top";
            break;
        }
        const int mode = instruction & 0x0F;
        // Instructions whose low nibble is 0 or 1 read no screen memory.
        if (mode < 2) continue;  // blank lines
        // With bit 0x40 the next two bytes load a new screen address; without it a line reads on
        // from where the last one ended.
        if (instruction & 0x40) {
            screen = std::uint16_t(cpu.memory[at] | cpu.memory[at + 1] << 8);
            at += 2;
        }
        // Mode 2 lines take 40 codes whole, while every other mode takes 20 with the top two bits
        // masked off. Wide lines go to lines and narrow ones to title, so the last narrow line
        // wins.
        const int width = mode == 2 ? 40 : 20;
        QString text;
        for (int i = 0; i < width; ++i)
            text += character(mode == 2 ? cpu.memory[screen + i] : cpu.memory[screen + i] & 0x3F);
        screen = std::uint16_t(screen + width);
        if (mode == 2)
            shown.lines.append(text.trimmed());
        else
            shown.title = text.trimmed();
    }
    return shown;
}

// charsetPage is 0xE0 for the computer images and 0xF8 for the 5200. The text lines are left to
// each caller because the 5200's come out upper-cased.
void expectShowsTheMessage(const Shown& shown, std::uint8_t charsetPage) {
    EXPECT_EQ(shown.nmien, 0) << "the vertical-blank routine would put the ROM's values back";
    EXPECT_EQ(shown.dmactl, 0x22);
    EXPECT_EQ(shown.chbase, charsetPage);
    EXPECT_EQ(shown.title, "CAVERN DASH");
}

// The size word counts 16-byte units: 720 sectors × 128 bytes / 16 = 5760.
TEST(DemoPrograms, TheBootDiskShowsItsMessage) {
    const QByteArray atr = bootDisk(kMessage);
    ASSERT_EQ(atr.size(), 16 + 720 * 128);
    EXPECT_EQ(wordAt(atr, 0), 0x0296);
    EXPECT_EQ(wordAt(atr, 2), 720 * 128 / 16);
    EXPECT_EQ(wordAt(atr, 4), 128);

    // Boot header: flags, sectors, load address, init address; the OS reads
    // that many sectors to the load address and runs it from its sixth byte.
    const QByteArray boot = atr.mid(16, std::uint8_t(atr[17]) * 128);
    // The boot file loads at $0700, so its sixth byte, where the OS starts it, is at $0706, the
    // address given to runMessage.
    EXPECT_EQ(wordAt(boot, 2), 0x0700);
    Mini6502 cpu;
    load(cpu, 0x0700, boot);
    EXPECT_EQ(cpu.memory[wordAt(boot, 4)], 0x60) << "the init address holds an RTS";
    const Shown shown = runMessage(cpu, 0x0706);
    expectShowsTheMessage(shown, 0xE0);
    EXPECT_EQ(shown.lines, kMessage.lines);
}

TEST(DemoPrograms, TheExecutableAndTheCartridgesShowTheirMessages) {
    {
        SCOPED_TRACE("xex");
        // One data segment follows the $FFFF marker, then a second segment that writes the run
        // address into $02E0-$02E1.
        const QByteArray xex = executable(kMessage);
        EXPECT_EQ(wordAt(xex, 0), 0xFFFF);
        const std::uint16_t first = wordAt(xex, 2), last = wordAt(xex, 4);
        // first and last are both inclusive, so a segment from $2000 to $20FF holds 256 bytes.
        const qsizetype length = last - first + 1;
        // 6 header bytes, the data, then 6 bytes for the run-address segment, with nothing after
        // it.
        ASSERT_EQ(xex.size(), 6 + length + 6);
        EXPECT_EQ(wordAt(xex, 6 + length), 0x02E0) << "the run address follows";
        EXPECT_EQ(wordAt(xex, 8 + length), 0x02E1);
        Mini6502 cpu;
        load(cpu, first, xex.mid(6, length));
        // Offset 10 + length is the data word of the run-address segment, where execution begins.
        const Shown shown = runMessage(cpu, wordAt(xex, 10 + length));
        expectShowsTheMessage(shown, 0xE0);
        EXPECT_EQ(shown.lines, kMessage.lines);
    }
    {
        SCOPED_TRACE("rom");
        // Loaded at $A000, the 8 KB image ends at $BFFF. Its last six bytes are the start address,
        // the two flag bytes and the init address.
        const QByteArray rom = cartridge(kMessage);
        ASSERT_EQ(rom.size(), 8192);
        EXPECT_EQ(rom[0x1FFC], 0) << "a cartridge is present";
        EXPECT_EQ(rom[0x1FFD], 0x04) << "started, no disk boot";
        Mini6502 cpu;
        load(cpu, 0xA000, rom);
        EXPECT_EQ(cpu.memory[wordAt(rom, 0x1FFE)], 0x60) << "the init address holds an RTS";
        const Shown shown = runMessage(cpu, wordAt(rom, 0x1FFA));
        expectShowsTheMessage(shown, 0xE0);
        EXPECT_EQ(shown.lines, kMessage.lines);
    }
    {
        SCOPED_TRACE("5200");
        // Loaded at $4000, the 32 KB image also ends at $BFFF, and its start address is in its
        // last two bytes.
        const QByteArray rom = cartridge5200(kMessage);
        ASSERT_EQ(rom.size(), 32768);
        EXPECT_EQ(std::uint8_t(rom[0x7FFD]), 0xFF) << "started at once";
        Mini6502 cpu;
        load(cpu, 0x4000, rom);
        std::uint8_t background = 0xFF;
        // The background is read from memory after the run, because onWrite keeps only the
        // registers runMessage watches.
        const Shown shown = [&] {
            Shown s = runMessage(cpu, wordAt(rom, 0x7FFE));
            background = cpu.memory[0xC018];  // GTIA is at $C000 on the 5200
            return s;
        }();
        expectShowsTheMessage(shown, 0xF8);
        EXPECT_EQ(background, 0x74);
        EXPECT_EQ(shown.lines,
                  QStringList({"", "THIS DISK BOOTED ON ITS OWN.", "", "STARTED FROM THE CATALOGUE."}));
    }
}

// Walks the chunks: a 4-byte type, a little-endian length, an aux word, then length bytes of data.
TEST(DemoPrograms, TheTapeBootsTheSameProgramInCheckedRecords) {
    const QByteArray cas = bootTape(kMessage);
    QByteArray boot;
    QStringList chunks;
    bool ended = false;
    for (qsizetype at = 0; at < cas.size();) {
        const QByteArray type = cas.mid(at, 4);
        const std::uint16_t length = wordAt(cas, at + 4), aux = wordAt(cas, at + 6);
        const QByteArray data = cas.mid(at + 8, length);
        ASSERT_EQ(data.size(), length) << "a chunk runs past the end";
        chunks.append(QString::fromLatin1(type));
        if (type == "baud") {
            EXPECT_EQ(aux, 600);
        }
        if (type == "data") {
            // Each data record is 132 bytes: two 0x55 bytes, a control byte, 128 bytes of payload
            // and a checksum.
            ASSERT_EQ(length, 132);
            EXPECT_EQ(data.left(2), QByteArray("\x55\x55"));
            int sum = 0;
            // The checksum adds with end-around carry, taking 255 off whenever the sum passes 255.
            // For example 0x55 + 0x55 = 170, and + 0xFC = 422, which becomes 167.
            for (int i = 0; i < 131; ++i) {
                sum += std::uint8_t(data[i]);
                if (sum > 255) sum -= 255;
            }
            EXPECT_EQ(std::uint8_t(data[131]), sum) << "record " << chunks.size();
            // Only records whose control byte is 0xFC carry boot data. ended is overwritten by
            // each data record, so only a final 0xFE record leaves it true.
            if (std::uint8_t(data[2]) == 0xFC) boot += data.mid(3, 128);
            ended = std::uint8_t(data[2]) == 0xFE;
        }
        at += 8 + length;
    }
    EXPECT_EQ(chunks.mid(0, 2), QStringList({"FUJI", "baud"}));
    EXPECT_TRUE(ended) << "an end-of-file record closes the tape";
    ASSERT_GE(boot.size(), 128);
    // boot[1] is the header's record count, so the tape must carry exactly that many 128-byte
    // records of boot data.
    EXPECT_EQ(std::uint8_t(boot[1]) * 128, boot.size()) << "the header counts the records";
    EXPECT_EQ(boot, bootDisk(kMessage).mid(16, boot.size())) << "the same boot file as the disk's";
}

// 262 lines a frame (3 of sync, 37 blank, 192 shown, 30 blank), the shown
// ones in many colours.
TEST(DemoPrograms, The2600ImageDrawsFramesOfColours) {
    // The 4 KB image sits at $F000, and both vectors in its last four bytes must hold the same
    // start address.
    const QByteArray rom = colours2600();
    ASSERT_EQ(rom.size(), 4096);
    Mini6502 cpu;
    load(cpu, 0xF000, rom);
    QList<int> linesPerFrame, shownPerFrame;
    QSet<int> colours;
    int lines = 0, shown = 0;
    bool blank = true;
    // Writes are matched on their low six bits, so every mirror of a register counts.
    cpu.onWrite = [&](std::uint16_t address, std::uint8_t value) {
        if (address & 0x1080) return;  // RAM or ROM, not the TIA
        switch (address & 0x3F) {
            case 0x00:  // VSYNC
                // A VSYNC write with bit 1 set closes a frame: its line and shown counts are saved
                // and reset.
                if (value & 2) {
                    linesPerFrame.append(lines);
                    shownPerFrame.append(shown);
                    lines = shown = 0;
                }
                break;
            case 0x01:  // VBLANK
                blank = value & 2;
                break;
            case 0x02:  // WSYNC
                ++lines;
                // Each WSYNC is one line, and it counts as shown only while VBLANK's bit 1 is
                // clear.
                shown += blank ? 0 : 1;
                break;
            case 0x09:  // COLUBK
                // Shifting out the lowest bit makes values that differ only in that bit count as
                // one colour.
                if (!blank) colours.insert(value >> 1);
                break;
        }
    };
    cpu.pc = wordAt(rom, 0xFFC);
    EXPECT_EQ(wordAt(rom, 0xFFE), cpu.pc);
    while (linesPerFrame.size() < 4) cpu.step();
    // The first count holds only the start-up lines before the first VSYNC, so mid(1) drops it.
    EXPECT_EQ(linesPerFrame.mid(1), QList<int>({262, 262, 262}));
    EXPECT_EQ(shownPerFrame.mid(1), QList<int>({192, 192, 192}));
    EXPECT_GE(colours.size(), 96) << "twelve hues in eight brightnesses a frame";
}

}  // namespace
