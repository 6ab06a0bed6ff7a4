/*
 * Lists the stored documents when the form loads; OK or a double click brings the chosen one's
 * local copy up to date and opens it. The result set `doc` read in Load is used again in ok():
 * each list row carries its record number, and going back to that record supplies both the file
 * name and the parameter of the fetching statement. The connection is open just for the database
 * work and is closed before the document is opened.
 */
#include "launcher/tav_leiras.h"

#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/local_cache.h"
#include "foundation/server_procedures.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/core/atomic_file.h"
#include "platform/rows/data_scope.h"
#include "platform/core/file_paths.h"
#include "platform/os/process_launcher.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

namespace tav {

namespace {

const QString kDoc = QStringLiteral("doc");

// A missing value, a null and a value that is not text all come out as an empty string.
QString textOf(const std::optional<Value> &v)
{
    return v && v->isText() ? v->text().trimmed() : QString();
}

// Runs the statements of the opening; false when a settings read failed.
bool readOpening(const SqlCaller &caller)
{
    // The outcome is not checked: without `doc` the list stays empty, and the form still opens if
    // both settings reads succeed.
    call_sql(caller, QStringLiteral("select neve,docneve from ebdocok"), kDoc);
    const PublicVariables &pv = publicVariables();
    return sp_USETUP_select(caller, pv.useridm) && sp_SETUP_select(caller, pv.cegevm);
}

// The stamp of the stored documents in the register `tablak`; null when it has no row.
Value documentsStamp(DataScope &scope)
{
    const std::shared_ptr<ResultSet> register_ = scope.set(QStringLiteral("tablak"));
    // The first row whose trimmed name matches, in upper or lower case, decides.
    for (bool on = register_ && register_->goTop(); on; on = register_->skip())
        if (textOf(register_->value(QStringLiteral("tablanev"))).compare(u"EBDOCOK", Qt::CaseInsensitive) == 0)
            return register_->value(QStringLiteral("valtozott")).value_or(Value());
    return {};
}

}  // namespace

tav_leiras::tav_leiras(const FormArguments &, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("tav_leiras"));
    setWindowTitle(QStringLiteral("Tavirka rendszer dokumentációja"));
    resize(420, 320);
    List1 = new QTableWidget(0, 1, this);
    List1->setHorizontalHeaderLabels({QStringLiteral("Leírás neve")});
    List1->horizontalHeader()->setStretchLastSection(true);
    List1->verticalHeader()->hide();
    List1->setSelectionBehavior(QAbstractItemView::SelectRows);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setGeometry(10, 10, 400, 260);
    rendben = new a_btn_ok(this);
    rendben->setGeometry(110, 282, 90, 26);
    megse = new a_btn_cancel(this);
    megse->setGeometry(220, 282, 90, 26);
    connect(rendben, &QPushButton::clicked, this, &tav_leiras::ok);
    connect(List1, &QTableWidget::cellDoubleClicked, this, &tav_leiras::ok);
}

bool tav_leiras::Load()
{
    if (!a_form::Load())
        return false;
    // A failed connection is told; the statements then fail with the gateway's messages.
    sql_connect();
    const bool read = readOpening(SqlCaller{&dataScope(), nullptr});
    // Disconnecting comes before the test of the result, so that a failed read does not leave the
    // connection open.
    sql_disconnect();
    if (!read)
        return false;
    const std::shared_ptr<ResultSet> doc = dataScope().set(kDoc);
    for (bool on = doc && doc->goTop(); on; on = doc->skip()) {
        const int row = List1->rowCount();
        List1->insertRow(row);
        auto *item = new QTableWidgetItem(textOf(doc->value(QStringLiteral("neve"))));
        // ok() hands this record number to go() to find the row in `doc` again.
        item->setData(Qt::UserRole, doc->recno());
        List1->setItem(row, 0, item);
    }
    // With a row current from the start, OK works without a click in the list.
    if (List1->rowCount() > 0)
        List1->selectRow(0);
    return true;
}

QString tav_leiras::localCopy(const QString &docneve)
{
    // With tpath at its start-up value and the name manual.pdf, this is Common\manual.pdf under
    // the working folder.
    const std::optional<QString> name = safeFileName(docneve);
    return name ? workingPath(publicVariables().tpath + *name) : QString();
}

void tav_leiras::ok()
{
    const std::shared_ptr<ResultSet> doc = dataScope().set(kDoc);
    const QTableWidgetItem *item = List1->item(List1->currentRow(), 0);
    // An empty list has no current item, and OK then does nothing. The go() also matters further
    // down: it makes the chosen record current, which is where ?doc.neve takes its value from.
    if (!doc || !item || !doc->go(item->data(Qt::UserRole).toInt()))
        return;
    if (!sql_connect())
        return;
    DataScope &scope = dataScope();
    const SqlCaller caller{&scope, nullptr};
    const QString docneve = textOf(doc->value(QStringLiteral("docneve")));
    const QString path = localCopy(docneve);
    // The order counts: `tablak` must be read before documentsStamp() looks it up by name, and the
    // document is fetched only if the copy is older than the stamp. When one of these conditions
    // fails, a copy already on disk is still opened below.
    if (!path.isEmpty() && call_sql(caller, QStringLiteral("select * from tablak"), QStringLiteral("tablak"))
        && olderThanStamp(path, documentsStamp(scope))) {
        const QString kdoc = QStringLiteral("kdoc");
        // The file's bytes as stored, whatever type the column has.
        if (call_sql(caller, QStringLiteral("select docfiletxt from ebdocok where neve=?doc.neve"), kdoc,
                     LocalCopy::No, db::ReadOptions{{QStringLiteral("docfiletxt")}})) {
            const std::shared_ptr<ResultSet> fetched = scope.set(kdoc);
            const QByteArray bytes = fetched && fetched->goTop() ? fetched->value(0).bytes() : QByteArray();
            // An empty or missing document leaves the copy on disk as it is.
            if (!bytes.isEmpty()) {
                QDir().mkpath(QFileInfo(path).absolutePath());
                const IoStatus written = writeFileAtomically(path, bytes);
                // The work goes on after this message: if a copy is still in place, it is opened.
                if (!written)
                    messagebox2(written.error(), msgbox::IconStop);
            }
            scope.close(kdoc);
        }
    }
    sql_disconnect();

    // Without a usable file name the message shows the stored name itself, so the user can tell
    // which document is meant.
    const QString shown = path.isEmpty() ? publicVariables().tpath + docneve : path;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        messagebox2(QStringLiteral("Sajnos nem találom a ") + shown + QStringLiteral(" leírást!"));
        return;
    }
    uiHost().notice(QStringLiteral("Acrobat Reader betöltése"), 2, NoticeMode::NoWait);
    // The program's own arguments from its desktop entry, as for the release notes.
    if (!AssocExe(path).isEmpty())
        if (const IoStatus opened = openWithAssociatedProgram(path); !opened)
            messagebox2(opened.error(), msgbox::IconStop);
}

}  // namespace tav
