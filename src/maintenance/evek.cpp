/*
 * Maintains the booking years and starts their reposting. A new row gets a proposed year in
 * insert_row(), is checked by save_sql() before the base form writes it, and is then opened and
 * set up in after_insert(). visszakonyvel() and ujrakonyvel() act on the year shown, after a check
 * of the user's right, and hand the work to the posting service. Each database step holds a
 * ConnectionForAction, which borrows an open connection or keeps one of its own until the step
 * ends.
 */
#include "maintenance/evek.h"

#include "entry/a_kcheck.h"
#include "entry/a_ker.h"
#include "entry/a_ktextbox.h"
#include "foundation/base_controls.h"
#include "foundation/bound_control.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "foundation/widget_properties.h"
#include "maintenance/posting_service.h"
#include "maintenance/year_opening.h"
#include "maintenance/year_posting.h"
#include "maintenance/year_setup.h"
#include "platform/rows/result_set.h"
#include "platform/rows/row_view.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"

namespace tav {

namespace {

// A connection for one operation when the program has none open; closed
// again when the operation ends, on every way out.
class ConnectionForAction {
public:
    // With a connection already open, own_ is false and ok_ becomes true without connecting.
    ConnectionForAction() : own_(currentConnection() == nullptr), ok_(!own_ || sql_connect()) {}
    ~ConnectionForAction()
    {
        // A borrowed connection is left open for its owner, and after a failed connect there is
        // nothing to close.
        if (own_ && ok_)
            sql_disconnect();
    }
    // A copy would disconnect a second time, so copying is ruled out.
    ConnectionForAction(const ConnectionForAction &) = delete;
    ConnectionForAction &operator=(const ConnectionForAction &) = delete;
    bool ok() const { return ok_; }

private:
    // Must stay declared before ok_: members are initialised in this order, and ok_ is worked out
    // from own_.
    bool own_;
    bool ok_;
};

// Captions and inputs, one row below the other.
struct FormRows {
    QWidget *form;
    int top = 16;

