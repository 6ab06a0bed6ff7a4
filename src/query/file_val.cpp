// The file chooser panel (see file_val.h).

#include "query/file_val.h"

#include "entry/a_kgrid.h"
#include "entry/incremental_search.h"
#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"
#include "query/file_list.h"
#include "query/row_access.h"
#include "query/work_tables.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace tav {

namespace {

const QString kFilek = QStringLiteral("filek");

// The choice column: a check box instead of its 1 or 0.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call puts the cell's "1" or "0" into the option's text, so the text is cleared
    // after it; otherwise the digit would be drawn beside the check box. This only paints: the
    // click is handled in Load().
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data().toString().trimmed() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
};

// An eight-character box that turns what is typed to upper case.
QLineEdit *upperBox(QWidget *parent, const QRect &place)
{
    auto *box = new a_textbox(parent);
    box->setMaxLength(8);
    box->setGeometry(place);
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        if (text == text.toUpper())
            return;
        const int at = box->cursorPosition();
        // setText() moves the cursor to the end and does not emit textEdited. The position is
        // therefore put back, and the signal is sent by hand so that other listeners see the
        // upper-case text. The nested call of this handler returns at once, as the text is already
        // in upper case.
        box->setText(text.toUpper());
        box->setCursorPosition(at);
        emit box->textEdited(box->text());
    });
    return box;
}

QLineEdit *counter(const QString &caption, QWidget *parent, int x, int y)
{
    auto *label = new v_label(caption, parent);
    label->setGeometry(x, y, 66, 22);
    auto *box = new a_textboxd(parent);
    box->setReadOnly(true);
    box->setGeometry(x + 66, y, 44, 22);
    return box;
}

}  // namespace

// With fewer than two arguments the panel works in multi-file mode; a missing mask list becomes an
// empty string, which finds no files.
file_val::file_val(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope)), tfile_(arguments.value(0).toString().trimmed()),
      tobbfile_(arguments.size() < 2 || arguments.value(1).toBool())
{
    setObjectName(QStringLiteral("file_val"));
}

bool file_val::Load()
{
    if (!a_form::Load())
        return false;
    // A `filek` already open in the scope is used as it is; its rows are replaced later by
    // feltolt().
    if (!dataScope().used(kFilek))
        dataScope().create(kFilek, work_tables::filekFields());
    resize(400, 186);
    lista = new a_kgrid(this);
    lista->setGeometry(0, 0, 290, 150);
    lista->setResultSet(dataScope().set(kFilek));
    lista->setColumns({{QStringLiteral("fnev"), QStringLiteral("Állomány"), 130, {}},
                       {QStringLiteral("kell"), QStringLiteral("Kijelölt"), 56, {}},
                       {QStringLiteral("meret"), QStringLiteral("Méret"), 80, {}}});
    lista->setReadOnly(true);
    lista->setItemDelegateForColumn(1, new ChoiceDelegate(lista));
    // The grid is read-only, so the check box cannot be edited in place; a click in column 1
    // (`kell`) changes the row instead.
    connect(lista, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 1)
            toggleChoice(lista->currentRecno());
    });

    // Each entry points to the member that receives its button, so the loop both creates the
    // button and fills the member. The connections below need all four to be set.
    const struct {
        const char *caption;
        QAbstractButton **button;
    } buttons[] = {{"Mindegyik", &mindegyik}, {"Egyik sem", &egyikSem}, {"Fordítva", &forditva}, {"Maszk", &maszkGomb}};
    int y = 0;
    for (const auto &b : buttons) {
        *b.button = new a_btn(QString::fromUtf8(b.caption), this);
        (*b.button)->setGeometry(298, y, 100, 24);
        y += 28;
    }
    maszk = upperBox(this, {298, y, 100, 22});
    // Eight question marks match every name, so "Maszk" chooses all rows until the user types
    // something narrower.
    maszk->setText(QStringLiteral("????????"));
    auto *searchLabel = new v_label(QStringLiteral("Keresendő:"), this);
    searchLabel->setGeometry(0, 158, 70, 22);
    keres = upperBox(this, {70, 158, 90, 22});
    // Lets eventFilter() take the arrow keys, Home and End, so the list can be walked while the
    // cursor stays in the search box.
    keres->installEventFilter(this);
    tetelszam = counter(QStringLiteral("Tételszám:"), this, 170, 158);
    kijelolt = counter(QStringLiteral("Kijelölt:"), this, 286, 158);

    const auto chooseAll = [this](file_list::Choice choice) {
        file_list::choose(*dataScope().set(kFilek), choice);
        frissit();
    };
    connect(mindegyik, &QAbstractButton::clicked, this, [chooseAll] { chooseAll(file_list::Choice::All); });
    connect(egyikSem, &QAbstractButton::clicked, this, [chooseAll] { chooseAll(file_list::Choice::None); });
    connect(forditva, &QAbstractButton::clicked, this, [chooseAll] { chooseAll(file_list::Choice::Invert); });
    connect(maszkGomb, &QAbstractButton::clicked, this, [this] {
        file_list::chooseByMask(*dataScope().set(kFilek), maszk->text());
        frissit();
    });
    // Connected after the box's own upper-case handler, and slots run in the order of connection,
    // so search() finds the text already converted.
    connect(keres, &QLineEdit::textEdited, this, &file_val::search);
    // Comes last because it writes to the counters and refreshes the grid created above.
    feltolt();
    return true;
}

