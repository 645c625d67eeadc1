/*
 * Checks the CRC-32 code against a bit-by-bit reference. It covers every update kernel over many
 * lengths, alignments, start values and split points, cCRC32's byte-array and file checksums with
 * their error numbers, and a generated test collection. Kernels take and return the uninverted
 * register, so callers start from 0xFFFFFFFF and invert the result, while cCRC32 returns the
 * finished value as a signed 32-bit number. File checks first give a path to cBinaryFileStream,
 * and GetFileCrc32 then needs a stream that has not been read yet.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <random>
#include <vector>

#include "common/CollectionGenerator.h"
#include "common/TempMachine.h"
#include "maintenance/Crc32.h"
#include "maintenance/cBinaryFileStream.h"
#include "maintenance/cCRC32.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"

namespace {

// One table lookup per byte, straight from the polynomial: the yardstick.
std::uint32_t referenceCrc(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Eight shift steps per byte; when the low bit is set the polynomial is folded in, so each
        // kernel's table or fold must reproduce exactly this.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

std::int32_t referenceCrc(const QByteArray& bytes) {
    // Starts from all ones and inverts the end result, then reinterprets the bits as signed to
    // match the int32 that cCRC32 returns.
    return static_cast<std::int32_t>(
        ~referenceCrc(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
}

QByteArray randomBytes(std::size_t n, unsigned seed) {
    // A fixed seed makes each buffer the same on every run, so a failure can be repeated.
    std::mt19937 engine(seed);
    QByteArray bytes(static_cast<qsizetype>(n), Qt::Uninitialized);
    for (char& c : bytes) c = static_cast<char>(engine());
    return bytes;
}

auto raises(int number) {
    return testing::Throws<RuntimeError>(testing::Property(&RuntimeError::number, number));
}

using Kernel = std::uint32_t (*)(std::uint32_t, const std::uint8_t*, std::size_t);

struct NamedKernel {
    const char* name;
    Kernel update;
};

// The folding kernel is listed only when the processor supports it, so the loops never call it
// where it cannot run.
std::vector<NamedKernel> kernels() {
    std::vector<NamedKernel> list{{"slicing", &Crc32::updateSlicing}, {"dispatch", &Crc32::update}};
    if (Crc32::foldingAvailable()) list.push_back({"folding", &Crc32::updateFolding});
    return list;
}

}  // namespace

TEST(Crc32, PublishedValues) {
    struct Case {
        QByteArray bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {QByteArray(32, '\0'), 0x190A55ADu},
        {QByteArray(32, '\xFF'), 0xFF6CAB0Bu},
    };
    const cCRC32 crc;
    for (const Case& c : cases) {
        EXPECT_EQ(crc.GetByteArrayCrc32(c.bytes), static_cast<std::int32_t>(c.crc)) << c.bytes.constData();
        for (const NamedKernel& k : kernels()) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.constData());
            // The kernels leave the register uninverted, so the test applies the final inversion
            // itself before comparing with the published value.
            EXPECT_EQ(~k.update(0xFFFFFFFFu, p, c.bytes.size()), c.crc) << k.name;
        }
    }
    // The same check value seen as signed: 0xCBF43926 is 3421780262, and 3421780262 - 4294967296
    // gives -873187034.
    EXPECT_EQ(crc.GetByteArrayCrc32("123456789"), -873187034);
    EXPECT_EQ(Crc32::byteTable()[1], 0x77073096u);
    EXPECT_EQ(Crc32::byteTable()[255], 0x2D02EF8Du);
}

TEST(Crc32, EveryPathAgreesWithTheBytewiseLoopOverLengthsAndAlignments) {
    if (!Crc32::foldingAvailable())
        std::cout << "note: no carry-less multiply here; the folding path is the table path\n";
    const QByteArray data = randomBytes(300 + 64 + 16, 1);
    const auto* base = reinterpret_cast<const std::uint8_t*>(data.constData());
    std::mt19937 engine(2);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t n = 0; n <= 300; ++n) {
            // Odd offsets start from a random register, so the kernels cannot rely on the usual
            // all-ones start.
            const std::uint32_t start = offset % 2 ? engine() : 0xFFFFFFFFu;
            const std::uint32_t expected = referenceCrc(start, base + offset, n);
            for (const NamedKernel& k : kernels())
                ASSERT_EQ(k.update(start, base + offset, n), expected)
                    << k.name << " n=" << n << " at " << offset;
        }
    }
    // Long random buffers, odd lengths, and split points inside the fold.
    for (unsigned seed = 10; seed < 20; ++seed) {
        const std::size_t n = 1000 + engine() % 300000;
        const QByteArray big = randomBytes(n + 7, seed);
        // Starting 0 to 7 bytes in gives misaligned data; the 7 extra bytes keep the last read
        // inside the buffer.
        const auto* p = reinterpret_cast<const std::uint8_t*>(big.constData()) + seed % 8;
        const std::uint32_t expected = referenceCrc(0xFFFFFFFFu, p, n);
        const std::size_t split = engine() % n;
        for (const NamedKernel& k : kernels()) {
            EXPECT_EQ(k.update(0xFFFFFFFFu, p, n), expected) << k.name << " n=" << n;
            // Feeding the result of the first part into the second must give the one-pass value,
            // even when the split falls inside a folded block.
            EXPECT_EQ(k.update(k.update(0xFFFFFFFFu, p, split), p + split, n - split), expected) << k.name;
        }
        // The register left by one kernel continues correctly in another, so the kernels share one
        // state format.
        EXPECT_EQ(Crc32::updateSlicing(Crc32::updateFolding(0xFFFFFFFFu, p, split), p + split, n - split),
                  expected);
    }
}

TEST(Crc32, ByteArrayIndexStopsAt32766) {
    const cCRC32 crc;
    // A 32767-byte array still works; from 32768 bytes the index overflows and an error is raised
    // instead of a wrong CRC.
    const QByteArray largest = randomBytes(32767, 3);  // indices 0 to 32,766
    EXPECT_EQ(crc.GetByteArrayCrc32(largest), referenceCrc(largest));
    for (std::size_t size : {32768, 70000}) {
        const QByteArray bytes = randomBytes(size, 4);
        EXPECT_THAT([&] { crc.GetByteArrayCrc32(bytes); }, raises(ErrorNumber::Overflow)) << size;
    }
}

TEST(Crc32, FileCrcMatchesTheBytesAndClosesTheFile) {
    TempMachine m;
    const QByteArray digits = "123456789";
    // Around the 8196-byte piece and around the 64-piece read.
    const int sizes[] = {0, 1, 8195, 8196, 8197, 20000, 524543, 524544, 524545, 1100000};
    // The sizes sit on each side of one 8196-byte piece and of 64 pieces, since 64 × 8196 =
    // 524544.
    cBinaryFileStream stream;
    cCRC32 crc;
    for (int size : sizes) {
        const QByteArray bytes = randomBytes(static_cast<std::size_t>(size), static_cast<unsigned>(size));
        const QString host = TempMachine::writeFile(m.atariFolder() + "/Files/f.atr", bytes);
        stream.file("D:\\Atari\\Files\\F.ATR");
        EXPECT_EQ(crc.GetFileCrc32(stream), referenceCrc(bytes)) << size;
        EXPECT_EQ(stream.Length(), size);
        // Removing the file only after the CRC shows that the stream left it closed.
        QFile::remove(host);  // closed: nothing holds it any more
    }
    TempMachine::writeFile(m.atariFolder() + "/digits.txt", digits);
    stream.file("D:\\Atari\\digits.txt");
    EXPECT_EQ(crc.GetFileCrc32(stream), -873187034);
    // A stream already part-read cannot deliver the whole file again: an
    // error, never the CRC of the wrong bytes.
    QByteArray buffer;
    stream.file("D:\\Atari\\digits.txt");
    stream.Read(buffer, 4, true);
    // The four bytes already read would be missing from the sum, so error 62 is expected rather
    // than a value.
    EXPECT_THAT([&] { crc.GetFileCrc32(stream); }, raises(62));
}

TEST(Crc32, FileErrorsReachTheCaller) {
    TempMachine m;
    cBinaryFileStream stream;
    cCRC32 crc;
    TempMachine::writeFile(m.atariFolder() + "/a.atr", randomBytes(100, 5));
    stream.file("D:\\Atari\\a.atr");
    EXPECT_THAT([&] { stream.file("D:\\Atari\\missing.atr"); }, raises(ErrorNumber::FileNotFound));
    // The length is the earlier file's and no file is open: nothing to read from.
    EXPECT_THAT([&] { crc.GetFileCrc32(stream); }, raises(52));
}

TEST(Crc32, GeneratedCollectionIsRepeatableAndWellFormed) {
    TempMachine m;
    const CollectionGenerator::Options options{120, 7, 1};
    const auto first = CollectionGenerator::generate(m.root() + "/one", options);
    const auto second = CollectionGenerator::generate(m.root() + "/two", options);
    // Both runs must produce the same paths, and the CRC of one copy must equal the reference over
    // the other, which proves the bytes agree.
    ASSERT_EQ(first.size(), 120);
    ASSERT_EQ(second.size(), first.size());
    cBinaryFileStream stream;
    cCRC32 crc;
    int atr = 0, xex = 0, large = 0;
    bool comma = false, parenthesis = false, upperEnding = false;
    for (qsizetype i = 0; i < first.size(); ++i) {
        const auto& f = first[i];
        ASSERT_EQ(f.relativePath, second[i].relativePath);
        QFile a(m.root() + "/one/" + f.relativePath), b(m.root() + "/two/" + f.relativePath);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly))
            << f.relativePath.toStdString();
        const QByteArray bytes = a.readAll();
        ASSERT_EQ(bytes.size(), f.size);
        // The stream takes Windows-style paths, so the host path is converted first.
        stream.file(Drives::toWindows(a.fileName()));
        ASSERT_EQ(crc.GetFileCrc32(stream), referenceCrc(b.readAll()));

        const QString ending = f.relativePath.section('.', -1);
        comma |= f.relativePath.contains(',');
        parenthesis |= f.relativePath.contains('(');
        upperEnding |= ending != ending.toLower();
        if (ending.compare("atr", Qt::CaseInsensitive) == 0) {
            ++atr;
            large += f.size > 8'000'000;
            EXPECT_EQ(bytes.left(2), QByteArray("\x96\x02"));
            // The count is built from bytes 2 and 3 (low 16 bits) and byte 6 (high byte). For
            // example, 0x10, 0x00 and 0 give 16 paragraphs, which means 16 × 16 + 16 = 272 bytes.
            const qint64 paragraphs = quint8(bytes[2]) | quint8(bytes[3]) << 8 | quint8(bytes[6]) << 16;
            EXPECT_EQ(paragraphs * 16 + 16, f.size);
        } else if (ending.compare("xex", Qt::CaseInsensitive) == 0) {
            ++xex;
            ASSERT_EQ(bytes.left(2), QByteArray("\xFF\xFF"));
            qint64 at = 2;  // the segments cover the file exactly
            while (at < f.size) {
                const int start = quint8(bytes[at]) | quint8(bytes[at + 1]) << 8;
                const int end = quint8(bytes[at + 2]) | quint8(bytes[at + 3]) << 8;
                ASSERT_LE(start, end);
                // Each segment is a 4-byte start/end header followed by end - start + 1 bytes, so
                // 0x2000 to 0x20FF moves on by 260.
                at += 4 + end - start + 1;
            }
            EXPECT_EQ(at, f.size);
        }
    }
    EXPECT_GT(atr, 40);
    EXPECT_GT(xex, 5);
    EXPECT_EQ(large, 1);
    // The collection must include a comma, a parenthesis and an upper-case ending, so that path
    // handling is exercised.
    EXPECT_TRUE(comma && parenthesis && upperEnding);
}
