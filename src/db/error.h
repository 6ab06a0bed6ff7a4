#pragma once
// Database errors as values: every diagnostic record the driver gave, the
// statement that failed, and whether the failure is one that applied nothing
// and may be tried again.

#include <QList>
#include <QString>

#include <optional>

namespace tav::db {

//! One diagnostic record of a handle.
struct DiagRecord {
    QString sqlState;     //!< five characters, "" for errors of this layer
    int nativeCode = 0;   //!< the server's or driver's own code
    QString message;      //!< the driver's text
};

//! How far a call had come when it failed; the retry rule depends on it.
enum class Stage {
    Connect,   //!< making the connection
    Prepare,   //!< before the statement was sent (binding, markers, a dead link)
    Execute,   //!< the statement was sent
    Fetch,     //!< reading its results
    PartlyApplied,  //!< a later statement of a batch whose earlier ones had run
};

class Error {
public:
    Error(QString summary, QList<DiagRecord> records, Stage stage, QString statement = {});

    //! Our own description of the failed step (Hungarian, for the user).
    const QString &summary() const { return summary_; }
    const QList<DiagRecord> &records() const { return records_; }
    Stage stage() const { return stage_; }
    //! The statement as sent, when a statement failed.
    const QString &statement() const { return statement_; }
    void setStatement(const QString &s) { statement_ = s; }

    //! SQLSTATE and native code of the first record ("" and 0 without records).
    QString sqlState() const;
    int nativeCode() const;

    //! Summary and every record, one per line: "[SQLSTATE] (native) text".
    QString text() const;

    //! True when the failure is known to have applied nothing and the same
    //! statement may simply be sent again: the link was lost before the
    //! statement went out, the server chose it as a deadlock victim (its
    //! transaction was rolled back), or SQLite found the database busy or
    //! locked. Everything else is permanent: a retry could apply work twice.
    bool isTransient() const;

private:
    QString summary_;
    QList<DiagRecord> records_;
    Stage stage_;
    QString statement_;
};

//! The transient-or-permanent rule of Error::isTransient, on bare records.
bool isTransient(const QList<DiagRecord> &records, Stage stage);

//! Success, or the error that stopped the call.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error e) : error_(std::move(e)) {}  // NOLINT: implicit by design
    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    //! Only when !ok().
    const Error &error() const { return *error_; }
    Error &error() { return *error_; }

private:
    std::optional<Error> error_;
};

}  // namespace tav::db
