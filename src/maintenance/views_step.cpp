// The package's views, the per-year views and one view per journal.

#include "db/dialect.h"
#include "foundation/utility.h"
#include "maintenance/update_step.h"
#include "maintenance/update_steps.h"
#include "platform/rows/data_scope.h"
#include "platform/ui/ui_host.h"

#include <QHash>
#include <QRegularExpression>

namespace tav {

namespace {

// A view statement of the package in the connection's dialect; "" (with a
// screen line) when SQLite has no form of it.
QString viewText(const UpdateStep &step, const QFileInfo &file)
{
    // For SQL Server the listed file itself is read. For SQLite its base name leads to another
    // file: vw_x.sql is looked up as sqlite/view/vw_x.sql.
    if (!step.sqlite())
        return statementText(step.fileBytes(QStringLiteral("view/") + file.fileName()));
    const QString text = step.sqliteText(QStringLiteral("view"), file.completeBaseName());
    if (text.isEmpty())
        uiHost().screenLine(QStringLiteral("view\\%1 kimaradt: nincs SQLite változata").arg(file.fileName()));
    return text;
}

void remake(const UpdateStep &step, const QString &name, const QString &statement)
{
    // `name` has to be the view that `statement` creates, since the drop is built from the one and
    // the create is sent as the other. The result of the drop is ignored, so a view that does not
    // exist yet does not keep the create from being sent.
    QString drop;
    if (const db::Status st = step.ddl().dropObject(db::ObjectKind::View, name, drop); !st) {
        messagebox2(st.error().text(), msgbox::IconStop);
        return;
    }
    (void)step.once(drop);
    step.gateway(statement);
}

struct Journal {
    // The journal's key, which becomes the limit at the end of its view's statement.
    qint64 naploid;
    QString naplotip;
    QString bkod;
    // Holds an evekid, not a calendar year; the year's text is found through the `years` map.
    qint64 konyvev;
};

// One view per journal of the template's letter: the template limited to
// that journal, under the name vw_<year>_n<type><code>.
void journalViews(const UpdateStep &step, const QString &letter, const QString &templateText,
                  const QList<Journal> &journals, const QHash<qint64, QString> &years)
{
    // Anchored at the start, so a template that opens with a comment has no known head. It takes
    // the name bare, in brackets or in double quotes, with or without dbo, and ends right after
    // it, so the " as select ..." that follows survives the replacement.
    static const QRegularExpression head(
        QStringLiteral("^create\\s+view\\s+(\\[dbo\\]\\.|dbo\\.)?[\\[\"]?vw_naplo[spabvx][\\]\"]?"),
        QRegularExpression::CaseInsensitiveOption);
    for (const Journal &j : journals) {
        if (j.naplotip.compare(letter, Qt::CaseInsensitive) != 0)
            continue;
        // Year 2024, type P and code 01 give vw_2024_nP01.
        const QString name = QStringLiteral("vw_%1_n%2%3").arg(years.value(j.konyvev), j.naplotip, j.bkod);
        QString newHead;
        if (const db::Status st = step.ddl().createViewHead(name, newHead); !st) {
            messagebox2(QStringLiteral("A napló nézete nem készül el:") + QLatin1Char('\n') + st.error().summary(),
                        msgbox::IconStop);
            // A name that cannot be used costs that one journal its view; the loop goes on with
            // the next.
            continue;
        }
        QString statement = templateText.trimmed();
        // Checked before replacing, because replace() leaves a text without a match unchanged and
        // the statement would then still carry the template's own name.
        if (!head.match(statement).hasMatch()) {
            uiHost().screenLine(QStringLiteral("A vw_naplo%1 mintának nincs ismert fejléce; a(z) %2 nézet kimaradt")
                                    .arg(letter, name));
            continue;
        }
        statement.replace(head, newHead);
        // The condition is simply appended, so a template must end inside its where clause, with
        // no order by or semicolon after it, and must have naplofej among its tables. Journal 12
        // adds "and naplofej.naploid=12", with the owner prefix before the table.
        statement += QStringLiteral(" and %1naplofej.naploid=%2").arg(step.ddl().owner()).arg(j.naploid);
        remake(step, name, statement);
    }
}

}  // namespace

void views(const UpdateStep &step)
{
    uiHost().notice(QStringLiteral("View-k ...."), 0, NoticeMode::NoWait);
    // The list comes from the plain view folder for both dialects, so a form that exists just
    // under sqlite/view is not picked up here.
    const QList<QFileInfo> files = step.sqlFiles(QStringLiteral("view"));
    for (const QFileInfo &file : files)
        if (const QString text = viewText(step, file); !text.isEmpty())
            remake(step, file.completeBaseName(), text);

    // Read after the package's views are made. Both sets are needed from here on: the years name
    // the journal views, and the journals say which to make.
    std::shared_ptr<ResultSet> evek =
        step.gatewayRows(QStringLiteral("select evekid, ev from evek"), db::NoParameters(), QStringLiteral("evek_v"));
    std::shared_ptr<ResultSet> naplok = step.gatewayRows(
        QStringLiteral("select naploid, naplotip, bkod, konyvev from naplofej"), db::NoParameters(), QStringLiteral("naplo_v"));
    if (!evek || !naplok)
        return;
    QHash<qint64, QString> years;
    for (bool more = evek->goTop(); more && !evek->eof(); more = evek->skip()) {
        const QString year = evek->value(1).toDisplayString().trimmed();
        // Entered before the year's views are built, so a year whose views fail can still name its
        // journals' views.
        years.insert(evek->value(0).toInt(), year);
        QStringList names, statements;
        if (const db::Status st = step.ddl().yearViews(year, evek->value(0).toInt(), names, statements); !st) {
            messagebox2(st.error().summary(), msgbox::IconStop);
            continue;
        }
        // The two lists run in parallel: statements[i] creates names[i].
        for (int i = 0; i < names.size(); ++i)
            remake(step, names[i], statements[i]);
    }
    QList<Journal> journals;
    for (bool more = naplok->goTop(); more && !naplok->eof(); more = naplok->skip())
        journals << Journal{naplok->value(0).toInt(), naplok->value(1).toDisplayString().trimmed(),
                            naplok->value(2).toDisplayString().trimmed(), naplok->value(3).toInt()};
    // A second pass over the same files. The vw_naplo ones have already been made as views of
    // their own and now serve as templates.
    for (const QFileInfo &file : files) {
        if (!file.fileName().toLower().contains(QLatin1String("vw_naplo")))
            continue;
        // The last letter of the base name is the journal type: vw_naplos.sql serves the journals
        // of type S, as the comparison ignores case.
        const QString letter = file.completeBaseName().right(1);
        if (const QString text = viewText(step, file); !text.isEmpty())
            journalViews(step, letter, text, journals, years);
    }
    step.scope().close(QStringLiteral("evek_v"));
    step.scope().close(QStringLiteral("naplo_v"));
    uiHost().clearNotice();
}

}  // namespace tav
