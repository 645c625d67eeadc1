// Writes a catalogue file from the schema and the delivered rows:
//   orvalle-make-catalogue OUT.mdb schema.sql rows.sql
#include "store/NoCaseText.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.mdb FILE.sql...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string temp = out + ".new";
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", temp.c_str());
        return 1;
    }
    NoCaseText::registerOn(db);  // the list index is ordered by it
    bool ok = true;
    for (int i = 2; i < argc && ok; ++i)
        ok = runFile(db, argv[i]);
    // Leave a single self-contained file behind.
    if (ok)
        ok = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;", nullptr, nullptr,
                          nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok || std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
