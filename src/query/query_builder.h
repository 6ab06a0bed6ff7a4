#pragma once
// The query builder's state and its steps apart from its window: the work
// tables in the builder's data scope, the chosen and sort lists, the level
// list of the field chooser, and the steps that read, write and convert
// saved queries, follow links and letter the lists. The builder's form and
// its panels drive an object of this class; tests drive it directly.

#include "foundation/folder_guard.h"
#include "platform/localsql/local_sql.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tav {

class ChartView;
class DataScope;
class ResultSet;

class QueryBuilder {
public:
    // List kinds and structures as page "Elrendezés" offers them.
    enum ListKind { SimpleList = 1, SummaryList = 2 };
    enum ListStructure { PlainList = 1, CrossTable = 2 };

    explicit QueryBuilder(std::shared_ptr<DataScope> scope);
    QueryBuilder(const QueryBuilder &) = delete;
    QueryBuilder &operator=(const QueryBuilder &) = delete;

    DataScope &scope() const { return *scope_; }
    const std::shared_ptr<DataScope> &sharedScope() const { return scope_; }
    std::shared_ptr<ResultSet> set(const QString &alias) const;

    // The load step: takes the working folder's builder guard, opens
    // `def_rep` shared, reads the dictionary (the cache files of `tpath`, or
    // the server through susex when they are missing) and creates the work
    // tables. False (the user has been told) when any of it fails; the
    // builder must not open then.
    bool load();

    // The builder's table, its source name, the current level's table and the
    // parameter list of the prompts.
    QString sfile = QStringLiteral("eszkoz");
    QString tfile;
    QString akt_stru;
    QString par_list;
    bool q1_exist = false;
    // Multi-file mode: the first level is read from the local files chosen in `filek`.
    bool tobbfile = false;

    // "Kiválasztott mezők" and "Rendezettség": `kivmezo` record numbers.
    QList<int> chosen;
    QList<int> sorted;
    // "Állomány neve": the query file last read or written.
    QString fileName;
    int listKind = SimpleList;
    int listStructure = PlainList;

    // Field chooser: the captions of the levels in the order reached, the
    // position of the current one, and whether "Előző tábla" shows.
    QStringList levelList;
    int levelPosition = 0;
    bool previousVisible = false;

    // `stru_le(x, _le)`: makes table `x` the current level, loading its
    // fields and its level when the field list has none of them yet; `_le`
    // true goes down the link of the field list's current row.
    void stru_le(const QString &x, bool _le);
    // "Előző tábla": one level back.
    void previousLevel();
    // The tables of levelList, in the same order.
    const QStringList &levelTables() const { return levelTables_; }
    // Goes back to the level at `index` (0-based) of levelList.
    void goToLevel(int index);
    // `stru_lex(x, jnxm)`: the join type of the current field's followed link
    // (1 left, 2 inner, 3 right).
    void stru_lex(const QString &x, int jnxm);
    // The field list shows the rows of `table` and the rows of no table.
    void showLevel(const QString &table);
    // A new computed field row of the current level, current in `kivmezo`:
    // its record number, 0 when 99 are live already (the user is told).
    int newComputedField();
    // After the computed-field dialog on `recno`: a row left without a caption
    // (the dialog was cancelled) goes.
    void finishComputedField(int recno);
    // The report width of a field row of `type`, `length`, mask and heading
    // in the font of the FIELD row.
    int fieldWidth(const QString &type, int length, const QString &picture, const QString &heading) const;

    // `rel_write`: letters `rel` by the sort list and `pozjel` by the chosen list.
    void rel_write();

    // `load_lek_file`: reads the query file `lekfile` into the builder.
    void load_lek_file(const QString &lekfile);
    // The writing steps of "Mentés": asks for the file and writes it. False
    // when cancelled or refused (the user has been told).
    bool save();
    // Writes the query file `path` (the name as the user gave it).
    bool writeQueryFile(const QString &path);
    // `sql_alk`: reads the stored query `lekfilem` from `alt_lek`.
    void sql_alk(const QString &lekfilem);
    // "Hozzáadás saját listákhoz ": enters the saved query into `sajmenu.dbf`.
    bool addToOwnList();

    // The list buttons of page "Tartalom". Each clears q1_exist and leaves the
    // field list showing the current level.
    // "A kiválasztottat áthelyezi": the field row `recno`, when not chosen yet,
    // goes to the end of both lists. False when it was chosen already.
    bool addField(int recno);
    // "Mindent áthelyez": every field the field list shows, in its order.
    void addAllShown();
    // "A kiválasztottat visszavonja": the fields `recnos` leave both lists;
    // the expression of the last older-kind computed field among them ('' when none).
    QString removeFields(const QList<int> &recnos);
    // "Mindent visszavon": nothing chosen, nothing sorted, no group marks.
    void removeAll();
    // "Új": a new query on the builder's table; the header and the layout
    // options stay.
    void newQuery();

    // `run(text)`: the named program with the parameter after the first blank.
    bool run(const QString &text);

    // "Legyűjt": the query's result as `q1` (also written to q1.dbf). False
    // when the collection ended early (the user has been told why, or
    // cancelled a prompt); the earlier `q1` and q1_exist then stay.
    bool legyujt();
    // `fg`: the aggregate of the current field row ("sum", "count", ...).
    QString fg() const;
    // Whether the current field row is an aggregated column of a summary list.
    bool aggregated() const;
    // `gener_csere`: the column text of the current computed field
    // ("<expression> as _GENERnn"), the references to the level's other
    // computed fields replaced; '' after a message when it cannot be made.
    QString gener_csere();

    // The prompt of the conditions in `_sel_ures`: writes the answers into
    // `_sel` and sets `rec_ker` (1 done, 0 cancelled). Unset: the dialog `last_filt`.
    std::function<void(QueryBuilder &)> promptEmptyConditions;
    // "Kész", run after a completed collection.
    std::function<void(QueryBuilder &)> kesz;
    // The chart area of page "Elrendezés" (the form's) and the chosen chart
    // type; without an area no chart is drawn.
    ChartView *chartArea = nullptr;
    int chartType = -4100;
    // The query came from the stored reports: its hand-written statement
    // may be more than one read-only SELECT.
    bool sqlcodeTrusted = false;
    // The statements of the last collection, in the order they ran.
    QStringList statements;

private:
    bool loadDictionary();
    // q1 also as q1.dbf of the working folder.
    bool writeResultTable() const;
    QString title() const;
    // Whether `kivmezo` has live rows of `table` (trimmed, any case).
    bool hasFieldsOf(const QString &table) const;
    int findField(const QString &table, const QString &field) const;
    int lek1Row(const QString &table) const;
    void loadLevel(const QString &table, const QString &upField, const QString &upTable, const QString &joinField);
    void fillFieldDefaults();
    bool readQueryRows(ResultSet &file);
    bool collect();
    bool fetchLevel(const QString &table, const QString &caption, QStringList &chain);
    bool fetchFiles(const QString &table, const QStringList &fields, const QStringList &linkColumns);
    QString joinedResultFilter();
    bool finalStatement(const QStringList &chain);
    bool runSpecial(const QString &text);

    std::shared_ptr<DataScope> scope_;
    QStringList levelTables_;  // the tables of levelList
    LocalSql local_;
    QStringList fetched_;      // the level results of the running collection
    int functions_ = 0;        // row functions registered so far
    FolderGuard guard_;
};

}  // namespace tav
