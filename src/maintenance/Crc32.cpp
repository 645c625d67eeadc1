#include "maintenance/Crc32.h"

#include <bit>
#include <cstring>

namespace Crc32 {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// Tables[k][i]: the register after byte i followed by k zero bytes.
using Tables = std::array<Table, 16>;

constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}

constexpr Tables kTables = makeTables();

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

}  // namespace

const Table& byteTable() { return kTables[0]; }

std::uint32_t updateSlicing(std::uint32_t crc, const std::uint8_t* p, std::size_t size) {
    const Tables& t = kTables;
    // Only the first four bytes meet the register; the other twelve index
    // their tables straight from memory, which keeps the load ports busy
    // instead of shifting and masking.
    while (size >= 16) {
        const std::uint32_t a = load32(p) ^ crc;
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^
              t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
        p += 16;
        size -= 16;
    }
    while (size--)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

std::uint32_t update(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    static const auto best = foldingAvailable() ? &updateFolding : &updateSlicing;
    return best(crc, data, size);
}

}  // namespace Crc32
