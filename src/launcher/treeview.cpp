/*
 * Shows the local to-do table as a clickable tree. filltree() copies the table through the alias
 * q1 into tmplista, builds the nodes from that copy and indexes them by key. nodeClick() searches
 * the same copy for the clicked key, so the copy stays open until the next fill or Destroy().
 * refresh() first has teendo() build the table from the database and then fills the tree, while
 * Load() fills it from the table as it stands. Both refresh() and nodeClick() open a connection
 * when there is none and close only the one they opened.
 */
#include "launcher/treeview.h"

#include "foundation/nuse.h"
#include "foundation/show_doc.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "launcher/teendo.h"
#include "platform/state/clock.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"
#include "platform/os/process_launcher.h"
#include "platform/state/public_variables.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace tav {

namespace {

constexpr int kRefreshMs = 300000;
constexpr int kToDoList = 1;
// Serves both as the alias in the data scope and, with ".dbf" added, as the file name in the
// working folder.
const QString kWorkCopy = QStringLiteral("tmplista");

// A missing column, a null and a value that is not text all give "". The trim matters because
// character fields of a table are padded with blanks, which would spoil the key comparisons.
QString trimmedField(const ResultSet &set, const QString &name)
{
    const std::optional<Value> v = set.value(name);
    return v && v->isText() ? v->text().trimmed() : QString();
}

// Whether `font` is the font asked for with its usual metrics at size 11.
bool hasUsualMetrics(const QFont &font)
{
    const QFontMetrics m(font);
    // QFontInfo describes the font really in use, so a substituted font already fails on its
    // family name. The four measures then have to match exactly.
    return QFontInfo(font).family() == font.family() && m.height() == 13 && m.leading() == 2
           && m.averageCharWidth() == 5 && m.maxWidth() == 11;
}

}  // namespace

treeview::treeview(const FormArguments &arguments, QWidget *parent)
    : a_form(parent), listakod(arguments.isEmpty() ? kToDoList : arguments.first().toInt())
{
    setObjectName(QStringLiteral("treeview"));
    resize(420, 460);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setGeometry(8, 44, 404, 408);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Command1->setToolTip(QStringLiteral("Frissítés"));
    Command1->setGeometry(8, 8, 32, 30);
    Timer1 = new QTimer(this);
    // Only the interval is set here; Init() starts the timer, and only for the to-do list.
    Timer1->setInterval(kRefreshMs);

    connect(Command1, &QPushButton::clicked, this, &treeview::refresh);
    connect(Timer1, &QTimer::timeout, this, &treeview::refresh);
    // The signal is sent and received in the same object, so this runs inside the emit, while the
    // connection nodeClick() provides is still open.
    connect(this, &treeview::documentChosen, this, [this](qint64 docid) { tav::show_doc(dataScope(), docid); });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { nodeClick(item->data(0, Qt::UserRole).toString()); });
    // F1 belongs to the tree only while it has the focus.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), TreeView1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f1, &QShortcut::activated, this, &treeview::help);
}

bool treeview::Load()
{
    if (!a_form::Load())
        return false;
    chooseFont();
    if (listakod == kToDoList)
        setCaption();
    // When the table cannot be opened the tree stays empty, but the form still loads.
    filltree();
    return true;
}

void treeview::Init()
{
    a_form::Init();
    if (listakod == kToDoList)
        Timer1->start();
}

void treeview::Destroy()
{
    // The timer stops before the copy is closed, so that no later tick fills the tree and opens
    // the copy again.
    Timer1->stop();
    dataScope().close(kWorkCopy);
    a_form::Destroy();
}

void treeview::chooseFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 11);
    if (!hasUsualMetrics(font))
        font = QFont(QStringLiteral("Tahoma"), 11);
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(TreeView1), static_cast<QWidget *>(Command1)})
        w->setFont(font);
}

void treeview::setCaption()
{
    setWindowTitle(QStringLiteral("Feladataim ") + Clock::now().toString(QStringLiteral("yyyy.MM.dd HH:mm")));
}

QString treeview::nodeKeyOf(const QString &rowKey)
{
    const QString key = rowKey.trimmed();
    // "1    " becomes "1_", while "0_" stays "0_". A category's key and the parent field of its
    // items therefore meet in the same node key.
    return key.endsWith(QLatin1Char('_')) ? key : key + QLatin1Char('_');
}

QTreeWidgetItem *treeview::node(const QString &nodeKey) const
{
    return nodes_.value(nodeKey, nullptr);
}