void file_val::feltolt()
{
    // Outside multi-file mode the panel hides itself and leaves `filek` untouched.
    if (!tobbfile_) {
        hide();
        return;
    }
    ResultSet &filek = *dataScope().set(kFilek);
    {
        // The inner braces end the wait window's life as soon as the list is filled.
        WaitWindow wait(QStringLiteral("File gyűjtögetés:.."));
        file_list::fill(filek, tfile_, publicVariables().datapath.value_or(QString()));
    }
    tetelszam->setText(QString::number(filek.visibleRecnos().size()));
    // Zero stands for an empty list; search() tests for it before seeking.
    set_rec_ker(filek.eof() ? 0 : filek.recno());
    frissit();
}

void file_val::frissit()
{
    ResultSet &filek = *dataScope().set(kFilek);
    // Gives the grid a current row again when the pointer stands past the end. Counting afterwards
    // does not lose it, since chosenCount() puts the pointer back.
    if (filek.eof())
        filek.goBottom();
    kijelolt->setText(QString::number(file_list::chosenCount(filek)));
    lista->refresh();
}

void file_val::toggleChoice(int recno)
{
    ResultSet &filek = *dataScope().set(kFilek);
    // go() makes the row current, which the read and the write of `kell` below depend on.
    if (recno <= 0 || !filek.go(recno))
        return;
    rows::put(filek, "kell", 1 - rows::number(filek, "kell"));
    frissit();
}

void file_val::moveTo(int recno)
{
    set_rec_ker(recno);
    lista->refresh();
}

// Runs on every edit of the box and moves the list to the row that seekTyped() finds. An empty box
// seeks nothing and leaves the row as it was.
void file_val::search()
{
    if (rec_ker() == 0)
        return;
    ResultSet &filek = *dataScope().set(kFilek);
    const int saved = filek.recno();
    const QString text = keres->text().trimmed();
    if (!text.isEmpty() && !seekTyped(filek, text)) {
        uiHost().notice(QStringLiteral("Nem találom .."), 1, NoticeMode::NoWait);
        // Drops the last character, so a text that matches nothing does not stay: "ABX" becomes
        // "AB" and the list remains on the row it had. setText() does not emit textEdited, so this
        // starts no second search.
        keres->setText(keres->text().chopped(1));
        filek.go(saved);
    }
    keres->setCursorPosition(int(keres->text().size()));
    moveTo(filek.eof() ? saved : filek.recno());
}

// Keys handled here return true and never reach the box, so Home and End move the list, not the
// text cursor. Other keys go on to the base class.
bool file_val::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != keres || event->type() != QEvent::KeyPress)
        return a_form::eventFilter(watched, event);
    ResultSet &filek = *dataScope().set(kFilek);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Home:
        filek.goTop();
        break;
    case Qt::Key_End:
        filek.goBottom();
        break;
    case Qt::Key_Down:
        // A failed skip means the pointer ran off the list; it is set back to the last row, so
        // Down on the last row stays there. Up does the same at the top.
        if (!filek.skip(1))
            filek.goBottom();
        break;
    case Qt::Key_Up:
        if (!filek.skip(-1))
            filek.goTop();
        break;
    default:
        return a_form::eventFilter(watched, event);
    }
    if (!filek.eof())
        moveTo(filek.recno());
    return true;
}

// Has to run before a host creates the panel by its name.
void registerFileChooser()
{
    registerFormClass<file_val>(QStringLiteral("file_val"));
}

}  // namespace tav
