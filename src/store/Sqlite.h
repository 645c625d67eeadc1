#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// Thin RAII layer over the SQLite C API. Every value goes in as a bound
// parameter. Failures raise RuntimeError with the database's message.
namespace sqlite {

class Connection;

class Statement {
public:
    Statement(Connection& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    Statement& bind(int index, const QVariant& value);  // 1-based; a null QVariant binds NULL
    template <typename... Values>
    Statement& bindAll(const Values&... values) {
        int i = 0;
        (bind(++i, QVariant::fromValue(values)), ...);
        return *this;
    }

    bool step();  // true while a row is available
    void run();   // steps to the end, for statements without rows
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;  // NULL -> null QVariant; integers -> qint64; text -> QString
    // Without a QVariant, for loops over many rows: NULL gives 0 / an empty view.
    qint64 integer(int i) const;
    QByteArrayView utf8(int i) const;  // valid until the next step

private:
    Connection* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
public:
    // Opens an existing file for reading and writing; never creates one.
    // Every connection knows the catalogue's collation.
    explicit Connection(const QString& hostPath);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql);
    // How long a statement waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds);
    qint64 lastInsertId() const;
    int changes() const;
    [[noreturn]] void fail(const QString& what) const;
    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

// Commits on commit(), rolls back when left without it.
class Transaction {
public:
    explicit Transaction(Connection& db);
    ~Transaction();
    void commit();

private:
    Connection& db_;
    bool open_ = true;
};

}  // namespace sqlite
