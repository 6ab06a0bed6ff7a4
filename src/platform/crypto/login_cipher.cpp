/*
 * Builds and checks two kinds of login text: a salted password verifier and a readable rights
 * string with a keyed tag. The make functions join their fields with '$'; the check functions
 * split the text, test its shape and compare its key with the caller's user id. They then derive
 * the expected bytes again and compare those in constant time. The user and program ids come from
 * the caller, never from the stream, so they must be those of the row the stream was read from.
 * Normalising, deriving and tagging are shared by both directions, and a change to one of these
 * steps makes stored streams stop matching.
 */
#include "platform/crypto/login_cipher.h"

#include <QStringList>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <memory>

namespace tav {

namespace {

// Used for new streams and for the check of an empty one. A stored stream is checked with the
// count written in it, so changing this number leaves older streams usable.
constexpr int kIterations = 200000;
constexpr int kMaxIterations = 10000000;  // a stream may not make a login hang
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// The count field is four characters wide; a fifth digit would push the rights away from offset 7,
// where the reader expects them.
constexpr int kMaxRights = 9999;
const QString kVersion = QStringLiteral("1");
const QChar kSep = QLatin1Char('$');

// The text of the library's last error, for the user's message.
QString lastCryptoError()
{
    // Takes the oldest entry of this thread's error queue; the clear then drops the rest, so that
    // a later failure does not report them.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("a kriptográfiai könyvtár hibát jelzett");
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

// Form C makes a letter typed as base plus accent equal to the composed one: 'e' followed by
// U+0301 becomes U+00E9, one character instead of two. Making and checking must both pass through
// here, or such passwords would not match.
QString normalisedPassword(const QString &password)
{
    return password.trimmed().normalized(QString::NormalizationForm_C);
}

// PBKDF2-HMAC-SHA256 over the password, with the user id joined to the salt
// so that a verifier moved to another user does not match.
std::optional<QByteArray> derive(const QString &password, const QByteArray &salt, qint64 userid, int iterations)
{
    const QByteArray pw = password.toUtf8();
    // For user 42 this is the 16 salt bytes followed by "/42", 19 bytes in all.
    const QByteArray saltAndKey = salt + '/' + QByteArray::number(userid);
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(saltAndKey.constData()),
                          int(saltAndKey.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return std::nullopt;
    return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without error to no bytes, so it has to be refused separately.
    if (!decoded || text.isEmpty())
        return std::nullopt;
    return *decoded;
}

struct PasswordStream {
    QString key;
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<PasswordStream> parsePasswordStream(const QString &stream)
{
    // Base64 contains no '$', so a well-formed stream always splits into exactly five parts. The
    // key is only measured here; verifyPassword compares it with the user.
    const QStringList parts = stream.split(kSep);
    if (parts.size() != 5 || parts[0].size() != 3 || parts[1] != kVersion)
        return std::nullopt;
    bool numeric = false;
    const int iterations = parts[2].toInt(&numeric);
    const auto salt = fromBase64(parts[3]);
    const auto hash = fromBase64(parts[4]);
    // The iteration count is bounded before any derivation runs with it. The salt may have any
    // length but zero, while the hash must have the length derive produces.
    if (!numeric || iterations < 1 || iterations > kMaxIterations || !salt || !hash || hash->size() != kHashBytes)
        return std::nullopt;
    return PasswordStream{parts[0], iterations, *salt, *hash};
}

// The key of the rights tag: HKDF-SHA256 of the site secret for this user.
std::optional<QByteArray> rightsTagKey(const QByteArray &secret, qint64 userid)
{
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), EVP_KDF_free);
    if (!kdf)
        return std::nullopt;
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(EVP_KDF_CTX_new(kdf.get()), EVP_KDF_CTX_free);
    if (!ctx)
        return std::nullopt;
    // The parameters below hold pointers, not copies, so info, digest and the secret must stay
    // alive and unchanged until the derivation has run.
    QByteArray info = "tavirka/jogok/1:" + QByteArray::number(userid);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char *>(secret.constData()), size_t(secret.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(kHashBytes, '\0');
    if (EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), params) != 1)
        return std::nullopt;
    return out;
}

// The tag covers the row the stream belongs to (user and program) and the
// readable part of the stream.
std::optional<QByteArray> rightsTag(const QByteArray &secret, qint64 userid, qint64 prgid, const QByteArray &head,
                                    const QByteArray &rights)
{
    const auto tagKey = rightsTagKey(secret, userid);
    // For user 1042, program 7 and rights "AB" the sealed bytes are "1042:7", a newline, "042   2"
    // and "AB". The rights go in unescaped, so the tag does not depend on how they are spelt in
    // the stream.
    const QByteArray sealed = QByteArray::number(userid) + ':' + QByteArray::number(prgid) + '\n' + head + rights;
    if (!tagKey)
        return std::nullopt;
    QByteArray out(kHashBytes, '\0');
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), tagKey->constData(), int(tagKey->size()),
              reinterpret_cast<const unsigned char *>(sealed.constData()), size_t(sealed.size()),
              reinterpret_cast<unsigned char *>(out.data()), &length)
        || length != kHashBytes)
        return std::nullopt;
    return out;
}

