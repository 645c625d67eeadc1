/*
 * Builds a fake collection of program files under a host folder. One seeded generator drives every
 * choice, so the same seed and options give the same names, folders, sizes and bytes. Each file
 * gets a weighted type, a made-up title, a category folder with a letter or 0-9 subfolder, and a
 * name that is unique when case is ignored. Its random bytes get an ATR header or XEX segment
 * headers written over them. By default one file in 400 is instead a large hard-disk ATR image,
 * and these are spread evenly through the list.
 */
#include "common/CollectionGenerator.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>

namespace CollectionGenerator {
namespace {

// splitmix64: tiny, fast and the same everywhere (std distributions are not).
class Random {
public:
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // below works by modulo, so n must be positive. between includes both ends: between(256,
    // 0x3000) may return either bound.
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) { return items[static_cast<std::size_t>(below(N))]; }
    // Whole 8-byte words are copied first, then the 0 to 7 leftover bytes of one more value. A
    // size of 13 copies 8 bytes, then 5. One extra value is drawn even when size is a multiple of
    // 8.
    void fill(char* data, qint64 size) {
        while (size >= 8) {
            const quint64 v = next();
            std::memcpy(data, &v, 8);
            data += 8;
            size -= 8;
        }
        const quint64 v = next();
        std::memcpy(data, &v, static_cast<std::size_t>(size));
    }

private:
    quint64 state_;
};

enum class Kind { Atr, Xex, Plain };

struct FileType {
    const char* extension;
    Kind kind;
    int weight;
    qint64 minSize;
    qint64 maxSize;
    // sectorSize is 0 for every type except ATR.
    int sectorSize;  // ATR only
};

// Sizes of the usual media: 720 sectors of 128 bytes (92,176 with the header),
// 1040 sectors (133,136), double density (183,952), an ST double-sided disk.
constexpr std::array<FileType, 11> kTypes{{
    {"atr", Kind::Atr, 40, 92176, 92176, 128},
    {"atr", Kind::Atr, 20, 133136, 133136, 128},
    {"atr", Kind::Atr, 6, 183952, 183952, 256},
    {"xex", Kind::Xex, 18, 1024, 49152, 0},
    {"cas", Kind::Plain, 3, 4096, 32768, 0},
    {"rom", Kind::Plain, 2, 8192, 8192, 0},
    {"bin", Kind::Plain, 2, 16384, 16384, 0},
    {"bas", Kind::Plain, 2, 1024, 12288, 0},
    {"st", Kind::Plain, 1, 737280, 737280, 0},
    {"txt", Kind::Plain, 2, 200, 4000, 0},
    {"dcm", Kind::Plain, 2, 20000, 90000, 0},
}};

constexpr std::array<const char*, 10> kCategories{"Games", "Demos", "Utilities", "Languages", "Music",
                                                  "Educational", "Disk Magazines", "Cartridges",
                                                  "Compilations", "Graphics"};
constexpr std::array<const char*, 5> kThirdLevel{"Side B", "Extras", "Originals (Disk Set)", "Hacks, Fixes",
                                                 "Unsorted"};
constexpr std::array<const char*, 24> kWords{
    "Copper", "Lantern", "Orbit",  "Meadow", "Quartz", "Tundra", "Velvet",  "Harbor",
    "Cobalt", "Fennel",  "Gravel", "Juniper", "Kettle", "Marble", "Nimbus", "Pebble",
    "Rattle", "Saffron", "Thimble", "Umber",  "Willow", "Yonder", "Zephyr", "Bramble"};
constexpr std::array<const char*, 8> kNouns{"Quest", "Run", "Maze", "Patrol", "Tales", "Works", "Caverns",
                                            "Rally"};
constexpr std::array<const char*, 6> kPublishers{"Nordwind Soft", "Quasar Labs", "Blue Fjord",
                                                 "Tinker Bros", "Mosaic Works", "Halcyon Bits"};
constexpr std::array<const char*, 6> kTags{"(Side A)", "(PAL)", "[a]", "(Demo)", "[cr]", "(v1.1)"};

// For example, rolls 0 to 39 give the 720-sector ATR, 40 to 59 the 1040-sector one and 60 to 65
// the double-density one. Since roll stays below the total, the final return is not reached.
const FileType& pickType(Random& random) {
    int total = 0;
    for (const FileType& t : kTypes)
        total += t.weight;
    int roll = random.below(total);
    for (const FileType& t : kTypes) {
        if (roll < t.weight)
            return t;
        roll -= t.weight;
    }
    return kTypes.front();
}

QString mixedCase(Random& random, const QString& extension) {
    // Seven rolls in ten keep the extension as listed, two in ten raise it all, and one in ten
    // raises only its first letter: "xex", "XEX", "Xex".
    const int roll = random.below(10);
    if (roll < 7)
        return extension;
    if (roll < 9)
        return extension.toUpper();
    return extension.left(1).toUpper() + extension.mid(1);
}

QString title(Random& random) {
    QString name = QString::fromLatin1(random.pick(kWords));
    if (random.below(2))
        name += QLatin1Char(' ') + QString::fromLatin1(random.pick(kWords));
    name += QLatin1Char(' ') + QString::fromLatin1(random.pick(kNouns));
    if (random.below(8) == 0)
        name += QStringLiteral(", The");
    // below(15) gives 0 to 14, so years run from 1979 to 1993.
    const int year = 1979 + random.below(15);
    name += QStringLiteral(" (%1)(%2)").arg(year).arg(QLatin1String(random.pick(kPublishers)));
    if (random.below(4) == 0)
        name += QString::fromLatin1(random.pick(kTags));
    return name;
}

QString folderFor(Random& random, const QString& name) {
    const QChar first = name.at(0).toUpper();
    QString folder = QString::fromLatin1(random.pick(kCategories)) + QLatin1Char('/') +
                     (first.isLetter() ? QString(first) : QStringLiteral("0-9"));
    // One folder in ten gets a third level from kThirdLevel.
    if (random.below(10) == 0)
        folder += QLatin1Char('/') + QString::fromLatin1(random.pick(kThirdLevel));
    return folder;
}

// 16-byte ATR header: signature, image size in 16-byte paragraphs, sector size.
void writeAtrHeader(char* data, qint64 size, int sectorSize) {
    // The count leaves out the 16-byte header. For 92,176 bytes it is (92176 - 16) / 16 = 5760,
    // stored low byte at 2, next at 3 and the highest at 6.
    const quint32 paragraphs = static_cast<quint32>((size - 16) / 16);
    std::memset(data, 0, 16);
    data[0] = char(0x96);
    data[1] = char(0x02);
    data[2] = char(paragraphs & 0xFF);
    data[3] = char((paragraphs >> 8) & 0xFF);
    data[4] = char(sectorSize & 0xFF);
    data[5] = char(sectorSize >> 8);
    data[6] = char((paragraphs >> 16) & 0xFF);
}

// XEX: $FFFF, then load segments (start, end, bytes) that fill the file, then
// a run-address segment. Load addresses stay low enough for any length here.
void writeXexSegments(Random& random, char* data, qint64 size) {
    auto put16 = [&](qint64 at, int v) {
        data[at] = char(v & 0xFF);
        data[at + 1] = char((v >> 8) & 0xFF);
    };
    // The last 6 bytes are kept for the run-address segment: three 16-bit values.
    const qint64 runSegment = size - 6;
    put16(0, 0xFFFF);
    for (qint64 at = 2; at < runSegment;) {
        // room is what a segment's bytes may use after its 4-byte header. When a random length
        // would leave 5 bytes or fewer, the segment takes all of room instead. For 1024 bytes,
        // runSegment is 1018 and room starts at 1012. Any length of 1007 or more becomes 1012, and
        // the loop ends exactly at 1018.
        const qint64 room = runSegment - at - 4;
        qint64 length = random.between(256, 0x3000);
        if (length >= room - 5)  // what would be left could not hold another segment
            length = room;
        const int address = 0x2000 + random.below(0x1000);
        put16(at, address);
        put16(at + 2, address + static_cast<int>(length) - 1);
        at += 4 + length;
    }
    put16(runSegment, 0x02E0);
    put16(runSegment + 2, 0x02E1);
    put16(runSegment + 4, 0x2000);
}

}  // namespace

