/*
 * Turns the Atari800WinPLus registry values and the given files into atari800 options, files,
 * configuration lines and log notes. forRequest sends BASIC listings and 5200 requests down short
 * paths of their own. For the rest, a Builder reads values by lower-cased name and appends
 * everything to one Command, in this order: machine and memory, TV, BASIC, cartridge, screen, then
 * drives, so the machine option leads. The TV value is read once and shared, because it also picks
 * the 400/800 OS revision. The file system is reached only through Host.
 */
#include "cmd/atari800/Atari800Options.h"

#include <optional>

#include "cmd/atari800/Atari800Memory.h"

namespace Atari800Options {
namespace {

// The only two sysTVMode values understood; any other adds a note and leaves atari800's TV
// default.
constexpr qint32 NTSC = 262, PAL = 312;

// The last four characters lower-cased, so "GAME.A52" gives ".a52"; a shorter name comes back
// whole, and an empty one matches no type.
QString ending(const QString& file) { return file.right(4).toLower(); }

// The registry values of one request, and the command being built from them.
class Builder {
public:
    Builder(const Request& request, const Host& host, Command& command)
        : request_(request), host_(host), c_(command) {}

    // A value stored with another type counts as absent. The DWORD is read as signed, so
    // 0xFFFFFFFF arrives as -1, the "none chosen" that screen() skips.
    std::optional<qint32> number(const QString& name) const {
        const auto it = request_.values.constFind(name.toLower());
        if (it == request_.values.constEnd() || it->type != REG_DWORD) return std::nullopt;
        return qint32(it->dword);
    }

    std::optional<QString> text(const QString& name) const {
        const auto it = request_.values.constFind(name.toLower());
        if (it == request_.values.constEnd() || it->type != REG_SZ) return std::nullopt;
        return it->text.trimmed();
    }

    // Only a note is added and no option, so atari800 keeps its own default.
    void notUnderstood(const QString& name, qint32 value) {
        c_.notes << QStringLiteral("%1 %2 not understood: atari800's own default").arg(name).arg(value);
    }