    template <class Input>
    Input *add(const QString &caption, const char *source, int width, Input *input)
    {
        auto *label = new a_label(caption, form);
        label->setGeometry(16, top + 3, 100, 20);
        input->setGeometry(120, top, width, 24);
        // Decided at compile time: an input type without setControlSource() is only placed, and
        // its `source` goes unused.
        if constexpr (requires { input->setControlSource(QString()); })
            input->setControlSource(QString::fromLatin1(source));
        // Each row takes 32 pixels, starting at 16. The six rows of the form leave `top` at 16 + 6
        // * 32 = 208, which makes the form 224 high.
        top += 32;
        return input;
    }
};

}  // namespace

// posting_ is a plain pointer to the service that serverPosting_ owns; the posting actions go
// through posting_.
evek::evek(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms(arguments, parent, std::move(callerScope)),
      serverPosting_(std::make_unique<ServerPostingService>()),
      posting_(serverPosting_.get())
{
    setObjectName(QStringLiteral("evek"));
    setWindowTitle(QStringLiteral("Könyvelési évek"));
    s_alias = QStringLiteral("EVEK");
    FormRows rows{this};
    evekid_ = rows.add(QStringLiteral("Év sorszám"), "t.EvekID", 80, new a_ktextbox(this));
    ev_ = rows.add(QStringLiteral("Év"), "t.Ev", 80, new a_ktextbox(this));
    setWidgetProperty(ev_, QStringLiteral("InputMask"), Value::character(QStringLiteral("9999X")));
    zarval_ = rows.add(QStringLiteral("Zárva"), "t.ZarvaL", 80, new a_kcheck(this));
    cretime_ = rows.add(QStringLiteral("Nyitva"), "t.CreTime", 160, new a_ktextbox(this));
    zarvatime_ = rows.add(QStringLiteral("Zárás ideje"), "t.ZarvaTime", 160, new a_ktextbox(this));
    creuser_ = rows.add(QStringLiteral("Létrehozta"), nullptr, 260, new a_ker(this));
    creuser_->torzs = QStringLiteral("users");
    creuser_->torzsid = QStringLiteral("UserID");
    creuser_->torzskod.clear();
    creuser_->torzsnev = QStringLiteral("UserNev");
    creuser_->ker_type = 5;
    creuser_->torzsfilter = QStringLiteral("1=1");
    // The user picker is bound through its two inner boxes, which is why it was added above
    // without a source.
    creuser_->A_ktextbox1->setControlSource(QStringLiteral("t.CreUser"));
    creuser_->A_textbox1->setControlSource(QStringLiteral("t.UserNev"));
    resize(420, rows.top + 16);

    publish(QStringLiteral("visszakonyvel"), [this] { visszakonyvel(); });
    publish(QStringLiteral("ujrakonyvel"), [this] { ujrakonyvel(); });
}

evek::~evek() = default;

QString evek::proposedYear() const
{
    // 0 stands for no usable year. A value that is not a plain number also counts as 0, so it
    // never raises the maximum.
    int greatest = 0;
    if (const ResultSet *years = list()) {
        const RowStore *store = years->store().get();
        for (int r = 0; r < store->rowCount(); ++r) {
            // Rows marked deleted are still in the store and would otherwise count towards the
            // greatest year.
            if (store->isDeleted(r))
                continue;
            const std::optional<Value> ev = RowView(store, r).value(QStringLiteral("ev"));
            greatest = std::max(greatest, ev ? ev->toDisplayString().trimmed().toInt() : 0);
        }
    }
    // Years 2021 and 2023 give 2024: the proposal follows the greatest year and does not fill
    // gaps. An empty list gives the current year.
    const int year = greatest > 0 ? greatest + 1 : Clock::today().year();
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

bool evek::insert_row()
{
    // The proposal reads the list as it stands before the new row starts.
    const QString year = proposedYear();
    if (!a_forms::insert_row())
        return false;
    // The base call has started the new row by now, so the year lands in that row. The controls
    // must be refreshed afterwards to show it.
    t()->replace(QStringLiteral("ev"), Value::character(year));
    refreshBoundControls(this);
    return true;
}

a_forms::WriteResult evek::save_sql()
{
    // Spans both the check and the base form's save: it is released only after the return value
    // has been worked out.
    ConnectionForAction connection;
    if (!connection.ok())
        return WriteResult::Failed;
    // Only a row that is not being modified (mode "M") is checked as a new year; changes to an
    // existing one go straight to the base form.
    if (editmode() != u"M" && t()) {
        const QString ev = t()->value(QStringLiteral("ev")).value_or(Value()).toDisplayString();
        // An empty text means no objection; otherwise the text is the reason shown to the user,
        // and nothing is written.
        if (const QString refusal = newYearRefusal(caller(), ev); !refusal.isEmpty()) {
            tav::messagebox2(refusal, msgbox::IconStop);
            return WriteResult::Failed;
        }
    }
    return a_forms::save_sql();
}

void evek::after_insert()
{
    a_forms::after_insert();
    const ResultSet *years = list();
    if (!years)
        return;
    // The new year's number and name are taken from the current row of the list, after the base
    // form has done its part.
    const BookingYear target{years->value(QStringLiteral("evekid")).value_or(Value()).toInt(),
                             years->value(QStringLiteral("ev")).value_or(Value()).toDisplayString().trimmed()};
    ConnectionForAction connection;
    if (!connection.ok())
        return;
    openYear(caller(), target);
    setUpYear(caller(), target.id, target.ev);
}

void evek::visszakonyvel()
{
    const qint64 yearId = shownYearId();
    // The year is tested first, so with no year shown nothing happens and no message about rights
    // appears.
    if (yearId == 0 || !mayModify())
        return;
    ConnectionForAction connection;
    if (!connection.ok())
        return;
    const bool closed = t() && t()->value(QStringLiteral("zarval")).value_or(Value()).toBool();
    // The prefix is needed: inside the class the bare name would find this method instead of the
    // function that does the work. `closed` comes from the row on screen and is false when there
    // is no value.
    if (tav::visszakonyvel(caller(), *posting_, yearId, closed)) {
        one_row_in();
        tav::messagebox2(QStringLiteral("Kész!"));
    }
}

void evek::ujrakonyvel()
{
    const qint64 yearId = shownYearId();
    if (yearId == 0 || !mayModify())
        return;
    ConnectionForAction connection;
    if (!connection.ok())
        return;
    if (tav::ujrakonyvel(caller(), *posting_, yearId)) {
        // The row is read in again and "Kész!" shown only after a success, with the connection
        // still open.
        one_row_in();
        tav::messagebox2(QStringLiteral("Kész!"));
    }
}

bool evek::mayModify() const
{
    const bool allowed = hasRight(2);  // bit 2: changes
    if (!allowed)
        tav::messagebox2(QStringLiteral("Nincs joga a módosításhoz!"), msgbox::IconStop);
    return allowed;
}

SqlCaller evek::caller()
{
    // Statements run in this form's data scope, without a parameter resolver.
    return SqlCaller{&dataScope(), nullptr};
}

qint64 evek::shownYearId() const
{
    // 0 means that no year is shown; both posting actions stop on it.
    return t() ? t()->value(QStringLiteral("evekid")).value_or(Value()).toInt() : 0;
}

}  // namespace tav
