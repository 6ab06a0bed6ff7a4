/*
 * Opens, owns and closes one ODBC connection handle, together with the statement cache and the
 * dialect that go with it. Both open() overloads only build a connection string; connect() closes
 * what was open, checks the name, logs in and asks the driver which DBMS it reached. The members
 * are filled in only after the login has succeeded, so a failed open leaves the object closed. A
 * null dbc_ is what marks the closed state for close() and linkLost().
 */
#include "db/connection.h"

#include "db/dialect.h"
#include "db/odbc_environment.h"
#include "db/statement_cache.h"

#include <QRegularExpression>

namespace tav::db {

namespace {

// ODBC forbids these in data-source names; refusing them also keeps a name
// from carrying further attributes into the connection string.
bool validDataSourceName(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral("[\\[\\]{}(),;?*=!@\\\\\\x00-\\x1f]"));
    return !name.trimmed().isEmpty() && !bad.match(name).hasMatch();
}

// A connection-string value, braced when it holds characters that would
// otherwise end it or start a new attribute.
QString attributeValue(const QString &v)
{
    static const QRegularExpression special(QStringLiteral("[;{}=\\[\\]]|^\\s|\\s$"));
    if (!special.match(v).hasMatch())
        return v;
    // A closing brace inside the value is doubled so that it does not end the braced part: a;b}
    // becomes {a;b}}}. A plain or empty value has already been returned as it is.
    QString escaped = v;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

void wipe(QString &s)
{
    s.fill(QChar(u'\0'));
    s.clear();
}

SQLHDBC dbcOf(void *p)
{
    return static_cast<SQLHDBC>(p);
}

}  // namespace

Connection::Connection() = default;

// Defined here and not in the header, which only forward-declares StatementCache: destroying
// cache_ needs the complete type.
Connection::~Connection()
{
    close();
}

// Nulling the source's handle makes its later close() return at once, so the handle is freed once
// only.
Connection::Connection(Connection &&other) noexcept
    : dbc_(std::exchange(other.dbc_, nullptr)),
      cache_(std::move(other.cache_)),
      dataSource_(std::move(other.dataSource_)),
      dialect_(std::exchange(other.dialect_, nullptr))
{
}

Connection &Connection::operator=(Connection &&other) noexcept
{
    // Without this test a self-assignment would close the very connection it is meant to keep.
    if (this != &other) {
        close();
        dbc_ = std::exchange(other.dbc_, nullptr);
        cache_ = std::move(other.cache_);
        dataSource_ = std::move(other.dataSource_);
        dialect_ = std::exchange(other.dialect_, nullptr);
    }
    return *this;
}

Status Connection::open(const QString &dataSource)
{
    // The name goes in unchecked here, but connect() validates it before the string reaches the
    // driver.
    return connect(dataSource, QLatin1String("DSN=") + dataSource.trimmed() + QLatin1Char(';'));
}

Status Connection::open(const QString &dataSource, const QString &user, const QString &password)
{
    QString cs = QLatin1String("DSN=") + dataSource.trimmed() + QLatin1String(";UID=") + attributeValue(user)
        + QLatin1String(";PWD=") + attributeValue(password) + QLatin1Char(';');
    Status st = connect(dataSource, cs);
    wipe(cs);
    return st;
}

Status Connection::connect(const QString &dataSource, const QString &connectionString)
{
    // Runs before the name is checked, so even an invalid name ends the previous connection.
    close();
    const QString name = dataSource.trimmed();
    if (!validDataSourceName(name))
        return Error(QStringLiteral("Érvénytelen adatforrásnév: \"%1\"").arg(dataSource), {}, Stage::Connect);

    SQLHENV env = odbc::environment();
    if (env == SQL_NULL_HENV)
        return Error(QStringLiteral("Az ODBC környezet nem hozható létre."), {}, Stage::Connect);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        return odbc::errorFrom(SQL_HANDLE_ENV, env, QStringLiteral("Az ODBC kapcsolat nem hozható létre."),
                               Stage::Connect);

    // The completed string the driver could hand back holds the password:
    // ask for none.
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, odbc::wide(connectionString), SQL_NTS, nullptr, 0,
                                           nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostic records belong to the handle, so they are read before it is freed.
        Error e = odbc::errorFrom(SQL_HANDLE_DBC, dbc, QStringLiteral("Csatlakozási hiba: %1").arg(name),
                                  Stage::Connect);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return e;
    }

    SQLWCHAR dbms[128] = {};
    SQLSMALLINT len = 0;
    SQLGetInfoW(dbc, SQL_DBMS_NAME, dbms, sizeof(dbms), &len);
    // The driver gives the length in bytes and, for a cut-off name, the full length: 12 bytes of
    // two-byte characters make 6, and the cap of 127 keeps the read inside the buffer.
    const QString dbmsName = odbc::fromWide(dbms, qMin<qsizetype>(len / sizeof(SQLWCHAR), 127));

    dbc_ = dbc;
    dataSource_ = name;
    dialect_ = &dialectForDbms(dbmsName);
    cache_ = std::make_unique<StatementCache>(dbc, *dialect_);
    return {};
}

void Connection::close()
{
    if (!dbc_)
        return;
    // Its statements belong to the connection: freed before it goes.
    cache_.reset();
    // A handle that is still connected cannot be freed, so the disconnect comes first.
    SQLDisconnect(dbcOf(dbc_));
    SQLFreeHandle(SQL_HANDLE_DBC, dbcOf(dbc_));
    dbc_ = nullptr;
    dataSource_.clear();
    dialect_ = nullptr;
}

bool Connection::linkLost() const
{
    if (!dbc_)
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A driver that cannot answer counts as a live link; the next statement then shows the truth.
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(dbcOf(dbc_), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return false;
    return dead == SQL_CD_TRUE;
}

}  // namespace tav::db
