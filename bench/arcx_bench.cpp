// orvalle-arcx, the real program started as a process, on one ARC archive
// of small text files (0.5 to 8 KB each, packed by arc itself), against
// `arc x` of the same archive in a fresh folder followed by `sync`, both in
// the same iteration. orvalle-arcx's time runs from its start to its end:
// the reading of the headers, the copy arc unpacks, arc itself, the check of
// each file's size and check sum, the placing and its one sync. Goals: ratio
// <= 3, and time linear in the number of entries: what each entry adds
// beyond the start of the process (about 40 ms, whatever the archive) stays
// about the same from 200 to 5,000 entries, so us_per_entry levels off. ORVALLE_ARCX_BENCH_PROGRAM names
// another build of orvalle-arcx to time instead (an older one, for the figure before).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

#include "BenchMain.h"
#include "ScratchFolder.h"

namespace {

// A settings folder whose drive D: is the scratch folder, so that
// D:\Atari\__NEW is ours; messages go to a file, not to a window.
struct Machine {
    QTemporaryDir root;
    QString atari = root.path() + QStringLiteral("/drive_d/Atari");
    QString arc = QStandardPaths::findExecutable(QStringLiteral("arc"));
    QString arcx = qEnvironmentVariable("ORVALLE_ARCX_BENCH_PROGRAM", QStringLiteral(ORVALLE_ARCX_EXE));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    Machine() {
        QDir().mkpath(atari);
        QDir().mkpath(root.path() + QStringLiteral("/config"));
        QFile ini(root.path() + QStringLiteral("/config/orvalle.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Drives]\nC:=%1/drive_c\nD:=%1/drive_d\n").arg(root.path()).toUtf8());
        ini.close();
        environment.insert(QStringLiteral("ORVALLE_CONFIG_DIR"), root.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("ORVALLE_CMD_MESSAGES"),
                           root.path() + QStringLiteral("/messages.txt"));
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

// Runs a program in a folder to its end, its output thrown away; its exit
// code, or -1 when it did not end normally.
int runIn(const QString& folder, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(machine().environment);
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}

// One archive per size, made once by arc: files of 0.5 to 8 KB of lines of
// words, which arc crunches (it does not always unpack what it squeezed
// from random letters to the same check sum). Empty when arc failed.
QString archiveOf(int entries) {
    static std::map<int, QString> made;
    if (const auto it = made.find(entries); it != made.end()) return it->second;
    const QString source = machine().root.path() + QStringLiteral("/source-%1").arg(entries);
    QDir().mkpath(source);
    static const char* const words[] = {"atari", "game",  "disk",   "cartridge", "player", "score",
                                        "level", "stick", "sound",  "colour",    "screen", "basic",
                                        "tape",  "bank",  "memory", "program"};
    quint32 x = 2024;
    const auto next = [&x] { return x = x * 1103515245u + 12345u; };
    QStringList names;
    for (int i = 0; i < entries; ++i) {
        const int size = 512 + int(next() % (8 * 1024 - 512));
        QByteArray bytes;
        while (bytes.size() < size) {
            for (int w = 0; w < 8; ++w) bytes.append(words[(next() >> 24) % 16]).append(' ');
            bytes.append("\r\n");
        }
        const QString name = QStringLiteral("F%1.TXT").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(source + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes.left(size));
        names.append(name);
    }
    // A hundred names at a time; arc adds to the archive it finds.
    for (qsizetype i = 0; i < names.size(); i += 100)
        if (runIn(source, machine().arc,
                  QStringList{QStringLiteral("a"), QStringLiteral("set.arc")} + names.mid(i, 100)) != 0)
            return made[entries] = QString();
    return made[entries] = source + QStringLiteral("/set.arc");
}

QString freshFolder(const QString& archive) {
    return freshFolderWith(machine().atari + QStringLiteral("/__NEW"), archive, QStringLiteral("SET.ARC"));
}

double arcAndSyncSeconds(const QString& archive) {
    const QString folder = freshFolder(archive);
    QElapsedTimer timer;
    timer.start();
    runIn(folder, machine().arc, {QStringLiteral("x"), QStringLiteral("SET.ARC")});
    QProcess::execute(QStringLiteral("sync"), {});
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_ArcxProcess(benchmark::State& state) {
    const int entries = int(state.range(0));
    if (machine().arc.isEmpty()) {
        state.SkipWithError("arc is not installed (Debian package arc)");
        return;
    }
    const QString archive = archiveOf(entries);
    if (archive.isEmpty()) {
        state.SkipWithError("arc did not make the archive");
        return;
    }
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const QString folder = freshFolder(archive);
        QElapsedTimer timer;
        timer.start();
        const int exitCode = runIn(folder, machine().arcx, {QStringLiteral("-r"), QStringLiteral("SET.ARC")});
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (exitCode != 0 || QDir(folder).count() != uint(entries) + 3) {
            state.SkipWithError("the archive was not wholly unpacked");
            return;
        }
        state.SetIterationTime(seconds);
        ours += seconds;
        reference += arcAndSyncSeconds(archive);
    }
    const double n = double(state.iterations());
    state.counters["arc_x_sync_ms"] = reference / n * 1e3;
    state.counters["ratio"] = ours / reference;
    state.counters["us_per_entry"] = ours / n / entries * 1e6;
    state.SetLabel("goal: ratio <= 3; time linear in the entries");
}

BENCHMARK(BM_ArcxProcess)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv,
                         "usage: arcx_bench [--benchmark_...]\n"
                         "\n"
                         "The real orvalle-arcx on an ARC archive of 200, 1,000 and 5,000 text files of\n"
                         "0.5 to 8 KB (made once by arc) in a scratch folder under TMPDIR, against\n"
                         "`arc x` of the same archive in a fresh folder followed by `sync` in the same\n"
                         "iteration (arc_x_sync_ms). ratio is ours over that pair (goal <= 3); the\n"
                         "time should grow linearly with the entries, so us_per_entry levels off.\n"
                         "ORVALLE_ARCX_BENCH_PROGRAM=PATH times another build of orvalle-arcx.");
}
