/*
 * Runs a pick list over a result set in the shared data scope and reports the chosen record
 * through rec_ker. Init() reads the positional arguments, then gener_grid() loads the list if
 * asked and builds the grid; firstOrder() and seekFirst() come after it because they need the set
 * and its columns. In the search box a key reaches eventFilter() first and the edit it causes then
 * reaches search(). Both move the one shared set and record where it stands with set_rec_ker().
 * Destroy() gives the set its earlier filter back and publishes the recorded number.
 */
#include "entry/ker_form.h"

#include "entry/a_kgrid.h"
#include "entry/incremental_search.h"
#include "entry/rendez.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/form_windows.h"
#include "foundation/key_codes.h"
#include "platform/expr/expr_format.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>

namespace tav {

namespace {

// A missing argument reads as an empty string, which lets Init() ask for positions the caller left
// out.
QString argument(const FormArguments &arguments, int i)
{
    return i < arguments.size() ? arguments[i].toString() : QString();
}

QString textOf(const RowView &row, const char *name)
{
    const std::optional<Value> v = row.value(QString::fromLatin1(name));
    return v && !v->isNull() ? v->text().trimmed() : QString();
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The first row of `set` (visible, in its order) that `test` accepts; -1 when none.
template <class Test>
int firstRow(const ResultSet &set, Test test)
{
    // Record numbers start at 1 and store rows at 0, so record 5 is returned as row 4.
    for (int recno : set.visibleRecnos())
        if (test(RowView(set.store().get(), recno - 1)))
            return recno - 1;
    return -1;
}

}  // namespace

void registerSearchForm()
{
    registerFormClass<ker_form>(QStringLiteral("ker_form"));
}

// The grid is not made here: a_kgrid1 stays null until gener_grid() runs, so layOut(), called at
// the end, has to test it.
ker_form::ker_form(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope)),
      V_label1(new QLabel(QStringLiteral("Keresett szöveg:"), this)),
      A_textbox1(new a_textbox(this)),
      A_check1(new a_check(QStringLiteral("bárhol"), this)),
      chooseButton(new a_btn_ok(this)),
      cancelButton(new a_btn_cancel(this)),
      Command3(new a_btn(QStringLiteral("Karban&tart [F5]"), this)),
      Command5(new a_btn(QStringLiteral("Sorrend  [F8]"), this)),
      Image1(new QLabel(this)),
      arguments_(arguments)
{
    setObjectName(QStringLiteral("ker_form"));
    resize(620, 440);
    V_label1->setObjectName(QStringLiteral("V_label1"));
    A_textbox1->setObjectName(QStringLiteral("A_textbox1"));
    A_check1->setObjectName(QStringLiteral("A_check1"));
    chooseButton->setText(QStringLiteral("Kiválaszt"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(24, 24));
    // The search box alone is in the tab order, so it keeps the focus.
    for (QWidget *w : std::initializer_list<QWidget *>{A_check1, chooseButton, cancelButton, Command3, Command5})
        w->setFocusPolicy(Qt::ClickFocus);
    A_textbox1->installEventFilter(this);
    connect(A_textbox1, &QLineEdit::textEdited, this, [this] {
        // eventFilter() sets spaceTyped_ before the edit arrives. Clearing it after one use keeps
        // an edit made without a key, such as a paste with the mouse, from counting as a typed
        // space.
        search(spaceTyped_);
        spaceTyped_ = false;
    });
    connect(A_check1, &QCheckBox::toggled, this, [this] { A_textbox1->setFocus(); });
    connect(chooseButton, &QPushButton::clicked, this, [this] { choose(); });
    // Drops what was already connected to the click, so that cancel() alone handles it and the
    // result is 0 before the form closes.
    disconnect(cancelButton, &QPushButton::clicked, nullptr, nullptr);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(Command3, &QPushButton::clicked, this, [this] { maintain(true); });
    connect(Command5, &QPushButton::clicked, this, [this] { sortDialog(); });
    layOut();
}

int ker_form::pick(a_form &caller, const FormArguments &arguments)
{
    registerSearchForm();
    const std::optional<Value> result = runModalForm(QStringLiteral("ker_form"), arguments, caller.sharedDataScope());
    return result ? int(result->toInt()) : 0;
}

std::shared_ptr<ResultSet> ker_form::list() const
{
    // Looked up by name at each call, since a reload can put a new set under filenev and a stored
    // pointer would still show the old rows.
    return dataScope().set(filenev);
}

void ker_form::layOut()
{
    const int w = width();
    const int h = height();
    V_label1->setGeometry(10, 8, 300, 20);
    A_textbox1->setGeometry(10, 30, 280, 24);
    Image1->setGeometry(296, 30, 24, 24);
    A_check1->setGeometry(330, 32, 90, 20);
    if (a_kgrid1)
        a_kgrid1->setGeometry(a_kgrid1->x(), 62, a_kgrid1->width(), h - 62 - 46);
    const int y = h - 38;
    chooseButton->setGeometry(10, y, 110, 28);
    cancelButton->setGeometry(126, y, 110, 28);
    // The lower bounds keep the buttons apart in a narrow form: 250 is right of Cancel's end at
    // 236, and 250 + 130 = 380 is left of 386.
    Command3->setGeometry(std::max(250, w - 290), y, 130, 28);
    Command5->setGeometry(std::max(386, w - 154), y, 140, 28);
}

void ker_form::Resize()
{
    a_form::Resize();
    layOut();
}

void ker_form::widenFor(int width)
{
    resize(width, height());
    layOut();
}

// ---- opening -----------------------------------------------------------------

void ker_form::Init()
{
    a_form::Init();
    filenev = argument(arguments_, 0);
    strunev = argument(arguments_, 1);
    nyitni = arguments_.size() > 2 && arguments_[2].toBool();
    const bool karbhiv = arguments_.size() > 3 && arguments_[3].toBool();
    const QString order = argument(arguments_, 4);
    selcommand = argument(arguments_, 5);
    // A blank condition keeps the default "1=1", because listStatement() always writes a where
    // clause.
    if (arguments_.size() > 6 && !argument(arguments_, 6).trimmed().isEmpty())
        spec_filter = argument(arguments_, 6);
    seekItem_ = argument(arguments_, 7).trimmed();
    // Must not be 0 while the form is open: that means cancelled and makes search() return at
    // once.
    set_rec_ker(-1);

    QString title;
    if (const std::shared_ptr<ResultSet> tlt = dataScope().set(QStringLiteral("tlt"))) {
        const int row = firstRow(*tlt, [this](const RowView &r) { return sameName(textOf(r, "strunev"), strunev); });
        if (row >= 0)
            title = textOf(RowView(tlt->store().get(), row), "fejlec");
    }
    setWindowTitle(title + QStringLiteral(" keresés"));
    Command3->setEnabled(karbhiv);
    s_alias = strunev;

    gener_grid();
    firstOrder(order);
    if (!seekItem_.isEmpty())
        seekFirst(seekItem_, argument(arguments_, 8));
    if (a_kgrid1)
        a_kgrid1->refresh();
    A_textbox1->setFocus();
}

// `order` may name a tag or a field. A field is sorted through the grid column bound to it, and
// change_index() counts columns from 1. If the set still has no order, the first column is used,
// because search() can do nothing without a current tag.
void ker_form::firstOrder(const QString &order)
{
    const std::shared_ptr<ResultSet> set = list();
    if (!set || !a_kgrid1)
        return;
    if (!order.isEmpty() && set->tagNumber(order)) {
        set->setOrder(order);
    } else if (!order.isEmpty() && set->fieldIndex(order) >= 0) {
        const std::vector<grid_column> &columns = a_kgrid1->columnModel()->columns();
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (a_kgrid1->columnModel()->fieldColumn(int(c)) == set->fieldIndex(order)) {
                a_kgrid1->change_index(int(c) + 1);
                break;
            }
    }
    if (set->orderNumber() == 0 && a_kgrid1->columnModel()->columnCount() > 0)
        a_kgrid1->change_index(1);
}

void ker_form::seekFirst(const QString &item, const QString &value)
{
    const std::shared_ptr<ResultSet> set = list();
    if (!set)
        return;
    const int column = set->fieldIndex(item);
    set->goTop();
    if (column >= 0 && !value.trimmed().isEmpty()) {
        // Types other than character and memo are compared as numbers, text by its beginning: "12"
        // finds "1203" in a text field but only 12 in a numeric one.
        const bool number = set->fields()[column].type != Type::Character && set->fields()[column].type != Type::Memo;
        const QString wanted = value.trimmed();
        const double wantedNumber = readNumber(wanted).toDouble();
        set->locate(predicate([column, number, wanted, wantedNumber](const RowView &r) {
            const Value &v = r.value(column);
            return number ? v.toDouble() == wantedNumber : v.text().startsWith(wanted);
        }));
        if (!set->found())
            set->goTop();
    }
    set_rec_ker(set->eof() ? -1 : set->recno());
}

// ---- the list ----------------------------------------------------------------

void ker_form::makeStruk2()
{
    DataScope &scope = dataScope();
    const CurrentAreaGuard keep(scope);
    // Closed before mlt is looked up, so that without mlt no rows of an earlier table stay behind
    // as struk2.
    scope.close(QStringLiteral("struk2"));
    const std::shared_ptr<ResultSet> mlt = scope.set(QStringLiteral("mlt"));
    if (!mlt)
        return;
    const QString table = strunev;
    scope.open(mlt->copy(QStringLiteral("struk2"), predicate([table](const RowView &r) {
                   return sameName(textOf(r, "strunev"), table);
               })),
               QStringLiteral("struk2"), false);
}

// Reads the joins from struk2, which makeStruk2() must have filled for this table first; without
// struk2 the statement selects the main table alone.
QString ker_form::listStatement() const
{
    const QString year = publicVariables().cegevmc.trimmed();
    bool perYear = false;
    if (const std::shared_ptr<ResultSet> tlt = dataScope().set(QStringLiteral("tlt"))) {
        const int row = firstRow(*tlt, [this](const RowView &r) { return sameName(textOf(r, "strunev"), strunev); });
        perYear = row >= 0 && tlt->store()->value(row, tlt->fieldIndex(QStringLiteral("evfuggo"))).toBool();
    }
    const QString main = perYear ? QStringLiteral("Vw_") + strunev + year : strunev;
    QString names;
    QString joins;
    QHash<QString, int> joined;  // master source -> times joined
    if (const std::shared_ptr<ResultSet> struk2 = dataScope().set(QStringLiteral("struk2"))) {
        for (int recno : struk2->visibleRecnos()) {
            const RowView r(struk2->store().get(), recno - 1);
            const QString master = textOf(r, "torzskapcs");
            if (master.isEmpty() || textOf(r, "torzsother") == u"-")
                continue;
            const QString source =
                textOf(r, "torzshely").toUpper() == u"E" ? QStringLiteral("Vw_") + master + year : master;
            // If fields f1 and f2 of table t both point to master partner with name nev and key
            // id, the first adds "partner.nev" and "left join partner ON t.f1=partner.id", the
            // second "partner_2.nev as nev_2" and "left join partner partner_2 ON
            // t.f2=partner_2.id". The count ignores letter case.
            const int n = ++joined[source.toLower()];
            // A master joined again needs a name of its own; the first keeps
            // the plain name field that the lookups read.
            const QString alias = n == 1 ? source : source + u'_' + QString::number(n);
            const QString name = textOf(r, "torzsnev");
            names += u',' + alias + u'.' + name + (n == 1 ? QString() : QStringLiteral(" as ") + name + u'_' + QString::number(n));
            joins += QStringLiteral(" left join ") + source + (n == 1 ? QString() : u' ' + alias) + QStringLiteral(" ON ") +
                     main + u'.' + textOf(r, "field_name") + u'=' + alias + u'.' + textOf(r, "torzsid");
        }
    }
    return QStringLiteral("select ") + main + QStringLiteral(".*") + names + QStringLiteral(" from ") + main + joins +
           QStringLiteral(" where ") + spec_filter;
}

bool ker_form::create_view()
{
    makeStruk2();
    return call_sql(SqlCaller{&dataScope(), nullptr}, listStatement(), filenev);
}

void ker_form::gener_grid(bool reload)
{
    DataScope &scope = dataScope();
    if (nyitni || reload) {
        const std::shared_ptr<ResultSet> old = list();
        // While the contains search is on, the set's own filter is that search, so the saved
        // caller's filter is carried over instead.
        const std::shared_ptr<const RowPredicate> kept = old ? (filtered_ ? callerFilter_ : old->filter()) : nullptr;
        if (selcommand.isEmpty())
            create_view();
        else
            call_sql(SqlCaller{&scope, nullptr}, selcommand, filenev);
        filtered_ = false;
        // Only a different set object needs the filter put on again. It then goes to the top, as
        // the filter may hide the row it stands on.
        if (const std::shared_ptr<ResultSet> fresh = list(); fresh && fresh != old && kept) {
            fresh->setFilter(kept);
            fresh->goTop();
        }
    }
    setUpdatesEnabled(false);
    delete a_kgrid1;
    a_kgrid1 = new a_kgrid(this);
    // Typing always reaches the search box; a click in the list only marks a row.
    a_kgrid1->setFocusPolicy(Qt::NoFocus);
    a_kgrid1->setGeometry(8, 62, width() - 20, height() - 62 - 46);
    a_kgrid1->show();
    bool built = false;
    // A list read by selcommand skips both dictionaries and shows its fields through showFields().
    if (selcommand.isEmpty() && !strunev.isEmpty()) {
        const std::shared_ptr<ResultSet> struk = scope.set(QStringLiteral("struk"));
        if (struk && firstRow(*struk, [this](const RowView &r) { return sameName(textOf(r, "strunev"), strunev); }) >= 0) {
            a_kgrid1->setup(filenev, QStringLiteral("struk"), this);
            built = true;
        } else {
            // When the caller supplied an open list, create_view() has not run, so struk2 is made
            // here.
            makeStruk2();
            const std::shared_ptr<ResultSet> struk2 = scope.set(QStringLiteral("struk2"));
            if (struk2 && !struk2->visibleRecnos().empty()) {
                a_kgrid1->setup(filenev, QStringLiteral("struk2"), this);
                built = true;
            }
        }
    }
    if (!built) {
        a_kgrid1->showFields(filenev);
        a_kgrid1->setGeometry(8, 62, width() - 20, a_kgrid1->height());
    }
    layOut();
    setUpdatesEnabled(true);
}

// ---- searching -----------------------------------------------------------------

void ker_form::search(bool spaceTyped)
{
    // With "bárhol" ticked and a text key the typed text narrows the list by a filter; otherwise
    // it is sought on the current key, so a numeric order seeks even when the box is ticked.
    const std::shared_ptr<ResultSet> set = list();
    // After cancel() the result is 0 and has to stay so; going on would overwrite it with a record
    // number.
    if (rec_ker() == 0 || !set || !a_kgrid1)
        return;
    // If the set has no order while the grid still remembers the expression it sorted by, the tag
    // with that expression is made current again.
    if (set->orderNumber() == 0 && !a_kgrid1->last_index.isEmpty())
        for (int t = 1; t <= set->tagCount(); ++t)
            if (set->store()->tag(t)->expression().compare(a_kgrid1->last_index, Qt::CaseInsensitive) == 0)
                set->setOrder(t);
    const IndexTag *tag = set->store()->tag(set->orderNumber());
    if (!tag)
        return;
    const bool textKey = orderKeyIsText(*set);
    const QString typed = A_textbox1->text();

    if (A_check1->isChecked() && textKey) {
        // Saved once: from the second edit on, set->filter() is the search's own filter, and
        // saving that would lose the caller's.
        if (!filtered_) {
            callerFilter_ = set->filter();
            filtered_ = true;
        }
        filter = typed.trimmed();
        if (filter.isEmpty() && !callerFilter_)
            set->clearFilter();
        else
            set->setFilter(keyContains(*set, filter, callerFilter_));
        set->goTop();
        set_rec_ker(set->eof() ? -1 : set->recno());
        a_kgrid1->refresh();
        return;
    }

    QString text = typed.trimmed();
    // Trimming also removes the space just typed; it is put back so that "kis" and "kis " are
    // different searches.
    if (spaceTyped)
        text += u' ';
    const int remembered = set->eof() || set->bof() ? 0 : set->recno();
    if (!seekTyped(*set, text)) {
        uiHost().notice(QStringLiteral("Nem találom .."), 1, NoticeMode::NoWait);
        // setText() emits no textEdited, so shortening "kovx" to "kov" does not start another
        // search. With a numeric key the text stays as typed.
        if (textKey)
            A_textbox1->setText(text.chopped(1));
        if (remembered && set->isVisible(remembered))
            set->go(remembered);
    }
    A_textbox1->setCursorPosition(int(A_textbox1->text().size()));
    set_rec_ker(set->eof() ? -1 : set->recno());
    a_kgrid1->refresh();
}

// ---- keys and buttons ------------------------------------------------------------

void ker_form::mark()
{
    const std::shared_ptr<ResultSet> set = list();
    if (!set || set->eof())
        return;
    set_rec_ker(set->recno());
    if (a_kgrid1)
        a_kgrid1->showCurrentRecord();
}

// A step past either end stops on the last or first row, so PgDn with three rows left still lands
// on the last one.
void ker_form::moveBy(int rows)
{
    const std::shared_ptr<ResultSet> set = list();
    if (!set)
        return;
    if (!set->skip(rows)) {
        if (rows > 0)
            set->goBottom();
        else
            set->goTop();
    }
    mark();
}

bool ker_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != A_textbox1 || event->type() != QEvent::KeyPress)
        return a_form::eventFilter(watched, event);
    const KeyPress key = keyPressOf(*static_cast<QKeyEvent *>(event));
    const std::shared_ptr<ResultSet> set = list();
    spaceTyped_ = key.code == keys::Space;
    switch (key.code) {
    // Enter closes with the result as last recorded, -1 if nothing was marked, whereas the choose
    // button takes the row the set stands on.
    case keys::Enter: release(); return true;
    case keys::Esc: cancel(); return true;
    case keys::Home:
        if (set && set->goTop())
            mark();
        return true;
    case keys::End:
        if (set && set->goBottom())
            mark();
        return true;
    case keys::Down: moveBy(1); return true;
    case keys::Up: moveBy(-1); return true;
    case keys::PgDn: moveBy(6); return true;
    case keys::PgUp: moveBy(-6); return true;
    case keys::F8:
        sortDialog();
        // The typed text belonged to the old sort key; clear() emits no textEdited, so no search
        // follows.
        A_textbox1->clear();
        return true;
    case keys::F5:
        // The key does not pass through the button, so its disabled state has to be checked here.
        if (Command3->isEnabled()) {
            Command3->setFocus();
            maintain(false);
        }
        return true;
    default: return a_form::eventFilter(watched, event);
    }
}

