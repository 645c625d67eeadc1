/*
 * Resolves the assembler's recorded label uses into the bytes of the finished code.
 */
#include "Asm6502.h"

#include <stdexcept>

QByteArray Asm6502::finish() const {
    // Works on a copy, so code_ keeps its zero placeholders and finish can be called again.
    QByteArray out = code_;
    for (const Fixup& f : fixups_) {
        if (!labels_.contains(f.target)) throw std::logic_error("unknown label " + f.target.toStdString());
        const int target = labels_.value(f.target);
        switch (f.kind) {
            case Use::Word:
                out[f.at] = char(target & 0xff);
                out[f.at + 1] = char(target >> 8);
                break;
            case Use::Low:
                out[f.at] = char(target & 0xff);
                break;
            case Use::High:
                out[f.at] = char(target >> 8);
                break;
            case Use::Relative: {
                // Counted from the instruction after the branch.
                const int distance = target - (origin_ + int(f.at) + 1);
                if (distance < -128 || distance > 127)
                    throw std::logic_error("branch out of reach to " + f.target.toStdString());
                out[f.at] = char(distance & 0xff);
                break;
            }
        }
    }
    return out;
}
