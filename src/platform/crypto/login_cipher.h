#pragma once
// The login streams of the `users` and `jog_prg` tables.
//
// Both begin with the user's 3-character key. The password stream keeps no
// password that could be read back: after the key comes a salted
// PBKDF2-HMAC-SHA256 verifier, checked in constant time:
//
//   KKK$1$<iterations>$<salt, base64>$<derived key, base64>
//
// The rights stream stays readable and carries a tag that a site secret
// keys, so a stream changed outside the system is detected:
//
//   KKK<n in 4 characters><rights, %XX for bytes outside blank to ~, % and $>$1$<tag, base64>
//
// tag = HMAC-SHA256 over "userid:prgid", the key, the count and the rights
// bytes, with the key HKDF-SHA256(site secret, "tavirka/jogok/1:" + userid).
// It binds the stream to its row: users whose ids end in the same three
// digits share a key, but not a tag, and the rights of one program do not
// open another. All of it is printable ASCII and fits a varchar column.
//
// Both kinds take the user id and build the key from it themselves. The
// outcomes are those the login tells the user about: a password stream of
// another key ("Hiba: a hozzáférési jogok nem egyértelműek!"), one that
// cannot be read ("hozzáférési jelszó kódolási hiba: " + error), a changed
// rights stream ("Hiba: babrált kód"), an unreadable one ("hozzáférési jog: "
// + error).

#include "platform/core/io_result.h"

#include <QByteArray>
#include <QString>

namespace tav {

// The site secret a site starts with (tav3.ini's SiteSecret): the demo's and
// the update packages' rights streams are sealed with it until the site
// chooses its own.
inline constexpr const char *kDefaultSiteSecret = "tavirka-alap-pecset";

// A password holds 1 to 20 characters, blanks at either end not counted.
inline constexpr int kMaxPasswordLength = 20;

// The user's 3-character key: the last three decimal digits of the user id.
QString loginKey(qint64 userid);

// Whether the cryptographic primitives of the streams can be used.
bool loginCipherAvailable();

// A new password stream of the user `userid` for `password` (a fresh salt
// each time). Fails when the password is empty or longer than
// kMaxPasswordLength once its surrounding blanks are dropped.
IoResult<QString> makePasswordStream(qint64 userid, const QString &password);

enum class PasswordCheck {
    Right,       // the stream belongs to the key and the password matches
    Wrong,       // the password does not match (an empty stream matches nothing)
    ForeignKey,  // the stream is readable but does not begin with the user's key
    Unreadable,  // the stream cannot be read; error says why
};

struct PasswordResult {
    PasswordCheck check;
    QString error;  // Unreadable only
};

// Checks `password` (surrounding blanks dropped, letter case counted) against
// the stored `stream` of the user `userid`.
PasswordResult verifyPassword(qint64 userid, const QString &stream, const QString &password);

// A rights stream holding `rights` (at most 9999 bytes) for the `jog_prg` row
// of user `userid` and program `prgid`, sealed with `siteSecret`. Fails when
// the secret is empty.
IoResult<QString> makeRightsStream(const QByteArray &siteSecret, qint64 userid, qint64 prgid, const QByteArray &rights);

enum class RightsCheck {
    Ok,          // rights holds the rights string (empty for an empty stream)
    Tampered,    // not this row's stream, or changed after it was sealed
    Unreadable,  // the stream cannot be read or the secret is missing; error says why
};

struct RightsResult {
    RightsCheck check;
    QByteArray rights;  // Ok only
    QString error;      // Unreadable only
};

RightsResult openRightsStream(const QByteArray &siteSecret, qint64 userid, qint64 prgid, const QString &stream);

}  // namespace tav
