#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, as in zip and zlib).
// The update functions carry the running register: start from 0xFFFFFFFF and
// complement the final value. Every path gives the same register for the same
// bytes, so they can be mixed freely within one computation.
namespace Crc32 {

using Table = std::array<std::uint32_t, 256>;

// The byte table: entry i is the register after shifting byte i through it.
// Built once, at compile time.
const Table& byteTable();

// The fastest path this processor offers.
std::uint32_t update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

// Table path: sixteen bytes per step (slicing-by-16).
std::uint32_t updateSlicing(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

// Carry-less-multiply folding path; call only when foldingAvailable().
bool foldingAvailable();
std::uint32_t updateFolding(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace Crc32
