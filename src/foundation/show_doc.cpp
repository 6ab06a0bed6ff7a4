/*
 * Shows the files of one document to a user entitled to see them. show_doc reads the file rows
 * into `res`, asks userMayView, then goes through the visible rows one at a time. An embedded
 * object is handed to the caller's callback, while plain bytes are written to a private temporary
 * folder and opened by showFile. The statements share one SqlCaller, whose variable docidM gives
 * them the same document id, and their result sets stay in the caller's scope.
 */
#include "foundation/show_doc.h"

#include "foundation/call_sql.h"
#include "foundation/utility.h"
#include "platform/core/atomic_file.h"
#include "platform/core/file_paths.h"
#include "platform/os/process_launcher.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFile>

namespace tav {

namespace {

const QString kRefused = QStringLiteral("Sajnos nincs joga megtekinteni ezt a dokumentumot!");

// The document's group lets the logged-in user see it. Groups of type 'E'
// list the users who may; a document without a group is open to all.
bool userMayView(const SqlCaller &caller, DataScope &scope)
{
    // The left join keeps the document's row even when its group has no row in DOCSECGR. A null
    // docsectip beside a filled docsecid therefore marks a group that no longer exists, which the
    // code below tells apart from a document that has no group.
    static const QString kSecurity = QStringLiteral(
        "select docfej.docid, docfej.DocSecID as docsecid, DOCSECGR.docsectip from docfej "
        "left join DOCSECGR on DOCSECGR.docsecid=docfej.DocSecID where docfej.docid=?docidM");
    if (!call_sql(caller, kSecurity, QStringLiteral("docsec")))
        return false;
    const std::shared_ptr<ResultSet> docsec = scope.set(QStringLiteral("docsec"));
    if (!docsec || !docsec->goTop())
        return false;  // no header row: nobody can tell who may see it
    const Value group = docsec->value(QStringLiteral("docsecid")).value_or(Value());
    const Value type = docsec->value(QStringLiteral("docsectip")).value_or(Value());
    if (group.isNull() || (group.isNumeric() && group.toDecimal().isZero()))
        return true;
    if (type.isNull())
        return false;  // the group the document names is gone
    if (type.text().trimmed() != u"E")
        return true;

    // The parameter ?docsec.docsecid is read from the set `docsec`, so this must run after the
    // first query and with that set on its row, where goTop has put it.
    if (!call_sql(caller, QStringLiteral("select * from DOCSECSR where docsecid=?docsec.docsecid"),
                  QStringLiteral("docsecSr")))
        return false;
    const std::shared_ptr<ResultSet> members = scope.set(QStringLiteral("docsecSr"));
    // -1 stands both for a set that is not open and for a missing column, so the one test below
    // refuses in either case.
    const int user = members ? members->fieldIndex(QStringLiteral("userid")) : -1;
    const int barred = members ? members->fieldIndex(QStringLiteral("letiltva")) : -1;
    if (user < 0 || barred < 0)
        return false;
    for (bool on = members->goTop(); on; on = members->skip()) {
        // Both must hold on the same row: it is the logged-in user's and `letiltva` is 'N'. A row
        // of the user with another mark does not end the search, so a later row with 'N' still
        // lets the user in.
        if (members->value(user).toInt() == publicVariables().useridm && members->value(barred).text().trimmed() == u"N")
            return true;
    }
    return false;
}

// The work set `dok`, made on first use, holding the row of the document at hand.
std::shared_ptr<ResultSet> documentRow(DataScope &scope)
{
    static const QString kName = QStringLiteral("dok");
    // Creating the set may select its work area; the guard gives the caller's area back on return.
    CurrentAreaGuard keep(scope);
    std::shared_ptr<ResultSet> dok = scope.set(kName);
    if (!dok) {
        FieldList fields;
        fields.append(Field{QStringLiteral("fgen"), Type::General, 4, 0, true});
        fields.append(Field{QStringLiteral("fnev"), Type::Character, 100});
        fields.append(Field{QStringLiteral("uj"), Type::Logical, 1});
        dok = scope.create(kName, fields);
    }
    return dok;
}

// Writes the file of one row and opens it with its program.
void showFile(const QString &fnev, const QByteArray &bytes)
{
    const IoResult<QString> folder = privateTempFolder();
    if (!folder) {
        messagebox2(QStringLiteral("Nem tudtam kiírni a(z) %1 dokumentumot!\n%2").arg(fnev, folder.error()),
                    msgbox::IconStop);
        return;
    }
    const QString file = QDir(folder.value()).filePath(fnev);
    // Mode 0600 lets the owner alone read and write the file.
    const IoStatus written = writeFileAtomically(file, bytes, {0600});
    if (!written) {
        messagebox2(QStringLiteral("Nem tudtam kiírni a(z) %1 dokumentumot!\n%2").arg(fnev, written.error()),
                    msgbox::IconStop);
        return;
    }
    uiHost().notice(QStringLiteral("Alkalmazás betöltése a ") + fnev + QStringLiteral(" -hez"), 0, NoticeMode::NoWait);
    const QString program = AssocExe(file);
    // The loading notice was put up without waiting, so this path and the failed opening below
    // take it down before their message box appears.
    if (program.isEmpty()) {
        uiHost().clearNotice();
        messagebox2(QStringLiteral("Nincs program, amely a(z) %1 dokumentumot megnyitja!").arg(fnev));
        return;
    }
    uiHost().notice(fnev + QStringLiteral(" megjelenítése ") + program + QStringLiteral("-el"), 0, NoticeMode::NoWait);
    const IoStatus opened = openWithAssociatedProgram(file);
    if (!opened) {
        uiHost().clearNotice();
        messagebox2(QStringLiteral("Nem sikerült megnyitni a(z) %1 dokumentumot!\n%2").arg(fnev, opened.error()),
                    msgbox::IconStop);
    }
}

// The name a stored file is written under: its last part, without blanks.
std::optional<QString> documentFileName(const QString &filenev)
{
    // Blanks are removed after safeFileName has done its work, and that can make a new bad name:
    // '. .' turns into '..'. This is why the empty name and the two dot names are tested again at
    // the end.
    std::optional<QString> name = safeFileName(filenev);
    if (name)
        name->remove(u' ');
    return name && !name->isEmpty() && *name != u"." && *name != u".." ? name : std::nullopt;
}

}  // namespace

void show_doc(DataScope &scope, qint64 docidm, const DocumentInPlace &showInPlace)
{
    if (docidm <= 0) {
        messagebox2(QStringLiteral("Nincs csatolt dokumentum!"));
        return;
    }
    // The caller below holds the addresses of the scope and of this resolver, so the resolver has
    // to live as long as the caller is used, through the rights check as well.
    const db::MapResolver variables{{QStringLiteral("docidM"), Value::number(docidm)}};
    const SqlCaller caller{&scope, &variables};
    // The file bytes as stored, whatever type the column has.
    if (!call_sql(caller, QStringLiteral("select * from docsor where docid= ?docidM"), QStringLiteral("res"),
                  LocalCopy::No, db::ReadOptions{{QStringLiteral("dokumentxt")}}))
        return;
    // The check stands before the loop, so no file is written or handed to the callback for a user
    // it refuses.
    if (!userMayView(caller, scope)) {
        messagebox2(kRefused, msgbox::IconStop);
        return;
    }

    const std::shared_ptr<ResultSet> res = scope.set(QStringLiteral("res"));
    const std::shared_ptr<ResultSet> dok = documentRow(scope);
    if (!res || !dok)
        return;
    // The row numbers are collected before the loop, which then goes to each by number. The walk
    // does not depend on where the pointer of `res` stands after a message box or a callback.
    const std::vector<int> rows = res->visibleRecnos();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        res->go(rows[i]);
        const Value embedded = res->value(QStringLiteral("dokumentum")).value_or(Value());
        const QString stored = res->value(QStringLiteral("filenev")).value_or(Value()).text();
        const std::optional<QString> fnev = documentFileName(stored);

        // Emptied before each append, so `dok` holds one row, that of the file at hand. The values
        // follow the field order fgen, fnev, uj.
        dok->zap();
        dok->append({embedded, Value::character(fnev.value_or(QString())), Value::logical(false)});
        // An embedded object is kept in `dok` for the form that shows it in place.
        if (!embedded.isNull()) {
            // Without a callback the object just stays in `dok`, with no message. An unusable name
            // reaches the callback as an empty text and does not stop the showing.
            if (showInPlace)
                showInPlace(embedded.bytes(), fnev.value_or(QString()));
        } else {
            const QByteArray bytes = res->value(QStringLiteral("dokumentxt")).value_or(Value()).bytes();
            // Missing content is tested before the name, so a row with neither is reported as
            // having no document, not as having a bad name.
            if (bytes.isEmpty())
                messagebox2(QStringLiteral("Nincs csatolt dokumentum!"));
            else if (fnev)
                showFile(*fnev, bytes);
            else
                messagebox2(QStringLiteral("A dokumentum neve nem használható: ") + stored, msgbox::IconStop);
        }
        // Asked between files and not after the last: three rows give two prompts.
        if (i + 1 < rows.size())
            messagebox2(QStringLiteral("Nyomj a következő dokumentum megtekintéséhez!"));
    }
}

void show_doc(qint64 docidm)
{
    show_doc(*DataScope::global(), docidm);
}

}  // namespace tav
