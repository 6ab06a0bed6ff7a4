#pragma once
// Posting vouchers into the ledger and taking them back out: the server's
// posting procedures, called one voucher or one recording batch at a time.
// The whole-year operations of the booking years drive a PostingService;
// tests give them one of their own.

#include "foundation/call_sql.h"
#include "foundation/server_procedures.h"

#include <QString>

namespace tav {

// What one call gave back.
struct PostingResult {
    bool ran = false;  //!< the call ran and gave its row; false: it failed (and was reported, unless sent once)
    Decimal hiba;      //!< below 0: the procedure refused
    QString hibaszov;  //!< the procedure's own text for the refusal

    bool refused() const { return ran && hiba < Decimal(); }
};

class PostingService {
public:
    virtual ~PostingService() = default;
    // Whether the database can post at all; the caller tells the user when not.
    virtual bool available() const = 0;
    // Runs `procedure` for `id` (a voucher's tetelfejid, a batch's rgzid).
    virtual PostingResult call(const SqlCaller &caller, Posting procedure, qint64 id) = 0;
};

// The procedures of the current connection's database: sp_konyvel_kotback
// sent once, without retry or message; the others through the gateway.
class ServerPostingService final : public PostingService {
public:
    bool available() const override;
    PostingResult call(const SqlCaller &caller, Posting procedure, qint64 id) override;
};

// Told when the database has no posting procedures.
QString noPostingProceduresMessage();

}  // namespace tav
