#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

// A small 6502 assembler for the demo's programs: opcodes are emitted by
// their numbers, labels may be used before they are placed, and finish()
// fills in every use. Only the addressing modes the programs need.
class Asm6502 {
public:
    explicit Asm6502(std::uint16_t origin) : origin_(origin) {}

    std::uint16_t here() const { return std::uint16_t(origin_ + code_.size()); }
    void label(const QString& name) { labels_.insert(name, here()); }
    std::uint16_t address(const QString& name) const { return labels_.value(name); }

    void op(std::uint8_t opcode) { code_.append(char(opcode)); }
    void op(std::uint8_t opcode, std::uint8_t operand) {
        op(opcode);
        code_.append(char(operand));
    }
    void opAbsolute(std::uint8_t opcode, std::uint16_t address) {
        op(opcode);
        word(address);
    }
    void opAbsolute(std::uint8_t opcode, const QString& target) {
        op(opcode);
        use(target, Use::Word);
        word(0);
    }
    // LDA/LDX/LDY immediate with the low or high byte of a label's address.
    void opLow(std::uint8_t opcode, const QString& target) { opPart(opcode, target, Use::Low); }
    void opHigh(std::uint8_t opcode, const QString& target) { opPart(opcode, target, Use::High); }
    void branch(std::uint8_t opcode, const QString& target) { opPart(opcode, target, Use::Relative); }

    void byte(std::uint8_t value) { code_.append(char(value)); }
    void bytes(const QByteArray& data) { code_.append(data); }
    void word(std::uint16_t value) {
        code_.append(char(value & 0xff));
        code_.append(char(value >> 8));
    }
    void wordOf(const QString& target) {
        use(target, Use::Word);
        word(0);
    }

    // The code with every label use filled in; an unknown label or a branch
    // out of reach is a fault in the program and throws std::logic_error.
    QByteArray finish() const;

    // The opcodes used, by name.
    enum : std::uint8_t {
        ADC_ZP = 0x65,
        BNE = 0xD0,
        CLC = 0x18,
        CLD = 0xD8,
        DEX = 0xCA,
        INC_ZP = 0xE6,
        JMP = 0x4C,
        LDA_IMM = 0xA9,
        LDX_IMM = 0xA2,
        PHA = 0x48,
        RTS = 0x60,
        SEI = 0x78,
        STA_ABS = 0x8D,
        STA_ZP = 0x85,
        TXA = 0x8A,
        TXS = 0x9A,
    };

private:
    enum class Use { Word, Low, High, Relative };
    struct Fixup {
        qsizetype at;
        QString target;
        Use kind;
    };
    void opPart(std::uint8_t opcode, const QString& target, Use kind) {
        op(opcode);
        use(target, kind);
        code_.append('\0');
    }
    void use(const QString& target, Use kind) { fixups_.append({code_.size(), target, kind}); }

    std::uint16_t origin_;
    QByteArray code_;
    QHash<QString, std::uint16_t> labels_;
    QList<Fixup> fixups_;
};