void ker_form::choose()
{
    const std::shared_ptr<ResultSet> set = list();
    set_rec_ker(set && !set->eof() && !set->bof() ? set->recno() : -1);
    release();
}

void ker_form::cancel()
{
    set_rec_ker(0);
    release();
}

void ker_form::sortDialog()
{
    {
        // The dialog is given only the scope, so the list must be the current area while it runs.
        // The block ends the guard before the grid is refreshed.
        const CurrentAreaGuard keep(dataScope());
        if (!dataScope().select(filenev))
            return;
        rendez::run(sharedDataScope());
    }
    if (a_kgrid1)
        a_kgrid1->refresh();
}

// The maintenance form is the form class that bears the list's name; without one nothing happens.
// The button passes that name on as an argument, F5 passes none.
void ker_form::maintain(bool withArgument)
{
    if (!formClassAvailable(filenev))
        return;
    // If the form is destroyed while it runs, the pointer turns null and the delete below does
    // nothing.
    QPointer<a_form> form = createForm(filenev, withArgument ? FormArguments{filenev} : FormArguments{});
    if (!form)
        return;
    was_karb = true;
    execModal(form);
    delete form.data();
    // Back from the maintenance form: the list is read again, so the rows
    // added there are in it, and the newest is marked.
    was_karb = false;
    gener_grid(true);
    markNewest();
    chooseButton->setFocus();
}

