/*
 * Turns the id or code typed in a lookup into a row of the master and writes that row's id, code
 * and name back through the boxes. A box's leaving step queues idLeft() or codeLeft(), which
 * search the open list or send a one-row query and otherwise fall back on keres(). A row from
 * either path ends in take(); a search cancelled after a miss ends in missCancelled(). picking_
 * keeps these steps from running while the pick window is open, and unknown_ carries the miss on
 * to check_before_save(). The master's names must be set before the first look-up. The address
 * block at the end puts one such lookup in a row with six plain boxes.
 */
#include "entry/a_ker.h"

#include "db/dialect.h"
#include "db/markers.h"
#include "entry/entry_host.h"
#include "entry/entry_keys.h"
#include "entry/ker_form.h"
#include "foundation/a_form.h"
#include "foundation/call_sql.h"
#include "foundation/key_codes.h"
#include "foundation/utility.h"
#include "foundation/widget_properties.h"
#include "platform/core/file_paths.h"
#include "platform/rows/data_scope.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace tav {

namespace {

constexpr int kButtonWidth = 22;

// A typed comparison of a box's value with a master's field.
bool sameValue(const Value &a, const Value &b)
{
    // Two numbers compare by value, so 5 equals 5.0; any other pair compares as trimmed text, so a
    // typed "12" can match a numeric 12.
    if (a.isNumeric() && b.isNumeric())
        return a.toDouble() == b.toDouble();
    return text::equalsTrimmed(a.isText() ? a.text().trimmed() : a.toDisplayString().trimmed(),
                               b.isText() ? b.text().trimmed() : b.toDisplayString().trimmed());
}

// Shows `value` in `box` and writes it into the box's bound field.
void put(a_textbox *box, const Value &value)
{
    // A bound box shows null as the blank of its field's type and width, an unbound one as an
    // empty string.
    if (const std::optional<Field> field = box->boundFieldDescription())
        box->setText(entryText(value.isNull() ? Value::blank(field->type, field->width) : value, *field));
    else
        box->setText(value.isText() ? value.text().trimmed() : value.isNull() ? QString() : value.toDisplayString());
    box->commitToSource();
}

void blankOut(a_textbox *box)
{
    put(box, Value::null());
}

// The field part of a binding ('t.UserNev' -> 'UserNev').
QString fieldOfSource(const QString &source)
{
    // Only the first dot splits the binding; without a dot the whole text is the name, so an empty
    // binding gives an empty name.
    const qsizetype dot = source.indexOf(u'.');
    return dot < 0 ? source.trimmed() : source.mid(dot + 1).trimmed();
}

void setTabStop(QWidget *w, bool tabStop, Qt::FocusPolicy otherwise = Qt::NoFocus)
{
    w->setFocusPolicy(tabStop ? Qt::StrongFocus : otherwise);
}

}  // namespace

// ---- the boxes -------------------------------------------------------------------

ker_box::ker_box(a_ker *owner, Kind kind) : a_ktextbox(owner), owner_(owner), kind_(kind) {}

void ker_box::keyPressEvent(QKeyEvent *event)
{
    // F12 ends here and does not reach the base box. With the owner as the timer's context, the
    // queued call is dropped if the lookup is destroyed first.
    if (keyPressOf(*event).code == keys::F12) {
        // The list opens once the key has been handled, not inside its event.
        QTimer::singleShot(0, owner_, [owner = owner_] { owner->keres(); });
        return;
    }
    a_ktextbox::keyPressEvent(event);
}

void ker_box::leaving(int key)
{
    // The base step comes first and for every key, so whatever it does to the box is done before
    // the queued look-up reads the value.
    a_ktextbox::leaving(key);
    // A cancelled edit or the calculator's window is no entry to look up; nor
    // is a focus lost to another window (the pick list itself).
    if (key == keys::Esc || key == keys::F4 || !window()->isActiveWindow())
        return;
    // The owner and the kind are copied into the call, so it does not touch this box object when
    // it runs from the event loop.
    QTimer::singleShot(0, owner_, [owner = owner_, kind = kind_] {
        if (kind == Kind::Id)
            owner->idLeft();
        else
            owner->codeLeft();
    });
}