QList<File> generate(const QString& hostFolder, const Options& options) {
    Random random(options.seed);
    // A negative largeFiles means one per 400 files, so 1000 files give 2.
    const int largeFiles = options.largeFiles >= 0 ? options.largeFiles : options.fileCount / 400;
    QSet<QString> taken;
    QList<File> files;
    QByteArray buffer;
    QDir root(hostFolder);
    root.mkpath(QStringLiteral("."));

    // Large files spread evenly: the last of every run of fileCount / largeFiles.
    const int largeEvery = largeFiles > 0 ? std::max(1, options.fileCount / largeFiles) : 0;
    for (int i = 0; i < options.fileCount; ++i) {
        const bool large = largeEvery > 0 && i % largeEvery == largeEvery - 1 && i / largeEvery < largeFiles;
        const FileType& type = large ? kTypes.front() : pickType(random);
        // A normal size is drawn even for a large file and then replaced.
        qint64 size = random.between(static_cast<int>(type.minSize), static_cast<int>(type.maxSize));
        int sectorSize = type.sectorSize;
        if (large) {  // a hard-disk image of 8 to 30 MB
            sectorSize = 256;
            // This is 16 header bytes plus 32,768 to 122,880 sectors of 256 bytes, which is 8 to
            // 30 MiB.
            size = 16 + qint64{256} * random.between(8 * 4096, 30 * 4096);
        }

        const QString name = title(random);
        const QString folder = folderFor(random, name);
        const QString extension = mixedCase(random, QString::fromLatin1(type.extension));
        QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
        // Names are compared in lower case, so "X.atr" and "x.ATR" clash. A clash inserts " (2)",
        // " (3)" and so on before the extension.
        for (int n = 2; taken.contains(path.toLower()); ++n)
            path = folder + QLatin1Char('/') + name + QStringLiteral(" (%1).").arg(n) + extension;
        taken.insert(path.toLower());

        buffer.resize(size);
        // The whole file is random first, and the ATR or XEX headers then overwrite their places.
        random.fill(buffer.data(), size);
        if (type.kind == Kind::Atr)
            writeAtrHeader(buffer.data(), size, sectorSize);
        else if (type.kind == Kind::Xex)
            writeXexSegments(random, buffer.data(), size);

        root.mkpath(folder);
        QFile out(root.filePath(path));
        // A failed open or a short write ends the whole run through qFatal.
        if (!out.open(QIODevice::WriteOnly) || out.write(buffer) != size)
            qFatal("cannot write %s", qPrintable(out.fileName()));
        // Each path is relative to hostFolder and is paired with the number of bytes written.
        files.append({path, size});
    }
    return files;
}

}  // namespace CollectionGenerator