// Bytes the readable part keeps as they are.
bool keptAsIs(char c)
{
    // '%' opens an escape and '$' separates the parts, so neither may stand for itself. Bytes from
    // 0x80 up fail one of the two bounds whether char is signed or not.
    return c >= ' ' && c <= '~' && c != '%' && c != '$';
}

QString escapeRights(const QByteArray &rights)
{
    QString out;
    for (char c : rights) {
        // A '$' becomes %24 and the byte 0xE1 becomes %E1; the cast to uchar keeps high bytes from
        // turning negative.
        if (keptAsIs(c))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Checked by hand because toInt would also take a sign or a blank, as in "+5".
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

std::optional<QByteArray> unescapeRights(const QString &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            // At the end of the text mid gives fewer than two characters, so a cut-off escape such
            // as "%4" is refused.
            const QString hex = text.mid(i + 1, 2);
            if (hex.size() != 2 || !isHexDigit(hex[0]) || !isHexDigit(hex[1]))
                return std::nullopt;
            out += char(hex.toInt(nullptr, 16));
            i += 2;
        } else if (c.unicode() <= 0x7E && keptAsIs(char(c.unicode()))) {
            out += char(c.unicode());
        } else {
            return std::nullopt;
        }
    }
    return out;
}

QString countField(qsizetype n)
{
    // Padded with blanks on the left: 12 becomes "  12". The reader trims them off again.
    return QStringLiteral("%1").arg(n, 4);
}

const QString kNoSecret = QStringLiteral("nincs megadva a jogok titkos kulcsa");
const QString kUnknownFormat = QStringLiteral("ismeretlen formátumú kódolt adat");

}  // namespace

QString loginKey(qint64 userid)
{
    // 1042 gives "042" and -7 gives "007".
    return QStringLiteral("%1").arg(std::llabs(userid) % 1000, 3, 10, QLatin1Char('0'));
}

bool loginCipherAvailable()
{
    EVP_MD *md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_KDF *hkdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF *pbkdf2 = EVP_KDF_fetch(nullptr, "PBKDF2", nullptr);
    EVP_MAC *hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    const bool available = md && hkdf && pbkdf2 && hmac;
    EVP_MD_free(md);
    EVP_KDF_free(hkdf);
    EVP_KDF_free(pbkdf2);
    EVP_MAC_free(hmac);
    // A failed fetch leaves entries in the error queue, which would otherwise turn up in the
    // message of a later failure.
    ERR_clear_error();
    return available;
}

IoResult<QString> makePasswordStream(qint64 userid, const QString &password)
{
    const QString pw = normalisedPassword(password);
    if (pw.isEmpty())
        return IoResult<QString>::failure(QStringLiteral("A jelszó nem lehet üres."));
    if (pw.size() > kMaxPasswordLength)
        return IoResult<QString>::failure(
            QStringLiteral("A jelszó legfeljebb %1 karakter lehet.").arg(kMaxPasswordLength));
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return IoResult<QString>::failure(lastCryptoError());
    const auto hash = derive(pw, salt, userid, kIterations);
    if (!hash)
        return IoResult<QString>::failure(lastCryptoError());
    return QStringList{loginKey(userid), kVersion, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash->toBase64())}
        .join(kSep);
}