// ---- the button ----------------------------------------------------------------

ker_button::ker_button(a_ker *owner) : QToolButton(owner), owner_(owner)
{
    setAutoRaise(false);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    // The search is queued so that it opens after the click has been handled. The focus then moves
    // on whether or not a row was taken.
    connect(this, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            owner_->keres();
            focusNextChild();
        });
    });
    updatePicture();
}

void ker_button::updatePicture()
{
    // Being disabled outranks the focus: tavir04 appears only on an enabled button that has it.
    const QString name = !isEnabled() ? QStringLiteral("tavir01.jpg")
                         : hasFocus() ? QStringLiteral("tavir04.jpg")
                                      : QStringLiteral("tavir02.jpg");
    const QString path = resolvePath(QDir::currentPath(), QStringLiteral("Images/") + name);
    // Without the picture file the style's icon stands in, the same one for all three states.
    setIcon(QFile::exists(path) ? QIcon(path) : style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

void ker_button::focusInEvent(QFocusEvent *event)
{
    const entry_host *host = entry_host::of(this);
    // The button keeps the focus only while the id box could be edited and the host's mode is not
    // "N"; without a host the mode is not asked.
    const bool editable = owner_->A_ktextbox1->isEnabled() && !owner_->A_ktextbox1->isReadOnly() &&
                          !(host && host->editmode() == QLatin1String("N"));
    if (!editable) {
        // The flag tells Backtab from the other ways in, so that the focus can go on in the
        // direction it was travelling. The base handler is skipped.
        entry_keys::passFocusOn(this, event->reason() == Qt::BacktabFocusReason);
        return;
    }
    QToolButton::focusInEvent(event);
    updatePicture();
}

void ker_button::focusOutEvent(QFocusEvent *event)
{
    QToolButton::focusOutEvent(event);
    updatePicture();
}

void ker_button::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Qt also reports font, style and other changes here; of these only the enabled state enters
    // the picture.
    if (event->type() == QEvent::EnabledChange)
        updatePicture();
}

void ker_button::mousePressEvent(QMouseEvent *event)
{
    // A right press empties the lookup and is not passed to the base class, so it does not become
    // a click.
    if (event->button() == Qt::RightButton) {
        owner_->clear();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void ker_button::keyPressEvent(QKeyEvent *event)
{
    entry_host *host = entry_host::of(this);
    // PgDn, Esc and F4 end here, the first two even without a host. Other keys go to the base
    // class, where Space still presses the button.
    switch (keyPressOf(*event).code) {
    case keys::PgDn:
        if (host)
            host->rogzit();
        return;
    case keys::Esc:
        if (host)
            host->edit_undo();
        return;
    case keys::F4:
        // The calculator for the user's own sums; its result is not taken.
        QTimer::singleShot(0, this, [this] { (void)entry_keys::calculatorResult(*owner_->A_ktextbox1); });
        return;
    default:
        QToolButton::keyPressEvent(event);
    }
}

// ---- the lookup --------------------------------------------------------------------

a_ker::a_ker(QWidget *parent)
    : a_container(parent),
      A_ktextbox1(new ker_box(this, ker_box::Kind::Id)),
      A_ktextbox2(new ker_box(this, ker_box::Kind::Code)),
      A_textbox1(new a_textbox(this)),
      a_kerbtn(new ker_button(this))
{
    A_ktextbox1->setObjectName(QStringLiteral("A_ktextbox1"));
    A_ktextbox2->setObjectName(QStringLiteral("A_ktextbox2"));
    A_textbox1->setObjectName(QStringLiteral("A_textbox1"));
    a_kerbtn->setObjectName(QStringLiteral("a_kerbtn"));
    // The code box stays hidden unless layOut() finds a ker_type of 7 or more.
    A_ktextbox2->hide();
    // The name box takes neither typing nor focus; its text comes from put().
    A_textbox1->setEnabled(false);
    A_textbox1->setReadOnly(true);
    A_textbox1->setFocusPolicy(Qt::NoFocus);
    resize(300, 24);
}

a_form *a_ker::hostForm() const
{
    // Finds the nearest enclosing form. The result is null when the lookup stands in none, and the
    // look-up steps test for that.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *form = qobject_cast<a_form *>(w))
            return form;
    return nullptr;
}

bool a_ker::event(QEvent *event)
{
    // Polish arrives before the first show, when the properties given after construction are in
    // place; the constructor could not know ker_type or the bindings yet.
    if (event->type() == QEvent::Polish)
        setUp();
    // A resize before set-up is ignored, as setUp() lays the boxes out with the size reached by
    // then.
    if (event->type() == QEvent::Resize && setUp_)
        layOut();
    return a_container::event(event);
}

void a_ker::setUp()
{
    if (setUp_)
        return;
    // Later calls do nothing, so a ker_type changed after set-up takes effect only at the next
    // resize.
    setUp_ = true;
    // A bound name box overrides torzsnev: with 't.UtcaNev' it becomes 'UtcaNev'. Without a
    // binding the name given by the designer stays.
    if (const QString name = fieldOfSource(A_textbox1->controlSource()); !name.isEmpty())
        torzsnev = name;
    layOut();
}

void a_ker::layOut()
{
    const int w = width();
    const int h = height();
    QWidget *const id = A_ktextbox1;
    QWidget *const code = A_ktextbox2;
    QWidget *const name = A_textbox1;
    QWidget *const button = a_kerbtn;
    // A quarter of the width, at most 80: a width of 300 gives 75. In the first layout the button
    // then starts at 76 and the name at 99, with 201 left for it.
    const int box = std::min(80, w / 4);
    if (ker_type <= 3) {
        id->setGeometry(0, 0, box, h);
        button->setGeometry(box + 1, 0, kButtonWidth, h);
        name->setGeometry(box + kButtonWidth + 2, 0, std::max(0, w - box - kButtonWidth - 2), h);
        id->show();
        code->hide();
        button->show();
        setTabStop(id, true);
        setTabStop(code, false);
        setTabStop(button, false);
        return;
    }
    // From type 4 on the id box is out of sight but still holds the id: take() writes it there and
    // commits it to the bound field.
    id->hide();
    setTabStop(id, false);
    switch (ker_type) {
    case 4:
        button->setGeometry(0, 0, kButtonWidth, h);
        name->setGeometry(kButtonWidth + 1, 0, std::max(0, w - kButtonWidth - 1), h);
        code->hide();
        setTabStop(button, true);
        break;
    // The name comes first and the button sits at the right edge: at a width of 220 the name gets
    // 197 and the button starts at 198.
    case 5:
        name->setGeometry(0, 0, std::max(0, w - kButtonWidth - 1), h);
        button->setGeometry(w - kButtonWidth, 0, kButtonWidth, h);
        code->hide();
        setTabStop(button, true);
        break;
    // The button has no width here but is still shown and a tab stop, so the focus can reach it
    // when it is enabled.
    case 6:
        name->setGeometry(0, 0, std::max(0, w - 1), h);
        button->setGeometry(0, 0, 0, h);
        code->hide();
        setTabStop(button, true);
        break;
    case 7:
        code->setGeometry(0, 0, box, h);
        name->setGeometry(box + 1, 0, std::max(0, w - box - 1), h);
        button->setGeometry(box, 0, 0, h);
        code->show();
        setTabStop(button, false);
        break;
    // Reached only by types above 7: the layout of the first types with the code box in the id
    // box's place.
    default:
        code->setGeometry(0, 0, box, h);
        button->setGeometry(box + 1, 0, kButtonWidth, h);
        name->setGeometry(box + kButtonWidth + 2, 0, std::max(0, w - box - kButtonWidth - 2), h);
        code->show();
        setTabStop(button, false);
        break;
    }
    button->show();
    setTabStop(code, ker_type >= 7);
}

QString a_ker::listName() const
{
    const entry_host *host = entry_host::of(this);
    // The names are compared trimmed and without regard to case: torzs 'partner' against a host
    // list 'PARTNER' gives 'partner_ker'.
    if (host && host->listAlias().trimmed().compare(torzs.trimmed(), Qt::CaseInsensitive) == 0)
        return torzs.trimmed() + QStringLiteral("_ker");
    return torzs.trimmed();
}

void a_ker::take(const master_row &row, bool code)
{
    put(A_ktextbox1, row.id);
    // Without a code field rowOf() delivers a null code, which would only blank the box, so the
    // code is left alone.
    if (code && !torzskod.isEmpty())
        put(A_ktextbox2, row.code);
    put(A_textbox1, row.name);
    // A row that was found ends an earlier miss; otherwise the old value could still stop the
    // save.
    unknown_.reset();
}

void a_ker::clear()
{
    blankOut(A_ktextbox1);
    if (!torzskod.isEmpty())
        blankOut(A_ktextbox2);
    blankOut(A_textbox1);
    unknown_.reset();
}

void a_ker::missCancelled(ker_box *box)
{
    // The name beside the value belonged to the row shown before.
    blankOut(A_textbox1);
    // The typed value stays in the box, painted as a failure. Its copy in unknown_ lets
    // holdsUnknownValue() notice when the user changes it.
    box->paintFailure();
    unknown_ = std::make_pair(box, box->value());
}

bool a_ker::holdsUnknownValue() const
{
    // The box's present value is compared with the one that missed: after a miss on 57, typing 58
    // makes this false before the next look-up has run.
    return unknown_ && sameValue(unknown_->first->value(), unknown_->second);
}

bool a_ker::check_before_save(const QString &caption)
{
    if (!holdsUnknownValue())
        return true;
    const Value &v = unknown_->second;
    // With the caption 'Utca' and the missed value 57 the user reads 'Nincs ilyen tétel:Utca: 57'.
    messagebox2(QStringLiteral("Nincs ilyen tétel:") + caption + QStringLiteral(": ") +
                    (v.isText() ? v.text().trimmed() : v.toDisplayString().trimmed()),
                msgbox::IconStop);
    return false;
}

std::optional<a_ker::master_row> a_ker::rowOf(const ResultSet &set) const
{
    // A set that stands on no row has nothing to deliver.
    if (set.eof() || set.bof())
        return std::nullopt;
    // A field without a configured name, or one that cannot be read, becomes null, so a master
    // without codes still yields a row.
    auto field = [&set](const QString &name) {
        return name.isEmpty() ? Value::null() : set.value(name).value_or(Value::null());
    };
    return master_row{field(torzsid), field(torzskod), field(torzsnev)};
}

std::optional<a_ker::master_row> a_ker::findInList(bool byCode, const Value &value, bool currentFirst) const
{
    a_form *form = hostForm();
    const std::shared_ptr<ResultSet> set = form ? form->dataScope().set(listName()) : nullptr;
    // A list that is not there and a key field it does not have both end as a negative column,
    // which counts as not found.
    const int column = set ? set->fieldIndex(byCode ? torzskod : torzsid) : -1;
    if (column < 0)
        return std::nullopt;
    // With duplicate codes the row the list already stands on wins, so a row just picked is not
    // swapped for the first one with the same code.
    if (currentFirst && !set->eof() && !set->bof() && sameValue(set->currentRow().value(column), value))
        return rowOf(*set);
    // The search moves the list's own current row, and rowOf() then reads the row it stopped on.
    set->locate(predicate([column, value](const RowView &r) { return sameValue(r.value(column), value); }));
    return set->found() ? rowOf(*set) : std::nullopt;
}

std::optional<a_ker::master_row> a_ker::queryOne(bool byCode, const Value &value) const
{
    a_form *form = hostForm();
    if (!form)
        return std::nullopt;
    // The names are the designer's; a name that is no identifier is never sent.
    QStringList names;
    // The order matters: the table comes last so that takeLast() can remove it, leaving the fields
    // to select. An empty code name is simply left out.
    for (const QString &name : {torzsnev, torzsid, torzskod, torzs}) {
        if (name.isEmpty())
            continue;
        if (!db::checkName(name.trimmed()).ok())
            return std::nullopt;
        names.append(u'[' + name.trimmed() + u']');
    }
    // Name, id and table are the least the statement needs; a master without a code gives exactly
    // these three.
    if (names.size() < 3)
        return std::nullopt;
    const QString table = names.takeLast();
    const QString column = byCode ? u'[' + torzskod.trimmed() + u']' : u'[' + torzsid.trimmed() + u']';
    // For the street lookup by id this becomes 'select [UtcaNev],[UtcaID] from [utcak] where
    // [UtcaID]=?p'. The value travels as parameter p and not in the text, so a quote in a typed
    // code needs no escaping.
    const QString statement = QStringLiteral("select ") + names.join(u',') + QStringLiteral(" from ") + table +
                              QStringLiteral(" where ") + column + QStringLiteral("=?p");
    DataScope &scope = form->dataScope();
    const CurrentAreaGuard keep(scope);
    const db::MapResolver parameter{{QStringLiteral("p"), value}};
    if (!call_sql(SqlCaller{&scope, &parameter}, statement, QStringLiteral("res")))
        return std::nullopt;
    const std::shared_ptr<ResultSet> res = scope.set(QStringLiteral("res"));
    if (!res || res->recCount() == 0)
        return std::nullopt;
    // When several rows match, the first one is taken.
    res->goTop();
    return rowOf(*res);
}

bool a_ker::keres()
{
    a_form *form = hostForm();
    // The flag refuses a second pick window while one is open, for instance when F12 and a leaving
    // step are both queued.
    if (!form || torzs.trimmed().isEmpty() || picking_)
        return false;
    picking_ = true;
    DataScope &scope = form->dataScope();
    const QString list = listName();
    // The third argument is true when the list is not open yet. last_search hands the order chosen
    // last time to the new window.
    const FormArguments arguments{list,        torzs.trimmed(),   !scope.used(list),
                                  torzs_karb,  last_search,       torzsselcommand,
                                  torzsfilter, torzsid.trimmed(), A_ktextbox1->text().trimmed()};
    const int result = ker_form::pick(*form, arguments);
    picking_ = false;
    // The set is fetched only now, because it may not have been open before the window ran.
    const std::shared_ptr<ResultSet> set = scope.set(list);
    if (!set)
        return false;
    // The filter goes on cancel too, or the rows it hides could be missed by later searches in the
    // list.
    set->clearFilter();
    if (result == 0)
        return false;
    last_search = set->orderName();
    // A choice made while the list stands on no row counts as nothing taken, and the boxes keep
    // their values.
    const std::optional<master_row> row = rowOf(*set);
    if (row)
        take(*row, true);
    return row.has_value();
}

void a_ker::idLeft()
{
    if (picking_)
        return;
    const Value v = A_ktextbox1->value();
    const bool empty = v.isEmpty() || v.isNull() || (v.isText() && v.text().trimmed().isEmpty());
    a_form *form = hostForm();
    std::optional<master_row> row;
    // The two sources do not back each other up: when the list is open, an id it lacks is not
    // queried from the database.
    if (!empty && form)
        row = form->dataScope().used(listName()) ? findInList(false, v, false) : queryOne(false, v);
    // An empty id opens the pick list as well, but cancelling it then is no miss: nothing is
    // painted and the save is not held up.
    if (row)
        take(*row, true);
    else if (!keres() && !empty)
        missCancelled(A_ktextbox1);
    // Called after the look-up, so it finds the id as take() or the user left it.
    A_ktextbox1->user_lostfocus();
}

void a_ker::codeLeft()
{
    if (picking_)
        return;
    bool opened = false;
    // A row picked here fills the code box through take(), which is why the text is read again
    // below. If it is still empty, nothing is looked up.
    if (A_ktextbox2->text().trimmed().isEmpty()) {
        opened = true;
        keres();
    }
    const QString code = A_ktextbox2->text().trimmed();
    a_form *form = hostForm();
    if (code.isEmpty() || !form)
        return;
    std::optional<master_row> row;
    // With need_full set and the list closed, row stays empty and the pick list opens instead.
    if (form->dataScope().used(listName()))
        row = findInList(true, Value::character(code), true);
    else if (!need_full)
        row = queryOne(true, Value::character(code));
    // Once the list has been opened for an empty code, a miss neither opens it again nor marks the
    // box.
    if (row)
        take(*row, true);
    else if (!opened && !keres())
        missCancelled(A_ktextbox2);
}

// ---- the address block ---------------------------------------------------------------

a_cim::a_cim(QWidget *parent)
    : a_container(parent),
      A_ker7(new a_ker(this)),
      hsz(new a_ktextbox(this)),
      hszf(new a_ktextbox(this)),
      epulet(new a_ktextbox(this)),
      lepcsohaz(new a_ktextbox(this)),
      emelet(new a_ktextbox(this)),
      ajto(new a_ktextbox(this))
{
    A_ker7->setObjectName(QStringLiteral("A_ker7"));
    // These properties are set before the lookup's first show, in time for its setUp(), which
    // takes the same name field from the binding below.
    A_ker7->torzs = QStringLiteral("utcak");
    A_ker7->torzsid = QStringLiteral("UtcaID");
    A_ker7->torzsnev = QStringLiteral("UtcaNev");
    A_ker7->ker_type = 5;
    A_ker7->A_ktextbox1->setControlSource(QStringLiteral("t.UtcaID"));
    A_ker7->A_textbox1->setControlSource(QStringLiteral("t.UtcaNev"));
    A_ker7->setGeometry(0, 0, 220, 24);

    struct box {
        a_ktextbox *control;
        const char *name;
        const char *mask;
        int width;
        const char *after;  // the label after the box
    };
    // An empty mask sets no InputMask and an empty label adds none. The labels are read as UTF-8
    // because of the accented 'ajtó'.
    const box boxes[] = {
        {hsz, "Hsz", "999", 36, "/"},        {hszf, "HszF", "999", 36, "-"},
        {epulet, "Epulet", "!!", 28, ""},    {lepcsohaz, "Lepcsohaz", "", 28, "lph."},
        {emelet, "Emelet", "", 28, "em."},   {ajto, "Ajto", "!!!", 36, "ajtó"},
    };
    int x = 224;
    // Each box starts where the last box or label ended plus 2: Hsz at 224 with width 36 puts its
    // '/' at 262. Label widths depend on the font, so the block's own width is known only after
    // the loop.
    for (const box &b : boxes) {
        const QString name = QString::fromLatin1(b.name);
        b.control->setObjectName(name);
        b.control->setControlSource(QStringLiteral("k.") + name);
        if (*b.mask)
            setWidgetProperty(b.control, QStringLiteral("InputMask"), Value::character(QString::fromLatin1(b.mask)));
        b.control->setGeometry(x, 0, b.width, 24);
        x += b.width + 2;
        if (*b.after) {
            auto *label = new QLabel(QString::fromUtf8(b.after), this);
            label->setGeometry(x, 0, label->sizeHint().width(), 24);
            x += label->sizeHint().width() + 2;
        }
    }
    resize(x, 24);
}

}  // namespace tav
