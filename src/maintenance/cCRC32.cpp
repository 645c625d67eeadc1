#include "maintenance/cCRC32.h"

#include "maintenance/Crc32.h"
#include "maintenance/cBinaryFileStream.h"
#include "platform/RuntimeError.h"

#include <limits>

namespace {

// The file is read in pieces of 8196 bytes, 64 of them at a time: fewer system
// calls, and the reads still end on the same boundaries and leave the stream
// in the same state (every byte delivered, file closed).
constexpr std::int32_t kPiece = 8196;
constexpr std::int32_t kPiecesPerRead = 64;

constexpr std::int32_t kLargestIndex = std::numeric_limits<std::int16_t>::max();

}  // namespace

std::int32_t cCRC32::GetByteArrayCrc32(const QByteArray& buffer) const {
    if (buffer.size() > kLargestIndex)
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.constData());
    const auto size = static_cast<std::size_t>(buffer.size());
    return static_cast<std::int32_t>(~Crc32::update(0xFFFFFFFFu, bytes, size));
}

std::int32_t cCRC32::GetFileCrc32(cBinaryFileStream& stream) {
    // Near the 32-bit limit single pieces keep the overflow exactly where one
    // piece at a time would meet it.
    const std::int32_t readSize =
        stream.Length() > std::numeric_limits<std::int32_t>::max() - kPiece * kPiecesPerRead
            ? kPiece
            : kPiece * kPiecesPerRead;
    if (chunk_.size() < readSize)
        chunk_.resize(readSize);

    std::uint32_t crc = 0xFFFFFFFFu;
    std::int32_t n = stream.Read(chunk_, readSize, true);
    while (n > 0) {
        crc = Crc32::update(crc, reinterpret_cast<const std::uint8_t*>(chunk_.constData()),
                            static_cast<std::size_t>(n));
        n = stream.Read(chunk_, readSize, false);
    }
    return static_cast<std::int32_t>(~crc);
}
