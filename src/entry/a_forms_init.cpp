// The data-entry form's init and closing steps: the list (from the snapshot
// or the server), the shown row, the list's identity tag, the members later
// parts bring, the saved options of formok.stp, and on closing the options
// and the snapshot written back.

#include "entry/a_forms.h"

#include "entry/form_options.h"
#include "foundation/nuse.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/table/local_table.h"
#include "platform/ui/ui_host.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

namespace tav {

namespace {

// The window that carries the form: its sub-window when it has one.
QWidget *frameOf(QWidget *form)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    return sub ? static_cast<QWidget *>(sub) : form;
}

}  // namespace

void a_forms::Init()
{
    a_form::Init();
    if (arguments_.size() >= 2) {
        const QVariant key = arguments_.at(1);
        parent_id = key.typeId() == QMetaType::QString ? Value::character(key.toString())
                    : key.isValid()                    ? Value::number(key.toLongLong())
                                                       : Value::character(QString());
    }
    if (sql_tabla.isEmpty()) {
        const ResultSet *head = dataScope().set(QStringLiteral("struk_fej")).get();
        const Value perYear = head ? head->value(QStringLiteral("evfuggo")).value_or(Value()) : Value();
        const bool yearly = perYear.toBool() || (perYear.isNumeric() && perYear.toInt() != 0);
        sql_tabla = yearly ? QStringLiteral("vw_") + s_alias.trimmed() + publicVariables().cegevmc.trimmed()
                           : s_alias.trimmed();
    }
    _tabla = s_alias.trimmed().toUpper();
    publicVariables()._tabla = _tabla;
    if (!reuseSnapshot())
        tabla_refresh(false);
    one_row_in();
    indexList();
    createMembers();
    row_refresh();
    set_default(true);
    set_enable();
    restoreOptions();
    old_width = width();
    old_height = height();
    if (t())
        dataScope().select(QStringLiteral("t"));
    Timer1->stop();
}

int a_forms::listCount(const QString &from, const QList<std::pair<QString, Value>> &parameters)
{
    const QString alias = QStringLiteral("_db");
    if (!runSql(QStringLiteral("select COUNT(*) as db from ") + from, alias, parameters))
        return -1;
    const int count = int(dataScope().set(alias)->value(0).toInt());
    dataScope().close(alias);
    return count;
}

bool a_forms::reuseSnapshot()
{
    // Only a snapshot not older than the table's last change, holding as many
    // rows as the form's own condition reads now, stands for the list.
    if (!big_file || toltsd || select_mod.trimmed() != u"*")
        return false;
    const QString file = snapshotFileName();
    const QString alias = QStringLiteral("_snapshot");
    if (!QFileInfo::exists(localTablePath(file)) || !tav::nuse(dataScope(), file, false, alias))
        return false;
    const std::shared_ptr<ResultSet> snapshot = dataScope().set(alias);
    big_file_reccount = snapshot->recCount();
    QList<std::pair<QString, Value>> parameters;
    const QString from = sql_tabla.trimmed() + QStringLiteral(" where ")
                         + (child_form ? childCondition(parameters) + QStringLiteral(" and ") : QString())
                         + listCondition({});
    const bool same = listCount(from, parameters) == big_file_reccount;
    if (same)
        dataScope().open(snapshot->copy(s_alias.trimmed()), s_alias.trimmed(), false);
    dataScope().close(alias);
    return same;
}

void a_forms::writeSnapshot()
{
    const ResultSet *l = list();
    if (!big_file || !l || l->recCount() <= big_file_reccount)
        return;
    // Written through temporary files renamed in: a second form of the same
    // name, or a writer that dies, never leaves a torn file. A failure leaves
    // the old snapshot, which the next opening checks anyway.
    // Every column takes nulls: a look-up column is described by its master
    // table, yet the outer join leaves it null where no master row matches.
    FieldList fields = l->fields();
    for (Field &field : fields)
        field.nullable = true;
    LocalTable::writeTable(localTablePath(snapshotFileName()), fields, l->store().get());
}

void a_forms::indexList()
{
    ResultSet *l = list();
    if (!l || identity_field.isEmpty())
        return;
    uiHost().setStatusText(QStringLiteral("Index ... ") + identity_field);
    l->index(IndexTagDefinition::on(identity_field, fieldKey(identity_field)));
    uiHost().setStatusText(QString());
}

void a_forms::restoreOptions()
{
    const std::optional<FormOptions> saved = readFormOptions(dataScope(), formName());
    if (!saved)
        return;
    restoredPos_ = QPoint(saved->left, saved->top);
    if (isVisible())
        showEvent(nullptr);
    ask_before_add = saved->save;
    ask_before_del = saved->del;
    add_again = saved->again;
    ResultSet *l = list();
    if (!l)
        return;
    if (saved->lastrec >= 1 && saved->lastrec <= l->recCount()) {
        l->go(saved->lastrec);
        one_row_in();
    }
    if (!saved->order.isEmpty()) {
        for (int number = 1; number <= 4 && number <= l->tagCount(); ++number) {
            l->setOrder(number);
            if (l->tagName(number).compare(saved->order, Qt::CaseInsensitive) == 0)
                break;
        }
    }
    if (child_form && l->goBottom())
        one_row_in();  // shown and current row stay the same row
}

void a_forms::showEvent(QShowEvent *event)
{
    if (event) {
        a_form::showEvent(event);
        // A form opened while browsing takes the keys at once: the focus set
        // while it was hidden did not reach it.
        if (editmode() == u"N" && !isAncestorOf(QApplication::focusWidget()))
            focusDispatcher();
    }
    if (!restoredPos_)
        return;
    // The saved place, kept inside the area the form opens in.
    QWidget *frame = frameOf(this);
    const QWidget *area = frame->parentWidget();
    QPoint place = *restoredPos_;
    if (area) {
        place.setX(std::clamp(place.x(), 0, std::max(0, area->width() - frame->width())));
        place.setY(std::clamp(place.y(), 0, std::max(0, area->height() - frame->height())));
    }
    frame->move(place);
    if (frame->isVisible())
        restoredPos_.reset();
}

QPoint a_forms::savedPosition() const
{
    return frameOf(const_cast<a_forms *>(this))->pos();
}

void a_forms::saveOptions()
{
    const ResultSet *l = list();
    FormOptions options;
    const QPoint place = savedPosition();
    options.top = place.y();
    options.left = place.x();
    options.lastrec = l ? l->recno() : 0;
    options.order = l ? l->orderName() : QString();
    options.save = ask_before_add;
    options.del = ask_before_del;
    options.again = add_again;
    writeFormOptions(dataScope(), formName(), options);
}

void a_forms::releaseChildForms()
{
    if (!parent_form || child_form_name.trimmed().isEmpty())
        return;
    for (const QString &name : child_form_name.split(u',', Qt::SkipEmptyParts))
        for (a_form *form : openForms())
            if (form != this && form->objectName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                form->release();
}

void a_forms::Destroy()
{
    dataScope().close(QStringLiteral("t"));
    releaseChildForms();
    saveOptions();
    writeSnapshot();
    dataScope().closeAll();
    a_form::Destroy();
}

}  // namespace tav
