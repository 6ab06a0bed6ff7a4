#pragma once
// The whole-year operations of the booking years: every voucher of a year
// taken back out of the ledger (un-posting) or posted again (re-posting),
// journal by journal and batch by batch, through a PostingService.
//
// Both ask first and leave each journal closed when it was closed before.
// They return true when the caller is to re-read its row and say "Kész!":
// after the work and after a No; false when they refused (no procedures, a
// closed year) or the re-posting stopped on a refusal.

#include "maintenance/posting_service.h"

namespace tav {

// Un-posts the year `yearId`. A closed year is refused. A voucher the
// procedure refuses is reported and passed over; a batch's counters become 0
// only when every voucher went back, otherwise they are counted again.
bool visszakonyvel(const SqlCaller &caller, PostingService &service, qint64 yearId, bool yearClosed);

// Re-posts the year `yearId`: each batch (a combined journal's as one, when
// not posted yet), then the journal's vouchers outside any batch, then the
// counters and the journal's totals. A refusal stops the whole run.
bool ujrakonyvel(const SqlCaller &caller, PostingService &service, qint64 yearId);

}  // namespace tav
