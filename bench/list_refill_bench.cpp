// The program list on a large catalogue, timed as users wait for it:
//  - the real program started as a process on a private X server, to its
//    window mapped and to its list drawn, with the catalogue in the OS cache
//    and out of it;
//  - in the real main window on that server: the fill on clicking the tab,
//    and one filter keystroke keeping every row, most rows and few rows, each
//    until the window has painted and nothing more is pending;
// on a catalogue whose rows are stored in name order (as a rebuild writes
// them) and one in random order (edited for years, or imported), with 30,000
// rows in "Games" and 30,000 in "Everything". Each figure is printed beside
// its goal. --window-only leaves out the process starts.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <random>

#include "ProgramStart.h"
#include "XvfbServer.h"
#include "browser/frmMain.h"
#include "platform/CommandLineOptions.h"
#include "platform/settings/Settings.h"
#include "store/Catalogue.h"

namespace {

// Each catalogue holds twice this, 60,000 rows.
constexpr int RowsPerCategory = 30000;
// Each of these runs per order adds a warm and a cold start; both counts are odd, so ms[size / 2]
// in summary is the true middle.
constexpr int StartRuns = 11;
constexpr int WindowRuns = 15;
// Compared in print with the medians of both orders.
constexpr double StartGoalMs = 200;
constexpr double ListGoalMs = 20;

// Titles the way a collection names its files; one in twenty has an accented
// or non-Latin word.
QStringList makeNames(int count, quint64 seed) {
    static const char* words[] = {"Jump",  "Star",  "Raid",  "Boulder", "Pac",     "Miner",
                                  "Zone",  "Quest", "Space", "Castle",  "Dungeon", "Frog",
                                  "Rally", "Tank",  "Laser", "Robot"};
    static const char* nouns[] = {"Attack", "Hunter", "Master", "Escape", "Wars", "Land", "Run", "Maze"};
    static const char* publishers[] = {"Atari", "Datasoft", "Synapse", "Broderbund", "Sierra", "Activision"};
    static const char* others[] = {"Éclair", "Ärger", "Über", "Zoë", "Öl", "Ящик", "Ñandú", "Ísland"};
    std::mt19937_64 random(seed);
    auto pick = [&random](const auto& list) { return QString::fromUtf8(list[random() % std::size(list)]); };
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // One name in twenty starts with an accented or non-Latin word.
        QString name = random() % 20 == 0 ? pick(others) : pick(words);
        name += QLatin1Char(' ') + pick(nouns);
        // Years 1979 to 1993.
        name += QStringLiteral(" (%1)(%2)").arg(1979 + int(random() % 15)).arg(pick(publishers));
        // The index makes every name unique within one call.
        names << name + QStringLiteral(" [%1]").arg(i);
    }
    return names;
}

// A catalogue of 30,000 "Games" and 30,000 "Everything" rows, added in name
// order or in random order.
void writeCatalogue(const QString& hostFolder, const QString& windowsFolder, bool nameOrder) {
    QDir().mkpath(hostFolder);
    // The delivered database is the starting point; it is made writable by its owner so that rows
    // can be added.
    QFile::copy(QStringLiteral(ORVALLE_DELIVERED_DB), hostFolder + "/Atari.mdb");
    QFile(hostFolder + "/Atari.mdb").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    struct Row {
        QString name;
        bool everything;
    };
    QList<Row> rows;
    for (const QString& name : makeNames(RowsPerCategory, 1)) rows.append({name, false});
    for (const QString& name : makeNames(RowsPerCategory, 2)) rows.append({name, true});
    // Name order is case-insensitive and stable; the shuffle has a fixed seed, so the random order
    // is the same on every run.
    if (nameOrder)
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    else
        std::shuffle(rows.begin(), rows.end(), std::mt19937_64(3));
    // Opened through drive D:, which main maps to the host folder d.
    Catalogue db(windowsFolder + "\\Atari.mdb");
    db.addConfig("XP", "D:\\Atari\\");
    // One transaction for all 60,000 inserts, committed at the end.
    auto tx = db.transaction();
    for (const Row& r : rows) {
        NewProgram row;
        row.category = r.everything ? "Everything" : "Games";
        row.tabNumber = r.everything ? 99 : 0;
        row.name = r.name;
        row.fileName1 = "D:\\Atari\\Games\\" + r.name + ".atr";
        db.addProgram(row);
    }
    tx->commit();
}

