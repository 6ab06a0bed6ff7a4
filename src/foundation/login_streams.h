#pragma once
// Writing a user's login streams (login_cipher.h): the password stream of the
// `users` row and the rights stream of each `jog_prg` row of the user. The
// one writer for everyone who sets them: the demo database, the update
// packages and the administration of users.
//
// The rights streams are sealed with the site secret, the key `SiteSecret`
// of the start-up file tav3.ini (section Defaults). A site that changes it
// writes its users' rights streams again with the new value.

#include "db/connection.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tav {

// The rights string of one program of a user.
struct ProgramRights {
    qint64 prgid = 0;
    QByteArray rights;
};

// The site secret of the working folder's tav3.ini; empty when the key is
// missing, and then no rights stream can be written or read.
QByteArray siteSecret();
QByteArray siteSecret(const QString &iniFile);

// Writes, in one transaction, the password stream of user `userid` for
// `password` (when it is not empty) and the rights stream of each program of
// `rights`, into the user's `jog_prg` row of that program (a row is made,
// with status 'E', when the user has none). Nothing is written when a stream
// cannot be made (an empty secret, a password longer than 20 characters) or
// a statement fails.
db::Status writeLoginStreams(db::Connection &connection, const QByteArray &siteSecret, qint64 userid,
                             const QString &password, const QList<ProgramRights> &rights);

}  // namespace tav
