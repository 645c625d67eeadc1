// CRC-32 by folding with carry-less multiplication (PCLMULQDQ).
//
// The message is taken as a polynomial over GF(2); the CRC is the remainder of
// that polynomial (times x^32) divided by the generator P. Eight 128-bit lanes
// each carry a piece that is congruent, modulo P, to the bytes they have
// absorbed; moving a lane 1024 bits further along the message is
// multiplication by x^1024, done on its two 64-bit halves with two constants.
// Eight independent lanes keep the multiplier busy despite its latency. At
// the end the lanes are folded into one, and the 16 bytes it holds have the
// same CRC register as everything folded so far, so the table path finishes.
//
// Only this file is compiled for these instructions (through target
// attributes); the rest of the program runs on any x86-64 and picks this path
// at run time.

#include "maintenance/Crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVALLE_CRC_FOLDING 1
#endif

namespace Crc32 {

#ifdef ORVALLE_CRC_FOLDING
namespace {

// x^n mod P in the reflected form (bit 31 holds x^0, bit 0 holds x^31).
constexpr std::uint64_t xPowerModP(int n) {
    std::uint32_t v = 0x80000000u;
    for (int i = 0; i < n; ++i)
        v = (v & 1u) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    return v;
}

// Reflected 64-bit halves multiply to a product that lands one bit lower than
// the register's own numbering, and the 32-bit constants sit 32 places below
// the top of their half; together that gives the exponents D+31 (for the half
// that holds the earlier bytes) and D-33 (for the later half) to move a lane
// by D bits.
struct FoldConstants {
    std::uint64_t earlier;
    std::uint64_t later;
};
constexpr FoldConstants foldBy(int bits) { return {xPowerModP(bits + 31), xPowerModP(bits - 33)}; }

constexpr FoldConstants kFold1024 = foldBy(1024);
constexpr FoldConstants kFold128 = foldBy(128);

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i lane, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

bool foldingAvailable() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return available;
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t updateFolding(std::uint32_t crc, const std::uint8_t* p,
                                                                     std::size_t size) {
    // Short pieces cost less through the tables than the fold's setup.
    if (size < 128)
        return updateSlicing(crc, p, size);

    const __m128i k1024 = _mm_set_epi64x(static_cast<long long>(kFold1024.later),
                                         static_cast<long long>(kFold1024.earlier));
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128.later),
                                        static_cast<long long>(kFold128.earlier));

    // The running register enters as an exclusive-or on the next four bytes.
    // The lanes are separate variables, not an array, so that they stay in
    // registers.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    __m128i x4 = load(p + 64), x5 = load(p + 80), x6 = load(p + 96), x7 = load(p + 112);
    p += 128;
    size -= 128;

    while (size >= 128) {
        x0 = _mm_xor_si128(fold(x0, k1024), load(p));
        x1 = _mm_xor_si128(fold(x1, k1024), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, k1024), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, k1024), load(p + 48));
        x4 = _mm_xor_si128(fold(x4, k1024), load(p + 64));
        x5 = _mm_xor_si128(fold(x5, k1024), load(p + 80));
        x6 = _mm_xor_si128(fold(x6, k1024), load(p + 96));
        x7 = _mm_xor_si128(fold(x7, k1024), load(p + 112));
        p += 128;
        size -= 128;
    }

    __m128i folded = x0;
    for (const __m128i next : {x1, x2, x3, x4, x5, x6, x7})
        folded = _mm_xor_si128(fold(folded, k128), next);
    while (size >= 16) {
        folded = _mm_xor_si128(fold(folded, k128), load(p));
        p += 16;
        size -= 16;
    }

    alignas(16) std::uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), folded);
    return updateSlicing(updateSlicing(0, rest, sizeof rest), p, size);
}

#else

bool foldingAvailable() { return false; }

std::uint32_t updateFolding(std::uint32_t crc, const std::uint8_t* p, std::size_t size) {
    return updateSlicing(crc, p, size);
}

#endif

}  // namespace Crc32
