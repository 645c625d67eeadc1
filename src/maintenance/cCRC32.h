#pragma once

#include <QByteArray>
#include <cstdint>

class cBinaryFileStream;

// The standard CRC-32 of a file or of bytes in memory, held as a signed 32-bit
// number (0xCBF43926 is -873,187,034). The tables are shared and built once.
class cCRC32 {
public:
    cCRC32() = default;

    // CRC of every byte of buffer. The running index is a 16-bit number, so a
    // buffer of more than 32,767 bytes raises Overflow (6). Empty gives 0.
    std::int32_t GetByteArrayCrc32(const QByteArray& buffer) const;

    // CRC of the whole file just assigned to stream, read through it from the
    // start; the stream's file is closed afterwards. Errors of the stream pass
    // through unchanged.
    std::int32_t GetFileCrc32(cBinaryFileStream& stream);

private:
    QByteArray chunk_;  // kept between files so a scan does not allocate per file
};
