#pragma once
// The booking-years form "Könyvelési évek": a data-entry form over EVEK. A
// new year saved through it is set up on the server (the year opening from
// the year before, its views and periods; the first year becomes current).
// Its whole-year operations `visszakonyvel` and `ujrakonyvel` are published
// for the right-click menu and the hot keys.
//
// Opened by start-up, the form outlives the program's one connection, which
// the main menu closes: an operation that finds none connects for itself and
// disconnects after.

#include "entry/a_forms.h"
#include "foundation/call_sql.h"

#include <memory>

namespace tav {

class a_kcheck;
class a_ker;
class a_ktextbox;
class PostingService;

class evek : public a_forms {
    Q_OBJECT
public:
    evek(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope = {});
    ~evek() override;

    // The year a new row starts with: the current calendar year when the
    // list is empty, else its greatest year plus one, as four digits.
    QString proposedYear() const;

    // The whole year of the shown row taken out of the ledger / posted again.
    void visszakonyvel();
    void ujrakonyvel();

    // What the whole-year operations post through; the server's procedures
    // unless a caller sets another (which it keeps owning).
    void setPostingService(PostingService *service) { posting_ = service; }

    void after_insert() override;

    a_ktextbox *evekidBox() const { return evekid_; }
    a_ktextbox *evBox() const { return ev_; }
    a_kcheck *zarvaBox() const { return zarval_; }
    a_ker *creuserLookup() const { return creuser_; }

private:
    // The modify right of the form, asked as changing a row asks it.
    bool mayModify() const;
    SqlCaller caller();
    qint64 shownYearId() const;

    a_ktextbox *evekid_;
    a_ktextbox *ev_;
    a_kcheck *zarval_;
    a_ktextbox *cretime_;
    a_ktextbox *zarvatime_;
    a_ker *creuser_;
    std::unique_ptr<PostingService> serverPosting_;
    PostingService *posting_;
};

}  // namespace tav