    void machine5200();
    void machineAndMemory(std::optional<qint32> tv);
    void operatingSystem(qint32 machine, std::optional<qint32> tv);
    void tvSystem(std::optional<qint32> tv);
    void basic();
    void cartridge();
    void screen();
    void drivesAndFiles();

private:
    const Request& request_;
    const Host& host_;
    Command& c_;
};

// The 5200 has no disk drives, keyboard or BASIC, and there never was a PAL
// one; the cartridge is the file given. Raw images carry no type, so it goes
// by their size.
void Builder::machine5200() {
    c_.options << QStringLiteral("-5200") << QStringLiteral("-ntsc");
    c_.files = request_.files;
    // With no file the run is an empty 5200; a file of another type stays among the files
    // unchanged.
    if (c_.files.isEmpty()) return;
    const QString cart = c_.files.first();
    const QString type = ending(cart);
    if (type != QLatin1String(".a52") && type != QLatin1String(".bin") && type != QLatin1String(".rom") &&
        type != QLatin1String(".car"))
        return;
    // Taken off the files so atari800 does not get it a second time after -cart.
    c_.files.removeFirst();
    c_.options << QStringLiteral("-cart") << cart;
    if (type == QLatin1String(".car")) return;  // its header names the type
    // -1 when Host has no fileSize or the file cannot be read; that matches no case below and ends
    // in the note.
    const qint64 size = host_.fileSize ? host_.fileSize(cart) : -1;
    int cartType = 0;
    switch (size) {
        case 4 * 1024:
            cartType = 20;
            break;  // 5200 4 KB
        case 8 * 1024:
            cartType = 19;
            break;  // 5200 8 KB
        case 16 * 1024:
            cartType = 6;
            break;  // 5200 16 KB in two chips, the common kind
        case 32 * 1024:
            cartType = 4;
            break;  // 5200 32 KB
        case 40 * 1024:
            cartType = 7;
            break;  // 5200 40 KB (Bounty Bob)
        default:
            break;
    }
    if (cartType)
        c_.options << QStringLiteral("-cart-type") << QString::number(cartType);
    else
        c_.notes << QStringLiteral("5200 cartridge of %1 bytes: no 5200 type has that size, left to atari800")
                        .arg(size);
}

void Builder::machineAndMemory(std::optional<qint32> tv) {
    const std::optional<qint32> machine = number(QStringLiteral("sysMachineType"));
    if (!machine) return;
    // 0 and 1 are the 400/800 with OS A or B and 2 the XL/XE; 3 is handled by forRequest before
    // this point. Out of range, neither a machine option nor an OS choice is added.
    if (*machine < 0 || *machine > 2) return notUnderstood(QStringLiteral("sysMachineType"), *machine);

    const bool xl = *machine == 2;
    const QString memoryName = QStringLiteral("sysRAMSize") + (xl              ? QStringLiteral("XLXE")
                                                               : *machine == 0 ? QStringLiteral("OSA")
                                                                               : QStringLiteral("OSB"));
    const auto kind = xl ? Atari800Memory::Machine::XlXe : Atari800Memory::Machine::Atari800;
    // Kept as the plain machine option when the memory value is absent or not positive.
    Atari800Memory::Fit fit = Atari800Memory::standard(kind);
    if (const std::optional<qint32> memory = number(memoryName)) {
        if (*memory <= 0) {
            notUnderstood(memoryName, *memory);
        } else {
            fit = Atari800Memory::fit(kind, *memory);
            // Example: sysRAMSizeOSA 50 lies 2 K from both 48 and 52. fit keeps the first of
            // equally near sizes, so the result is 48 K and the note "no 50 K 400/800, 48 K
            // instead". 321 is reported as 320.
            if (fit.size != *memory)
                c_.notes << QStringLiteral("%1 %2: atari800 has no %2 K %3, %4 K instead")
                                .arg(memoryName)
                                .arg(*memory)
                                .arg(xl ? QStringLiteral("XL/XE") : QStringLiteral("400/800"))
                                .arg(fit.size == 321 ? 320 : fit.size);
        }
    }
    c_.options << fit.options;
    // These lines are non-empty only for sizes no option carries; main writes them into the run's
    // configuration file.
    c_.configLines << fit.configLines;
    // The XL/XE option brings its own OS, so only the 400/800 picks a revision.
    if (!xl) operatingSystem(*machine, tv);
}

// Revision A or B of the 400/800 OS. Asking for one atari800 has no ROM of
// would leave the machine without an OS, so then atari800 chooses (its own
// AltirraOS when it has none).
void Builder::operatingSystem(qint32 machine, std::optional<qint32> tv) {
    QList<std::pair<QString, QString>> wanted;  // ROM setting, -800-rev value
    if (machine == 1) {
        wanted = {{QStringLiteral("ROM_OS_B_NTSC"), QStringLiteral("b-ntsc")}};
    } else {
        wanted = {{QStringLiteral("ROM_OS_A_NTSC"), QStringLiteral("a-ntsc")},
                  {QStringLiteral("ROM_OS_A_PAL"), QStringLiteral("a-pal")}};
        // With PAL the PAL ROM is tried first, and NTSC remains the fallback: tv 312 with only
        // ROM_OS_A_NTSC known gives -800-rev a-ntsc.
        if (tv == PAL) std::swap(wanted[0], wanted[1]);
    }
    for (const auto& [rom, revision] : wanted) {
        if (host_.roms.contains(rom)) {
            c_.options << QStringLiteral("-800-rev") << revision;
            return;
        }
    }
    c_.notes << QStringLiteral(
                    "sysMachineType %1: atari800 has no ROM of OS rev. %2 and chooses the OS itself")
                    .arg(machine)
                    .arg(machine == 1 ? QLatin1Char('B') : QLatin1Char('A'));
}

void Builder::tvSystem(std::optional<qint32> tv) {
    if (!tv) return;
    if (*tv == NTSC)
        c_.options << QStringLiteral("-ntsc");
    else if (*tv == PAL)
        c_.options << QStringLiteral("-pal");
    else
        notUnderstood(QStringLiteral("sysTVMode"), *tv);
}

void Builder::basic() {
    const std::optional<qint32> disable = number(QStringLiteral("sysDisableBasic"));
    if (!disable) return;
    // The registry value disables, so 0 means BASIC on.
    if (*disable == 0)
        c_.options << QStringLiteral("-basic");
    else if (*disable == 1)
        c_.options << QStringLiteral("-nobasic");
    else
        notUnderstood(QStringLiteral("sysDisableBasic"), *disable);
}

void Builder::cartridge() {
    const std::optional<QString> path = text(QStringLiteral("fileRomCartridge"));
    if (!path || path->isEmpty()) return;
    // A path that no drive maps is noted rather than passed, so atari800 never gets a Windows
    // path.
    const QString host = host_.hostPath ? host_.hostPath(*path) : QString();
    if (host.isEmpty())
        c_.notes << QStringLiteral("fileRomCartridge %1: no drive holds it").arg(*path);
    else
        c_.options << QStringLiteral("-cart") << host;
}

// Artifacting is drawn by atari800's TV effect "ntsc-old", which has the four
// modes of the setting; it takes it for PAL as well (not in its help text).
void Builder::screen() {
    if (const std::optional<qint32> artifact = number(QStringLiteral("screenArtifactMode"))) {
        if (*artifact == 0)
            c_.options << QStringLiteral("-artif") << QStringLiteral("0");
        else if (*artifact >= 1 && *artifact <= 4)
            c_.options << QStringLiteral("-ntsc-artif") << QStringLiteral("ntsc-old")
                       << QStringLiteral("-pal-artif") << QStringLiteral("ntsc-old")
                       << QStringLiteral("-artif") << QString::number(*artifact);
        else if (*artifact != -1)  // -1: none chosen
            notUnderstood(QStringLiteral("screenArtifactMode"), *artifact);
    }
    // Any non-negative stretch value is only noted; negative ones pass without a note.
    if (const std::optional<qint32> stretch = number(QStringLiteral("screenStretchMode"));
        stretch && *stretch >= 0)
        c_.notes << QStringLiteral("screenStretchMode %1: atari800 has no such setting").arg(*stretch);
}

// atari800 mounts the disk images it is given in order, D1: first; the file
// given comes first, then the drives' images that it is not.
void Builder::drivesAndFiles() {
    QList<std::pair<int, QString>> disks;  // drive, host path
    for (int drive = 1; drive <= 8; ++drive) {
        const QString name = QStringLiteral("pathDiskDrive%1").arg(drive);
        const std::optional<QString> path = text(name);
        // "Off" in any case means an empty drive, just like an empty or missing value.
        if (!path || path->isEmpty() || path->compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0)
            continue;
        const QString host = host_.hostPath ? host_.hostPath(*path) : QString();
        if (host.isEmpty())
            c_.notes << QStringLiteral("%1 %2: no drive holds it").arg(name, *path);
        else
            disks.append({drive, host});
    }
    c_.files = request_.files;
    // Compared as exact strings. Empty host paths were skipped above, so an empty file list
    // matches no disk.
    const QString given = request_.files.value(0);
    for (qsizetype i = 0; i < disks.size(); ++i) {
        if (disks[i].second == given) {
            disks.move(i, 0);
            break;
        }
    }
    for (qsizetype i = 0; i < disks.size(); ++i) {
        // Skipped when already among the files, so no image is mounted twice. Example: drive 2
        // holds X, drive 5 holds Y, and Y is given. The files become Y, X, and the only note is
        // "pathDiskDrive5 goes to D1".
        if (!c_.files.contains(disks[i].second)) c_.files << disks[i].second;
        if (disks[i].first != i + 1)
            c_.notes << QStringLiteral("pathDiskDrive%1 goes to D%2: atari800 takes the disks in order")
                            .arg(disks[i].first)
                            .arg(i + 1);
    }
}

}  // namespace

bool isBasicListing(const QString& file) {
    const QString type = ending(file);
    return type == QLatin1String(".bas") || type == QLatin1String(".lst");
}

Command forRequest(const Request& request, const Host& host) {
    Command c;
    if (request.windowed) c.options << QStringLiteral("-windowed");
    // value(0) is empty when no file is given, which is no listing. A listing takes no registry
    // value at all, not even the machine or TV.
    if (isBasicListing(request.files.value(0))) {
        c.options << QStringLiteral("-basic");
        c.files = request.files;
        return c;
    }
    Builder b(request, host, c);
    // An absent sysMachineType compares unequal to 3, so only a stored 3 or an .a52 first file
    // picks the 5200.
    if (b.number(QStringLiteral("sysMachineType")) == 3 ||
        ending(request.files.value(0)) == QLatin1String(".a52")) {
        b.machine5200();
        return c;
    }
    // Read once: machineAndMemory needs it for the OS revision and tvSystem for the option.
    const std::optional<qint32> tv = b.number(QStringLiteral("sysTVMode"));
    b.machineAndMemory(tv);
    b.tvSystem(tv);
    b.basic();
    b.cartridge();
    b.screen();
    b.drivesAndFiles();
    return c;
}

}  // namespace Atari800Options