// Handles events until none is left: the refill, the details panel, the
// list's layout and the paint.
void settle() {
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    QElapsedTimer guard;
    guard.start();
    // processEvents returns true while it handled something; the 2,000 ms guard stops events that
    // never run out (a repeating timer, for instance) from hanging the run.
    while (dispatcher->processEvents(QEventLoop::AllEvents) && guard.elapsed() < 2000) {
    }
}

// Settling first keeps earlier pending work out of the time, and settling afterwards brings the
// layout and the paint into it.
double timed(const std::function<void()>& action) {
    settle();
    QElapsedTimer clock;
    clock.start();
    action();
    settle();
    return clock.nsecsElapsed() / 1e6;
}

void typeInto(QWidget* widget, QChar c) {
    // Key code 0 with a text: the widget sees only the character.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    // sendEvent delivers at once, so the handling starts inside the timed action.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

struct Figure {
    QString label{};
    QList<double> named{}, random{};
    double goal = 0;  // 0: no goal
    QString note{};
};

// A missing figure or any negative one (a start not seen within 10 s) turns the cell into "-". For
// {3, 1, 2}: sorted to {1, 2, 3}, giving "2.0 (1.0-3.0)".
QString summary(QList<double> ms) {
    if (ms.isEmpty() || *std::min_element(ms.begin(), ms.end()) < 0) return QStringLiteral("-");
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(ms[ms.size() / 2], 0, 'f', 1)
        .arg(ms.first(), 0, 'f', 1)
        .arg(ms.last(), 0, 'f', 1);
}

// -1 when empty, which print does not count as within the goal.
double median(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? -1 : ms[ms.size() / 2];
}

void print(const QList<Figure>& figures) {
    std::printf("\n%-48s %-22s %-22s %s\n", "ms, median (min-max)", "name order", "random order", "goal");
    for (const Figure& f : figures) {
        QString goal = f.goal > 0 ? QStringLiteral("<= %1 ms").arg(f.goal) : QStringLiteral("-");
        if (f.goal > 0) {
            // Met only when the medians of both orders exist and are each within the goal.
            const bool met = median(f.named) >= 0 && median(f.named) <= f.goal && median(f.random) >= 0 &&
                             median(f.random) <= f.goal;
            goal += met ? QStringLiteral("  met") : QStringLiteral("  MISSED");
        }
        std::printf("%-48s %-22s %-22s %s\n", qPrintable(f.label + f.note), qPrintable(summary(f.named)),
                    qPrintable(summary(f.random)), qPrintable(goal));
    }
}

}  // namespace

