// "UnZip/Arc" on one zip of many small files (0.5 to 8 KB each), against
// `unzip -q` of the same zip into a fresh folder followed by `sync`, both
// in the same iteration. The tool's code is the walk of the folder, the
// unpacking, the one sync and the deletion of the archive, as the window
// runs it (without the window). Goals: ratio <= 2, and us_per_file about
// the same from 1,000 to 20,000 files (time linear in the number of files).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>

#include "BenchMain.h"
#include "ScratchFolder.h"
#include "maintenance/FileTools.h"
#include "maintenance/ZipExtractor.h"
#include "maintenance/ZipTestArchive.h"
#include "store/SharedState.h"

namespace {

// A settings folder whose drive D: is the scratch folder, so that
// D:\Atari\__NEW is ours.
struct Machine {
    QTemporaryDir root;
    QString atari = root.path() + QStringLiteral("/drive_d/Atari");
    Machine() {
        QDir().mkpath(atari);
        QDir().mkpath(root.path() + QStringLiteral("/config"));
        QFile ini(root.path() + QStringLiteral("/config/orvalle.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Drives]\nC:=%1/drive_c\nD:=%1/drive_d\n").arg(root.path()).toUtf8());
        ini.close();
        qputenv("ORVALLE_CONFIG_DIR", QFile::encodeName(root.path() + QStringLiteral("/config")));
        AtariFolder = QStringLiteral("D:\\Atari\\");
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

// One zip per size, written once: files of 0.5 to 8 KB of text-like bytes.
QString zipOf(int files) {
    static std::map<int, QString> made;
    if (const auto it = made.find(files); it != made.end()) return it->second;
    std::vector<ZipTest::Entry> entries;
    entries.reserve(size_t(files));
    quint32 x = 2024;
    const auto next = [&x] { return x = x * 1103515245u + 12345u; };
    for (int i = 0; i < files; ++i) {
        QByteArray bytes(512 + int(next() % (8 * 1024 - 512)), Qt::Uninitialized);
        for (char& c : bytes) c = char('A' + (next() >> 24) % 26);
        entries.push_back({QStringLiteral("FILE%1.ATR").arg(i, 5, 10, QLatin1Char('0')).toLatin1(), bytes,
                           ZipTest::Entry::File});
    }
    const QString path = machine().root.path() + QStringLiteral("/set-%1.zip").arg(files);
    ZipTest::write(path, entries);
    return made[files] = path;
}

QString freshFolder(const QString& zip) {
    return freshFolderWith(machine().atari + QStringLiteral("/__NEW"), zip, QStringLiteral("set.zip"));
}

double unzipAndSyncSeconds(const QString& zip) {
    const QString folder = freshFolder(zip);
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), folder});
    QProcess::execute(QStringLiteral("sync"), {});
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_UnpackArchives(benchmark::State& state) {
    const int files = int(state.range(0));
    const QString zip = zipOf(files);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const QString folder = freshFolder(zip);
        QElapsedTimer timer;
        timer.start();
        ZipExtractor XceedZip;
        const QStringList left =
            AtariModules::UnpackArchives(QStringLiteral("D:\\Atari\\__NEW\\"), QStringLiteral("*.zip"), XceedZip);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!left.isEmpty() || QDir(folder).count() != uint(files) + 2) {
            state.SkipWithError("the zip was not wholly unpacked");
            return;
        }
        state.SetIterationTime(seconds);
        ours += seconds;
        reference += unzipAndSyncSeconds(zip);
    }
    const double n = double(state.iterations());
    state.counters["unzip_sync_ms"] = reference / n * 1e3;
    state.counters["ratio"] = ours / reference;
    state.counters["us_per_file"] = ours / n / files * 1e6;
    state.SetLabel("goal: ratio <= 2; us_per_file flat from 1000 to 20000");
}

BENCHMARK(BM_UnpackArchives)->Arg(1000)->Arg(6000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv,
                         "usage: unzip_bench [--benchmark_...]\n"
                         "\n"
                         "\"UnZip/Arc\" on a zip of 1,000, 6,000 and 20,000 files of 0.5 to 8 KB in a\n"
                         "scratch folder under TMPDIR, against `unzip -q` of the same zip into a fresh\n"
                         "folder followed by `sync` in the same iteration (unzip_sync_ms). ratio is ours\n"
                         "over that pair (goal <= 2); us_per_file should stay about the same from 1,000\n"
                         "to 20,000 files.");
}