void treeview::filltree()
{
    // clear() deletes the items, so the pointers in nodes_ are dead from here on and must be
    // dropped with them.
    TreeView1->clear();
    nodes_.clear();
    DataScope &scope = dataScope();
    // The copy of the previous fill may still be open, and its file is about to be written again.
    scope.close(kWorkCopy);
    const QString q1 = QStringLiteral("q1");
    if (!tav::nuse(scope, teendoTableName(), false, q1))
        return;
    const std::shared_ptr<ResultSet> source = scope.set(q1);
    const TableError copied = LocalTable::writeTable(workingPath(kWorkCopy + QStringLiteral(".dbf")), source->fields(),
                                                     source->store().get());
    // Closed before the result is examined, so that the to-do table is released after a failed
    // copy too.
    scope.close(q1);
    if (copied.number != 0) {
        messagebox2(copied.message, msgbox::IconStop);
        return;
    }
    if (!tav::nuse(scope, kWorkCopy, true))
        return;
    const std::shared_ptr<ResultSet> rows = scope.set(kWorkCopy);
    const int benn = rows->fieldIndex(QStringLiteral("benn"));
    // Every row starts as not in the tree; the next loop sets `benn` only for rows that get a
    // node.
    for (bool on = rows->goTop(); on; on = rows->skip())
        rows->replace(benn, Value::logical(false));

    // One pass is enough only because parents stand before their children. The root gives "0_";
    // category "1" with parent "0_" becomes "1_" below it; an item in record 3 has key "23" and
    // parent "1", so it becomes "23_" below "1_".
    for (bool on = rows->goTop(); on; on = rows->skip()) {
        const QString key = nodeKeyOf(trimmedField(*rows, QStringLiteral("key")));
        QTreeWidgetItem *parentNode = nullptr;
        // The first row finds no nodes yet and goes to the top level, whatever its parent field
        // holds.
        if (!nodes_.isEmpty()) {
            const QString parentKey = nodeKeyOf(trimmedField(*rows, QStringLiteral("parent")));
            parentNode = node(parentKey);
            if (!parentNode)
                continue;  // its parent has no node: left out
        }
        auto *item = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(TreeView1);
        item->setText(0, trimmedField(*rows, QStringLiteral("LEÍRÁS")));
        item->setData(0, Qt::UserRole, key);
        // With a duplicate key both items stay in the tree, but later children are hung below the
        // newer one.
        nodes_.insert(key, item);
        rows->replace(benn, Value::logical(true));
    }
    if (QTreeWidgetItem *root = node(QStringLiteral("0_"))) {
        TreeView1->setCurrentItem(root);
        root->setExpanded(true);
    }
    TreeView1->setFocus();
}

void treeview::nodeClick(const QString &nodeKey)
{
    const std::shared_ptr<ResultSet> rows = dataScope().set(kWorkCopy);
    if (!rows)
        return;
    bool on = rows->goTop();
    // The "_" is appended without the test in nodeKeyOf(): item "23" gives "23_" and matches its
    // node, while the root row "0_" gives "0__" and matches none.
    while (on && trimmedField(*rows, QStringLiteral("key")) + QLatin1Char('_') != nodeKey)
        on = rows->skip();
    if (!on)
        return;  // the root, or a node of no row
    const Value docid = rows->value(QStringLiteral("docid")).value_or(Value());
    // A handle of -1 means that no connection is open. Remembering this keeps a connection opened
    // elsewhere from being closed below.
    const bool connectedHere = publicVariables().handle == -1;
    if (connectedHere && !sql_connect())
        return;
    if (!docid.isNull() && docid.toInt() != 0)
        emit documentChosen(docid.toInt());
    if (connectedHere)
        sql_disconnect();
}

void treeview::refresh()
{
    // A refresh waits for nothing: a timer tick while one is running (behind
    // its message box) is dropped.
    if (refreshing_)
        return;
    refreshing_ = true;
    const bool connectedHere = publicVariables().handle == -1;
    if (!connectedHere || sql_connect()) {
        teendo(dataScope(), publicVariables().useridm);
        if (connectedHere)
            sql_disconnect();
        // Only local tables are read here, so the connection can already be closed.
        filltree();
        setCaption();
    }
    // Reached after a failed connection as well; otherwise every later tick and click would be
    // dropped. The old tree then stays as it was.
    refreshing_ = false;
}

void treeview::help()
{
    const QString file = chelpfile.trimmed();
    if (file.isEmpty()) {
        messagebox2(QStringLiteral("Ehhez a képernyőhöz nincs súgó megadva."), msgbox::IconInformation);
        return;
    }
    // The help file's name is resolved against the working folder.
    if (const IoStatus opened = openWithAssociatedProgram(workingPath(file)); !opened)
        messagebox2(opened.error(), msgbox::IconExclamation);
}

}  // namespace tav
