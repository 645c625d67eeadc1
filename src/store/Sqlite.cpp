/*
 * Wraps SQLite's C handles so that each one is released by its owner's destructor, and each
 * failure becomes RuntimeError 3049 carrying the file path and SQLite's message. A Connection
 * opens the file and registers the catalogue collation. Statements are prepared against a
 * Connection and report failures through its fail. A Transaction runs BEGIN IMMEDIATE on it and
 * rolls back unless commit ran.
 */
#include "store/Sqlite.h"

#include "platform/RuntimeError.h"
#include "store/NoCaseText.h"

#include <sqlite3.h>

namespace sqlite {
namespace {
constexpr int DatabaseErrorNumber = 3049;  // "cannot open database" family of the engine errors
}

Connection::Connection(const QString& hostPath) : path_(hostPath) {
    // Without SQLITE_OPEN_CREATE a missing file fails to open; NOMUTEX gives the connection no
    // mutex of its own, so only one thread at a time may use it.
    const int rc = sqlite3_open_v2(hostPath.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // A handle is usually returned even when opening fails, and it must still be closed; only
        // when memory ran out is there no handle to ask for a message.
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw RuntimeError(DatabaseErrorNumber, QStringLiteral("Cannot open %1: %2").arg(hostPath, message));
    }
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_extended_result_codes(db_, 1);
    NoCaseText::registerOn(db_);
}

void Connection::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::exec(const char* sql) {
    char* error = nullptr;
    // SQLite allocates the error text, so it is freed before the throw.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "error");
        sqlite3_free(error);
        throw RuntimeError(DatabaseErrorNumber, QStringLiteral("%1: %2").arg(path_, message));
    }
}

qint64 Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }

void Connection::fail(const QString& what) const {
    throw RuntimeError(DatabaseErrorNumber,
                       QStringLiteral("%1: %2 (%3)").arg(path_, QString::fromUtf8(sqlite3_errmsg(db_)), what));
}

Statement::Statement(Connection& db, const char* sql) : db_(&db) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
        db.fail(QString::fromUtf8(sql));
}

// The moved-from object keeps a null statement, which finalize in its destructor ignores.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
            case QMetaType::Long:
                // Bool and the listed integer types bind as 64-bit integers (true binds as 1);
                // ULongLong and every other type fall to the text branch.
                rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, index, value.toDouble());
                break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed at the
                // end of this block.
                rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
    }
    if (rc != SQLITE_OK)
        db_->fail(QStringLiteral("bind %1").arg(index));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    db_->fail(QString::fromUtf8(sqlite3_sql(stmt_)));
}

void Statement::run() {
    while (step()) {
    }
}

// Bindings are cleared as well, so a reused statement binds NULL for any parameter that is not
// bound again.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

QVariant Statement::value(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        default:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                              sqlite3_column_bytes(stmt_, i)));
    }
}

qint64 Statement::integer(int i) const { return sqlite3_column_int64(stmt_, i); }

QByteArrayView Statement::utf8(int i) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return text ? QByteArrayView(text, sqlite3_column_bytes(stmt_, i)) : QByteArrayView();
}

// IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy timeout,
// rather than partway through the writes.
Transaction::Transaction(Connection& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (open_) {
        try {
            db_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

// open_ is cleared only after COMMIT succeeds, so a failed COMMIT leaves the rollback to the
// destructor.
void Transaction::commit() {
    db_.exec("COMMIT");
    open_ = false;
}

}  // namespace sqlite
