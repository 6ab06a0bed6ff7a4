/*
 * Turns a user's password and program rights into text streams and stores them with statements
 * whose values are bound by marker name. The password goes first, then each program in list order,
 * all inside one transaction that is committed only after the last write. An early return leaves
 * that transaction uncommitted, so a failure on the third program also undoes the password and the
 * first two.
 */
#include "foundation/login_streams.h"

#include "db/markers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "foundation/utility.h"
#include "platform/core/file_paths.h"
#include "platform/crypto/login_cipher.h"

#include <QDir>

namespace tav {

namespace {

db::Error streamError(const QString &why)
{
    return db::Error(QStringLiteral("A belépési kód nem készíthető el: %1").arg(why), {}, db::Stage::Prepare);
}

db::Status writeRights(db::Connection &connection, const QByteArray &secret, qint64 userid, const ProgramRights &program)
{
    const IoResult<QString> stream = makeRightsStream(secret, userid, program.prgid, program.rights);
    if (!stream)
        return streamError(stream.error());
    const db::MapResolver values{{QStringLiteral("userid"), Value::number(userid)},
                                 {QStringLiteral("prgid"), Value::number(program.prgid)},
                                 {QStringLiteral("jogok"), Value::character(stream.value())}};
    db::StatementResults updated;
    // The update's row count decides whether a row must be made: a count of 1 returns here, while
    // a count of 0 with a good status falls through to the insert. A failed update also returns
    // here, so an error is never taken for a missing row.
    if (db::Status st = db::execute(connection,
                                    QStringLiteral("update jog_prg set jogok= ?jogok where userid= ?userid and prgid= ?prgid"),
                                    values, updated);
        !st || updated.rowsAffected > 0)
        return st;
    return db::execute(connection,
                       QStringLiteral("insert into jog_prg (userid, prgid, statusz, jogok) values (?userid, ?prgid, 'E', ?jogok)"),
                       values);
}

}  // namespace

QByteArray siteSecret()
{
    // The path follows the process's current directory at the moment of the call, so changing
    // directory earlier selects another file.
    return siteSecret(resolvePath(QDir::currentPath(), QStringLiteral("tav3.ini")));
}

QByteArray siteSecret(const QString &iniFile)
{
    // Blanks around the value are dropped before it becomes key bytes; an inner blank stays part
    // of the key.
    return txt_sor_be(QStringLiteral("SiteSecret"), iniFile).trimmed().toUtf8();
}

db::Status writeLoginStreams(db::Connection &connection, const QByteArray &secret, qint64 userid, const QString &password,
                             const QList<ProgramRights> &rights)
{
    db::Transaction transaction(connection);
    if (!transaction.begun())
        return transaction.status();
    // An empty password skips this block and keeps the stored stream, so rights can be rewritten
    // alone.
    if (!password.isEmpty()) {
        const IoResult<QString> stream = makePasswordStream(userid, password);
        if (!stream)
            return streamError(stream.error());
        const db::MapResolver values{{QStringLiteral("userid"), Value::number(userid)},
                                     {QStringLiteral("password"), Value::character(stream.value())}};
        if (db::Status st = db::execute(connection, QStringLiteral("update users set password= ?password where userid= ?userid"),
                                        values);
            !st)
            return st;
    }
    for (const ProgramRights &program : rights)
        if (db::Status st = writeRights(connection, secret, userid, program); !st)
            return st;
    return transaction.commit();
}

}  // namespace tav
