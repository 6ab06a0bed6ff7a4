#include "db/statement_cache.h"

#include "db/dialect.h"
#include "db/sql_lexer.h"

namespace tav::db {

namespace {

constexpr qsizetype kPreparedLimit = 64;
constexpr qsizetype kMarkedLimit = 256;

// The first word of code (a statement's code mask), lower case.
QString leadingWord(const QString &code)
{
    qsizetype begin = 0;
    while (begin < code.size() && (code[begin].isSpace() || code[begin] == u'('))
        ++begin;
    qsizetype end = begin;
    while (end < code.size() && code[end].isLetter())
        ++end;
    return code.mid(begin, end - begin).toLower();
}

void freeHandle(SQLHSTMT handle)
{
    if (handle != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
}

// Removes the least recently used entry once `map` holds `limit`.
template <typename Entry, typename Drop>
void makeRoom(QHash<QString, Entry> &map, qsizetype limit, Drop drop)
{
    if (map.size() < limit)
        return;
    auto oldest = map.begin();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->used < oldest->used)
            oldest = it;
    drop(*oldest);
    map.erase(oldest);
}

// A statement prepared once for the cache's own use; none when it cannot be.
SQLHSTMT preparedQuery(SQLHDBC dbc, const QString &query)
{
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (query.isEmpty() || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle)))
        return SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLPrepareW(handle, odbc::wide(query), SQLINTEGER(query.size())))) {
        freeHandle(handle);
        return SQL_NULL_HSTMT;
    }
    return handle;
}

// Runs a prepared query of the cache; its first column when `value`.
SQLRETURN runQuery(SQLHSTMT handle, SQLBIGINT *value, SQLLEN *indicator)
{
    SQLRETURN rc = SQLExecute(handle);
    if (SQL_SUCCEEDED(rc) && value) {
        rc = SQLFetch(handle);
        if (SQL_SUCCEEDED(rc))
            rc = SQLGetData(handle, 1, SQL_C_SBIGINT, value, 0, indicator);
    }
    return rc;
}

}  // namespace

StatementCache::StatementCache(SQLHDBC dbc, const Dialect &dialect) : dbc_(dbc), dialect_(dialect)
{
    reloadQuery_ = preparedQuery(dbc_, dialect.schemaReloadQuery());
    if (reloadQuery_ != SQL_NULL_HSTMT)
        versionQuery_ = preparedQuery(dbc_, dialect.schemaVersionQuery());
    // Prepared here rather than begun by the driver, which parses its own
    // begin and commit anew for every transaction.
    if (versionQuery_ != SQL_NULL_HSTMT) {
        beginRead_ = preparedQuery(dbc_, QStringLiteral("begin"));
        commitRead_ = preparedQuery(dbc_, QStringLiteral("commit"));
    }
}

StatementCache::~StatementCache()
{
    dropSchemaDependent();
    freeHandle(versionQuery_);
    freeHandle(reloadQuery_);
    freeHandle(beginRead_);
    freeHandle(commitRead_);
}

bool StatementCache::beginRead()
{
    if (beginRead_ == SQL_NULL_HSTMT || commitRead_ == SQL_NULL_HSTMT)
        return false;
    // Fails inside a transaction begun by a statement of the caller's: that
    // one is left as it is.
    const bool begun = SQL_SUCCEEDED(runQuery(beginRead_, nullptr, nullptr));
    SQLFreeStmt(beginRead_, SQL_CLOSE);
    return begun;
}

void StatementCache::endRead()
{
    // Nothing was written: the end only lets go of the lock.
    const bool committed = SQL_SUCCEEDED(runQuery(commitRead_, nullptr, nullptr));
    SQLFreeStmt(commitRead_, SQL_CLOSE);
    if (!committed) {
        // The lock must not stay held: other connections could not write.
        const SQLHSTMT rollback = preparedQuery(dbc_, QStringLiteral("rollback"));
        runQuery(rollback, nullptr, nullptr);
        freeHandle(rollback);
    }
}

Status StatementCache::statementsFor(const QString &sql, QList<SentStatement> &out)
{
    if (auto it = marked_.find(sql); it != marked_.end()) {
        it->used = ++clock_;
        out = it->statements;
        return {};
    }
    // What no statement starting so can do: change the schema.
    static const QStringList unchanging = {QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                           QStringLiteral("delete"), QStringLiteral("replace"), QStringLiteral("with")};
    out.clear();
    for (const QString &text : dialect_.rewrite(sql)) {
        SentStatement statement;
        if (Status st = parseMarkers(text, statement.marked); !st)
            return st;
        const QString code = codeMask(statement.marked.text);
        const QString word = leadingWord(code);
        // One statement only: a prepared text runs its first statement alone.
        statement.select = versionQuery_ != SQL_NULL_HSTMT && word == u"select" && !code.contains(u';');
        statement.mayChangeSchema = !unchanging.contains(word);
        out.append(std::move(statement));
    }
    makeRoom(marked_, kMarkedLimit, [](Marked &) {});
    marked_.insert(sql, Marked{out, ++clock_});
    return {};
}

Status StatementCache::checkSchema(Stage failStage, bool &current)
{
    current = false;
    if (versionQuery_ == SQL_NULL_HSTMT)
        return {};
    SQLBIGINT version = 0;
    SQLLEN indicator = 0;
    SQLRETURN rc = runQuery(versionQuery_, &version, &indicator);
    SQLHSTMT failed = versionQuery_;
    const bool changed = !SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA || version_ != std::int64_t(version);
    if (changed) {
        dropSchemaDependent();
        if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) {
            rc = runQuery(reloadQuery_, nullptr, nullptr);
            failed = reloadQuery_;
        }
    }
    Status st;
    if (!SQL_SUCCEEDED(rc)) {
        const Error e = odbc::errorFrom(SQL_HANDLE_STMT, failed,
                                        QStringLiteral("Az SQL utasítás végrehajtása nem sikerült."), failStage);
        if (e.isTransient())
            st = e;
    }
    SQLFreeStmt(versionQuery_, SQL_CLOSE);
    SQLFreeStmt(reloadQuery_, SQL_CLOSE);
    if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) {
        version_ = std::int64_t(version);
        current = true;
    }
    return st;
}

std::optional<PreparedStatement> StatementCache::take(const QString &key)
{
    const auto it = prepared_.find(key);
    if (it == prepared_.end())
        return std::nullopt;
    PreparedStatement statement = std::move(it->statement);
    prepared_.erase(it);
    return statement;
}

void StatementCache::keep(const QString &key, PreparedStatement statement)
{
    if (!prepared_.contains(key))
        makeRoom(prepared_, kPreparedLimit, [](Kept &k) { freeHandle(k.statement.handle); });
    Kept &slot = prepared_[key];
    freeHandle(slot.statement.handle);  // none unless the same text ran again while this one was out
    slot = Kept{std::move(statement), ++clock_};
}

void StatementCache::sending(const SentStatement &statement)
{
    if (statement.mayChangeSchema)
        dropSchemaDependent();
}

void StatementCache::dropSchemaDependent()
{
    for (Kept &k : prepared_)
        freeHandle(k.statement.handle);
    prepared_.clear();
    declared_.clear();
    version_.reset();
}

}  // namespace tav::db