int main(int argc, char** argv) {
    static const char* const usage =
        "usage: list_refill_bench [--window-only]\n"
        "\n"
        "The program list on 30,000 rows in \"Games\" and 30,000 in \"Everything\", stored\n"
        "in name order and in random order: the real program's start on its own Xvfb\n"
        "(warm, and with the catalogue out of the OS cache), then the fill on clicking\n"
        "the tab and filter keystrokes in the real window, each beside its goal.\n"
        "--window-only leaves out the program's starts.\n";
    // --window-only is the only option accepted beyond those of CommandLineOptions.
    if (const int end = CommandLineOptions::check(argc, argv, usage, {"--window-only"}); end >= 0) return end;
    QTemporaryDir root;
    const QString d = root.path() + "/d";
    const QByteArray configDir = QFile::encodeName(root.path() + "/config");
    QDir().mkpath(configDir);
    QFile ini(root.path() + "/config/orvalle.ini");
    ini.open(QIODevice::WriteOnly);
    // D: maps to d, so "D:\Named" and "D:\Random" are the two folders written below.
    ini.write(QString("[Drives]\nC:=%1/c\nD:=%2\n").arg(root.path(), d).toUtf8());
    ini.close();
    qputenv("ORVALLE_CONFIG_DIR", configDir);
    // Reloaded after ORVALLE_CONFIG_DIR is set, so this process uses the drive map above.
    Settings::reload();
    // The load average is printed beside the figures, since a busy machine slows every one of
    // them.
    QFile load("/proc/loadavg");
    load.open(QIODevice::ReadOnly);
    std::printf("Load average before: %s", load.readAll().constData());
    std::printf("Writing two catalogues of %d rows...\n", 2 * RowsPerCategory);
    std::fflush(stdout);
    writeCatalogue(d + "/Named", "D:\\Named", true);
    writeCatalogue(d + "/Random", "D:\\Random", false);

    XvfbServer server;
    const bool x = XvfbServer::available() && server.start();
    // --window-only is recognised only as the first argument.
    const bool startUps = x && !(argc > 1 && QByteArray(argv[1]) == "--window-only");
    QList<Figure> figures;
    if (startUps) {
        ProgramStart start(server.display(), configDir, ORVALLE_EXE);
        Figure mapped{.label = "start-up to the window mapped", .goal = StartGoalMs};
        Figure drawn{.label = "start-up to the list drawn", .goal = StartGoalMs};
        Figure cold{.label = "start-up to the list drawn, catalogue not cached", .goal = StartGoalMs};
        Figure older{.label = "first start without the list index (made once)"};
        for (bool nameOrder : {true, false}) {
            const QString folder = d + (nameOrder ? "/Named" : "/Random");
            // An untimed run that fills the OS cache with the program's own files.
            start.run(folder);  // the program's own files into the OS cache
            for (int i = 0; i < StartRuns; ++i) {
                const ProgramStart::Times t = start.run(folder);
                (nameOrder ? mapped.named : mapped.random) << t.mapped;
                (nameOrder ? drawn.named : drawn.random) << t.drawn;
                // Only the catalogue and its companions leave the cache, so the cold start pays
                // for reading the catalogue alone.
                ProgramStart::dropFromOsCache(folder + "/Atari.mdb");
                (nameOrder ? cold.named : cold.random) << start.run(folder).drawn;
            }
            // An older catalogue, or one whose index a tool dropped.
            const QString copy = d + "/Older";
            // The copy is made again for each of the three runs, so every one of them is a first
            // start without the index.
            for (int i = 0; i < 3; ++i) {
                QDir(copy).removeRecursively();
                QDir().mkpath(copy);
                QFile::copy(folder + "/Atari.mdb", copy + "/Atari.mdb");
                {
                    sqlite::Connection db(copy + "/Atari.mdb");
                    // The connection ends with this block, so the database is closed before the
                    // program opens it.
                    db.exec("DROP INDEX IF EXISTS ProgramsList");
                }
                (nameOrder ? older.named : older.random) << start.run(copy).drawn;
            }
        }
        figures << mapped << drawn << cold << older;
    }
    // With Xvfb the in-process window uses the same server as the starts; without it, Qt draws
    // offscreen.
    if (x) {
        qputenv("DISPLAY", server.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        std::printf("No Xvfb: the start-up is not measured, the window runs offscreen.\n");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // Made only after the variables are set, since the platform is chosen when QApplication is
    // built.
    QApplication app(argc, argv);
    Figure fill{.label = "fill on clicking the tab (30,000 rows)", .goal = ListGoalMs};
    struct Key {
        QChar c;
        const char* label;
    };
    const Key keys[] = {{'(', "keystroke keeping every row"},
                        {'e', "keystroke keeping most rows"},
                        {'q', "keystroke keeping few rows"}};
    QList<Figure> keystrokes;
    for (const Key& k : keys) keystrokes.append(Figure{.label = k.label, .goal = ListGoalMs});
    for (bool nameOrder : {true, false}) {
        QDir::setCurrent(d + (nameOrder ? "/Named" : "/Random"));
        frmMain w;
        w.Form_Load();
        w.show();
        w.activateWindow();
        w.prgList->setFocus();
        settle();
        for (int i = 0; i < WindowRuns; ++i) {
            settle();
            // The untimed switch away ensures that the timed switch back to tab 0 really refills
            // the list.
            w.CategoryTabs->onTabActivate(23);  // "Everything"
            (nameOrder ? fill.named : fill.random) << timed([&w] { w.CategoryTabs->onTabActivate(0); });
        }
        for (int k = 0; k < int(std::size(keys)); ++k) {
            for (int i = 0; i < WindowRuns; ++i) {
                // The filter is cleared and settled before each keystroke, so every keystroke
                // filters the full list.
                w.txtSearch->setText(QString());
                settle();
                w.prgList->setFocus();
                (nameOrder ? keystrokes[k].named : keystrokes[k].random)
                    << timed([&] { typeInto(w.prgList, keys[k].c); });
            }
            // The row count after the keystroke; the random-order pass writes over the name-order
            // one.
            keystrokes[k].note = QStringLiteral(" (%1)").arg(w.prgList->listCount());
        }
    }
    figures << fill << keystrokes;
    print(figures);
    return 0;
}
