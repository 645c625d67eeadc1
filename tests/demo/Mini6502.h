#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// Just enough of a 6502 to run the demo's programs in a test: the opcodes
// they use, flat 64 KB of memory, and a hook that sees every write. Any
// other opcode is a fault of the program under test.
struct Mini6502 {
    std::array<std::uint8_t, 65536> memory{};
    std::uint16_t pc = 0;
    std::uint8_t a = 0, x = 0, s = 0xFF;
    bool zero = false, carry = false;
    std::function<void(std::uint16_t address, std::uint8_t value)> onWrite;

    std::uint8_t next() { return memory[pc++]; }
    std::uint16_t nextWord() {
        const std::uint8_t low = next();
        return std::uint16_t(low | next() << 8);
    }
    void write(std::uint16_t address, std::uint8_t value) {
        memory[address] = value;
        if (onWrite) onWrite(address, value);
    }
    void flags(std::uint8_t value) { zero = value == 0; }

    void step() {
        const std::uint16_t at = pc;
        switch (next()) {
            case 0x78:  // SEI
            case 0xD8:  // CLD
                break;
            case 0x18:  // CLC
                carry = false;
                break;
            case 0xA9:  // LDA #
                flags(a = next());
                break;
            case 0xA2:  // LDX #
                flags(x = next());
                break;
            case 0x8A:  // TXA
                flags(a = x);
                break;
            case 0x9A:  // TXS
                s = x;
                break;
            case 0x48:  // PHA
                write(std::uint16_t(0x100 + s--), a);
                break;
            case 0xCA:  // DEX
                flags(--x);
                break;
            case 0x85:  // STA zp
                write(next(), a);
                break;
            case 0x8D:  // STA abs
                write(nextWord(), a);
                break;
            case 0xE6: {  // INC zp
                const std::uint8_t address = next();
                write(address, std::uint8_t(memory[address] + 1));
                flags(memory[address]);
                break;
            }
            case 0x65: {  // ADC zp (binary mode)
                const int sum = a + memory[next()] + (carry ? 1 : 0);
                carry = sum > 0xFF;
                flags(a = std::uint8_t(sum));
                break;
            }
            case 0xD0: {  // BNE
                const auto distance = std::int8_t(next());
                if (!zero) pc = std::uint16_t(pc + distance);
                break;
            }
            case 0x4C:  // JMP abs
                pc = nextWord();
                break;
            default:
                throw std::runtime_error("opcode " + std::to_string(memory[at]) + " at " +
                                         std::to_string(at));
        }
    }
};