// Takes the row with the highest value in the seekItem_ field as the newest, or the last row in
// the current order when there is no such field. The strict comparison keeps the first of equal
// keys, and `best` can use 0 for none because record numbers start at 1.
void ker_form::markNewest()
{
    const std::shared_ptr<ResultSet> set = list();
    if (!set)
        return;
    const int column = seekItem_.isEmpty() ? -1 : set->fieldIndex(seekItem_);
    if (column < 0) {
        set->goBottom();
    } else {
        int best = 0;
        TagKey bestKey;
        for (int recno : set->visibleRecnos()) {
            const TagKey k = TagKey::from(set->store()->value(recno - 1, column));
            if (!best || TagKey::compare(k, bestKey) > 0) {
                best = recno;
                bestKey = k;
            }
        }
        if (best)
            set->go(best);
    }
    mark();
    if (a_kgrid1)
        a_kgrid1->refresh();
}

// ---- closing -----------------------------------------------------------------------

void ker_form::Destroy()
{
    // The set outlives the form, so the contains filter must not stay on it after closing.
    if (const std::shared_ptr<ResultSet> set = list(); set && filtered_) {
        set->setFilter(callerFilter_);
        filtered_ = false;
    }
    publicVariables().rec_ker = Value::number(std::int64_t(rec_ker()));
    a_form::Destroy();
}

}  // namespace tav
