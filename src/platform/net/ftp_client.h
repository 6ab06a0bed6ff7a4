#pragma once
// A small FTP client over libcurl: log in, send and fetch a file, the remote
// folder and its listing, the last error. TLS is used when the server offers
// it; the password goes to libcurl and into no message.

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace tav {

struct FtpEntry {
    QString name;
    qint64 size = 0;
    QDateTime modified;  // invalid when the server gave none
    QString attributes;  // the Unix mode text, or the MLSD type and permissions
};

class FtpClient {
public:
    // The error number of a listing that matched no file (an empty listing
    // or a 550 reply).
    static constexpr int kNoFiles = 18;

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Logs in to `host` (which may carry ":port"; else `port`). True when the
    // server took the login.
    bool connect(const QString &user, const QString &password, const QString &host, const QString &port);
    // Sends the local file `local` as `remote` in the current folder.
    bool put(const QString &local, const QString &remote);
    // Fetches `remote` into `local`; an existing file is replaced only with
    // `overwrite`. A failed fetch leaves the local file as it was.
    bool get(const QString &remote, const QString &local, bool overwrite);
    // The remote folder the login lands in.
    bool currentFolder(QString &folder);
    // The entries of the current folder (MLSD when the server offers it, else
    // the Unix LIST form); `mask` "*.*" or "*" lists all.
    bool list(const QString &mask, QList<FtpEntry> &entries);
    // The last error as text ("" when none) and as a number (0 when none).
    QString lastErrorText() const { return errorText_; }
    int lastErrorNumber() const { return errorNumber_; }
    void close();

private:
    class Private;
    bool fail(int number, const QString &text);
    bool transfer(const QString &what, const QString &path, bool upload, QByteArray *bytes);

    std::unique_ptr<Private> d;
    QString errorText_;
    int errorNumber_ = 0;
};

// One line of a Unix LIST reply as an entry; false for lines that are none
// ("total 12", blank).
bool parseListLine(const QString &line, int currentYear, FtpEntry &entry);
// One line of an MLSD reply as an entry; false for the folder's own lines.
bool parseMlsdLine(const QString &line, FtpEntry &entry);

}  // namespace tav