PasswordResult verifyPassword(qint64 userid, const QString &stream, const QString &password)
{
    const QString pw = normalisedPassword(password);
    if (stream.trimmed().isEmpty()) {
        // No such user: spend the same time as a real check, so that the
        // answer does not tell which names exist.
        derive(pw, QByteArray(kSaltBytes, '\0'), userid, kIterations);
        return {PasswordCheck::Wrong, {}};
    }
    const auto parsed = parsePasswordStream(stream.trimmed());
    if (!parsed)
        return {PasswordCheck::Unreadable, kUnknownFormat};
    // Users 42 and 1042 share the key "042", so a stream moved between them passes here; the id
    // mixed into the salt then makes the hash differ and the answer is Wrong.
    if (parsed->key != loginKey(userid))
        return {PasswordCheck::ForeignKey, {}};
    const auto hash = derive(pw, parsed->salt, userid, parsed->iterations);
    if (!hash)
        return {PasswordCheck::Unreadable, lastCryptoError()};
    // An empty or overlong password is tested only after the derivation and counts as Wrong, not
    // as an error.
    const bool right = !pw.isEmpty() && pw.size() <= kMaxPasswordLength && sameBytes(*hash, parsed->hash);
    return {right ? PasswordCheck::Right : PasswordCheck::Wrong, {}};
}

IoResult<QString> makeRightsStream(const QByteArray &siteSecret, qint64 userid, qint64 prgid, const QByteArray &rights)
{
    if (siteSecret.isEmpty())
        return IoResult<QString>::failure(QStringLiteral("A jogok kódolása nem sikerült: %1.").arg(kNoSecret));
    if (rights.size() > kMaxRights)
        return IoResult<QString>::failure(QStringLiteral("A jogok szövege legfeljebb %1 karakter lehet.").arg(kMaxRights));
    // The count is that of the raw bytes, before escaping: five bytes for user 42 give "042   5".
    const QString head = loginKey(userid) + countField(rights.size());
    const auto tag = rightsTag(siteSecret, userid, prgid, head.toLatin1(), rights);
    if (!tag)
        return IoResult<QString>::failure(lastCryptoError());
    return head + escapeRights(rights) + kSep + kVersion + kSep + QString::fromLatin1(tag->toBase64());
}

RightsResult openRightsStream(const QByteArray &siteSecret, qint64 userid, qint64 prgid, const QString &stream)
{
    const QString text = stream.trimmed();
    // Tested before the secret, so a row without rights opens even where no secret is set.
    if (text.isEmpty())
        return {RightsCheck::Ok, {}, {}};
    if (siteSecret.isEmpty())
        return {RightsCheck::Unreadable, {}, kNoSecret};
    const QStringList parts = text.split(kSep);
    const auto rights = parts.size() == 3 ? unescapeRights(parts[0].mid(7)) : std::nullopt;
    const auto tag = parts.size() == 3 ? fromBase64(parts[2]) : std::nullopt;
    bool numeric = false;
    const int count = parts[0].mid(3, 4).trimmed().toInt(&numeric);
    // The order matters: rights is set only when there are three parts, so parts[1] is not reached
    // with fewer.
    if (!rights || !tag || parts[1] != kVersion || parts[0].size() < 7 || !numeric)
        return {RightsCheck::Unreadable, {}, kUnknownFormat};
    if (parts[0].left(3) != loginKey(userid))
        return {RightsCheck::Tampered, {}, {}};
    // The first seven characters are sealed as they stand in the stream, so even different padding
    // of the count changes the tag.
    const auto expected = rightsTag(siteSecret, userid, prgid, parts[0].left(7).toLatin1(), *rights);
    if (!expected)
        return {RightsCheck::Unreadable, {}, lastCryptoError()};
    if (!sameBytes(*expected, *tag) || count != rights->size())
        return {RightsCheck::Tampered, {}, {}};
    return {RightsCheck::Ok, *rights, {}};
}

}  // namespace tav
