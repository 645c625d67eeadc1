// The program list on a large category: first fill, refill after one filter
// keystroke, and start-up to a shown window, on a generated catalogue of
// 30,000 rows in one category.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "BenchMain.h"
#include "browser/frmMain.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "store/Catalogue.h"

namespace {

constexpr int Rows = 30000;

struct Machine {
    QTemporaryDir dir;
    Machine() {
        const QString atari = dir.path() + "/d/Atari";
        QDir().mkpath(atari);
        QDir().mkpath(dir.path() + "/config");
        qputenv("ORVALLE_CONFIG_DIR", (dir.path() + "/config").toUtf8());
        QFile ini(dir.path() + "/config/orvalle.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(QString("[Drives]\nC:=%1/c\nD:=%1/d\n").arg(dir.path()).toUtf8());
        ini.close();
        Settings::reload();
        QFile::copy(QStringLiteral(ORVALLE_DELIVERED_DB), atari + "/Atari.mdb");
        QFile(atari + "/Atari.mdb").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QDir::setCurrent(atari);
        Catalogue db("D:\\Atari\\Atari.mdb");
        db.addConfig("XP", "D:\\Atari\\");
        auto tx = db.transaction();
        NewProgram row;
        row.category = "Games";
        const char* words[] = {"Jump", "Star", "Raid", "Boulder", "Pac", "Miner", "Zone", "Quest"};
        for (int i = 0; i < Rows; ++i) {
            row.name = QString("%1 %2 (%3)").arg(words[i % 8], words[(i / 8) % 8]).arg(i);
            row.fileName1 = "D:\\Atari\\Games\\" + row.name + ".atr";
            db.addProgram(row);
        }
        tx->commit();
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

void BM_FirstFill(benchmark::State& state) {
    machine();
    frmMain w;
    w.Form_Load();
    for (auto _ : state) {
        w.SearchText.clear();
        w.UpdateListBox("Games");
    }
    state.counters["lines"] = w.prgList->listCount();
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond);

void BM_RefillAfterKeystroke(benchmark::State& state) {
    machine();
    frmMain w;
    w.Form_Load();
    for (auto _ : state) {
        state.PauseTiming();
        w.txtSearch->blockSignals(true);
        w.txtSearch->setText(QString());
        w.txtSearch->blockSignals(false);
        w.SearchText.clear();
        state.ResumeTiming();
        w.prgList_KeyPress('j');
    }
    state.counters["lines"] = w.prgList->listCount();
}
BENCHMARK(BM_RefillAfterKeystroke)->Unit(benchmark::kMillisecond);

void BM_StartToShownWindow(benchmark::State& state) {
    machine();
    for (auto _ : state) {
        frmMain w;
        w.Form_Load();
        w.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QApplication> app;
    return runBenchmarks(argc, argv,
                         "usage: list_refill_bench [--benchmark_...]\n"
                         "\n"
                         "The program list on 30,000 rows of one category (offscreen): the first fill,\n"
                         "the refill after one filter keystroke, and start-up to a shown window.\n",
                         [&] { app = std::make_unique<QApplication>(argc, argv); });
}
