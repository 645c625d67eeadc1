// Writes a catalogue file from the schema and the delivered rows:
//   orvalle-make-catalogue OUT.mdb schema.sql rows.sql
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/CommandLineOptions.h"
#include "store/NoCaseText.h"

// Loads the whole SQL file into memory and hands it to sqlite3_exec, which runs its statements one
// after another and stops at the first that fails; the message SQLite gives is printed with the
// file's path and then freed.
static bool runFile(sqlite3* db, const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    char* error = nullptr;
    if (sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", path, error ? error : "error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

static const char* const kUsage =
    "usage: orvalle-make-catalogue OUT.mdb FILE.sql...\n"
    "\n"
    "Writes a catalogue file from SQL files run in order (the schema, then the\n"
    "delivered rows). OUT.mdb is replaced only when every file ran.\n";

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage); end >= 0) return end;
    if (argc < 3) return CommandLineOptions::refuse(kUsage);
    const std::string out = argv[1];
    // The catalogue is built under OUT.mdb.new; a leftover from an earlier run is removed first so
    // that SQLite opens a new, empty file.
    const std::string temp = out + ".new";
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", temp.c_str());
        return 1;
    }
    NoCaseText::registerOn(db);  // the Programs indexes are ordered by it
    bool ok = true;
    // Files run in the order given, and the loop ends at the first failure.
    for (int i = 2; i < argc && ok; ++i) ok = runFile(db, argv[i]);
    // Leave a single self-contained file behind.
    if (ok)
        ok = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;", nullptr,
                          nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // OUT.mdb is touched only by the rename, after every step succeeded; on any failure the
    // temporary file is deleted and the exit status is 1.
    if (!ok || std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
