#pragma once
// The data-entry form: one form edits one SQL table, described by the data
// dictionary (`tlt`, `mlt`). A concrete form derives from a_forms, sets
// `s_alias` (its table, upper case) and `rights_code` in its constructor,
// places inputs bound to the edit buffer ('t.<field>', bound_control.h) and
// fills the hooks it needs:
//
//     class partner_form : public a_forms {
//     public:
//         partner_form(const FormArguments &arguments, QWidget *parent)
//             : a_forms(arguments, parent)
//         {
//             s_alias = QStringLiteral("PARTNER");
//             auto *name = new a_textbox(this);
//             name->setControlSource(QStringLiteral("t.nev"));
//         }
//     };
//     registerFormClass<partner_form>("partner_form");
//
// Creation (a_form::create): the constructor, Load (the dictionary, hot
// keys, menu rows, change register; false: no form), the controls' creation,
// Init (the list, the shown row, the saved options). The form's name is its
// objectName (the class name when the subclass sets none); formok.stp, the
// menu rows and the hot keys go by it.
//
// Result sets of the form's scope: tlt, mlt, ceg, tablak, struk_fej, struk,
// hot_menu, pop_menu, the list (named like s_alias), t (the edit buffer, the
// shown row) and _back (the shown row as read).
//
// A derived form extends an operation by running a_forms' first.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "platform/value/value.h"

#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTimer;

namespace tav {

class RowStore;
class bound_control;
class form_input;
class a_kgrid;
class omenushortcut;
struct SqlCaller;

// A module program's data-entry window made on this class, as a designed form
// rather than a class that others derive from, says so with
// Q_CLASSINFO("designedOn", "a_forms") (the name is kDesignedOn): the toolbar
// drives it as it drives a_forms itself.
inline constexpr const char *kDesignedOn = "designedOn";

class a_forms : public a_form {
    Q_OBJECT
public:
    // `arguments` are the Init arguments (Init(tfile, parent_idm)): a second
    // one becomes `parent_id`; two or more mean no toolbar.
    explicit a_forms(const FormArguments &arguments = {}, QWidget *parent = nullptr,
                     std::shared_ptr<DataScope> callerScope = {});
    ~a_forms() override;

    // ---- properties ------------------------------------------------------
    // Options and state.
    int ask_before_add = 0;  //!< 1: saving asks first
    int ask_before_del = 1;  //!< 1: deleting asks first
    int add_again = 0;       //!< 1: a new row starts after each save
    QString child_form_name;  //!< comma-separated names of the child forms
    QString last_search;      //!< sort order the last search left
    QString name_field;       //!< the M field (Load)
    int last_rec = 0;         //!< record number of the list's row shown last
    QString spec_filter;      //!< standing SQL condition on the list
    int last_object = 0;      //!< tab index of the last editable input
    bool rg_tab_volt = false;  //!< the first pass of the save has been made
    // How rows are read.
    QString select_mod = QStringLiteral("*");  //!< '*': the generated statement; else a statement of its own
    Value select_par;          //!< argument of select_mod (bound); null: none
    bool rowsel_from_sql = false;  //!< the shown row is always read from the server
    QString sql_tabla;         //!< table or view read; Init chooses it when empty
    // Condition selecting the shown row: '' selects the list's current
    // record; a subclass may set 'field=name' (each compared value the
    // variable named after the '=').
    QString one_row_in_spec;
    // View log.
    bool megjegyezve = true;
    Value last_saved_watch = Value::number(-1);  //!< identity of the row logged as viewed last
    // Snapshot of the list between openings.
    bool big_file = false;
    int big_file_reccount = 0;
    bool toltsd = true;  //!< Load: the snapshot is missing or older than the table's last change
    // Keys and fields.
    QString _tabla;           //!< the table's name, upper case
    QString identity_field;   //!< first I field, else first A field
    QString code_field;       //!< first A field
    QString first_order;      //!< a tag of the list on the code field (the code inputs' own check)
    // Linked forms.
    bool child_form = false;
    bool parent_form = false;
    QString parent_form_name;
    Value parent_id;          //!< key of the parent row a child form shows
    Value child_id;           //!< key the parent passed to its children last
    QString child_field;      //!< the child's field(s) holding the parent key ('A+B')
    QString join_key;         //!< the parent's field holding its children's key
    QString join_key_pc;      //!< used instead of join_key when set
    // Other.
    QString sel_name;
    bool egysor_volt = false;
    QWidget *otoolbar = nullptr;
    int old_width = 0;
    int old_height = 0;

    // ---- members ---------------------------------------------------------
    QTimer *Timer1;                       //!< view log timer, 10 s, stopped
    omenushortcut *omenushortcut_forms;   //!< shortcut menu of the options popup

    // The form's name (its objectName; the class name until one is set).
    QString formName() const { return objectName(); }
    const FormArguments &initArguments() const { return arguments_; }
    // The list, the edit buffer, the dictionary rows of the table; nullptr
    // while not open.
    ResultSet *list() const;
    ResultSet *t() const;
    ResultSet *struk() const;
    // The `struk` value `column` of the field `fieldName`; nullopt when the
    // dictionary has no such field.
    std::optional<Value> fieldInfo(const QString &fieldName, const QString &column) const;
    // The dictionary flags (kezelfunk) of a field; '' when it has none.
    QString fieldFlags(const QString &fieldName) const;

    // ---- operations ------------------------------------------------------
    // The colours from the szinek table (when szinek.mem is missing).
    virtual void colour_setup();
    // Reads and shows the list's current row (`from_sql` false: from the list
    // when allowed); `sort_is` false keeps the key from the child forms.
    virtual void one_row_in(bool from_sql = true, bool sort_is = true);
    // Goes back to the row `last_rec`.
    virtual void row_refresh();
    // Reads the list again: `isOpen` the list is open and is replaced;
    // `condition` added to spec_filter; `append` adds the rows to the list.
    virtual void tabla_refresh(bool isOpen = true, const QString &condition = {}, bool append = false);
    // The statement that reads the table with its look-up columns.
    virtual QString create_view() const;
    // A child form, run by its parent: reads its rows again and shows one.
    virtual void sor_refresh();

    // Moving. With a related result set: `alias` is the set moved instead of
    // the list, and the list follows it to the row whose `tag` key equals
    // `keyExpression` evaluated on the moved row.
    struct RowFollow {
        QString alias;
        QString keyExpression;
        QString tag;
    };
    // Forward; on the last row the row stays: "Az állomány végén vagyunk!".
    // False only when the list could not follow.
    virtual bool next_row(const RowFollow &follow = {});
    // Back; on the first row "Az állomány elején vagyunk!" flashes and false.
    virtual bool previous_row(const RowFollow &follow = {});
    // The first row; only while browsing (otherwise nothing, true).
    virtual bool top_row(const RowFollow &follow = {});
    virtual bool bottom_row(const RowFollow &follow = {});

    // Linked forms: open (or bring forward) every child form; open one child
    // form with its key (the head's join key, `a`, or the arguments `a`, `b`);
    // let the head re-read its shown row.
    virtual void sor_form();
    virtual void sor_form_call(const QString &name, const std::optional<Value> &a = {}, const std::optional<Value> &b = {});
    virtual void fej_refresh(bool sort_is = true);
    // The child form's key fields with their part of parent_id: one field
    // takes it whole, 'A+B' splits a text key by the fields' widths.
    QList<std::pair<QString, Value>> childKeyFields() const;

    // ---- editing: starting and leaving an edit, the inputs' set-up, defaults,
    // enabling by state, the rules before a save, the next free code ----
    // The edit state is editmode(): 'N' browsing, 'U' a new row, 'D' a copy of
    // the current row, 'M' a modification.
    // Start an edit ('U', 'D', 'M'); false when the rights refuse (the form's
    // `rights_code` position of `fkodjog`: bit 1 new rows and copies, bit 2
    // changes). modify_row without a current row does nothing (true).
    // Whether the user's rights character at the form's `rights_code`
    // position holds `bit` (every user is checked); a form without a
    // position allows everything.
    bool hasRight(int bit) const;
    virtual bool insert_row();
    virtual bool duplicate_row();
    virtual bool modify_row();
    // Back to browsing without saving: the list's current row is shown again.
    virtual void edit_undo();
    // Enables the inputs of `container` (the form when null) for the edit state.
    virtual void set_enable(QWidget *container = nullptr);
    // `fromDictionary` true: the dictionary's settings reach the inputs (mask,
    // flags, read-only, hidden, value lists, last_object); false: the inputs
    // take their fields' default values (a new row).
    virtual void set_default(bool fromDictionary, QWidget *container = nullptr);
    // True when every bound input of `container` (the form when null), in
    // containers and on pages too, passes its rules; the first failing ones
    // are named to the user and painted. The save runs it before writing.
    virtual bool before_insert(QWidget *container = nullptr);
    // True when `input`'s field has a dictionary row; `struk` then stands on it.
    bool loc_spoz(const QWidget *input);
    // The proposed next code of the text code field `field` (width: the
    // field's dictionary width when 0); '' when none can be proposed.
    virtual QString ujkod(const QString &field, int width = 0);

    // ---- dialogs, recent records and the grid view ---------------------
    // (a_forms_dialogs.cpp, a_forms_recent.cpp, a_forms_grid.cpp)
    // Search and pick a row of the list in the order `order` (last_search
    // when empty), then show it; only while browsing.
    virtual void find(const QString &order = {});
    // The filter dialog over the form's list; its field list `kivmezo` and
    // its condition list `_sel` are result sets of the form's scope, the
    // conditions kept from one opening to the next.
    virtual void filter();
    // The sort order of the list (or of the result set `alias`).
    virtual void rendez(const QString &alias = {});
    // The query builder on the form's table; false without the query right.
    virtual bool leker();
    // The list copied to q1.dbf and put out through '<s_alias>.frx' to
    // `hova` (1 screen, 2 printer); nothing while q1 is held elsewhere.
    virtual void riport(int hova = 2);
    void nyomtat() { riport(1); }
    virtual void kalkulator();
    // The options popup: "Opciók", "Előzmények", "Rekord történet", "Aktív billentyűk".
    virtual void opciok();
    virtual void bill_kodok();
    // The record-history form of the shown row.
    virtual void history();
    // Recently touched records of the user: picked from a list, or stepped
    // through backwards ('E') or forwards ('H').
    virtual void previous_records();
    virtual void previous_rekord(const QString &iranym = QStringLiteral("E"));
    void next_rekord() { previous_rekord(QStringLiteral("H")); }
    // Switches between the single-row view and the grid view of the list.
    virtual void grid_style();
    // The query builder on `table` reading `source`, when the user has the
    // query right; false otherwise (told why).
    bool openQueryBuilder(const QString &table, const QString &source);
    // The toolbar's print button: `riport` with a destination; false for any other name.
    bool run_with_argument(const QString &name, int argument);
    a_kgrid *a_kgrid1 = nullptr;  //!< the grid view while it is shown

    // Hooks; they do nothing here.
    virtual bool before_del() { return true; }
    virtual void after_insert() {}
    virtual void after_modify() {}
    virtual void after_delete() {}
    virtual void egysor() {}
    virtual void listak(const Value &code) { (void)code; }

    // ---- saving, deleting and the history log ---------------------------
    // Saves the edited row: -1 nothing saved (browsing, the question
    // declined, a rule failed, or the write refused: the entries stay), 0 the
    // first pass was made and the second follows by itself, 1 saved and
    // browsing again.
    virtual int rogzit();
    enum class WriteResult { Written, NothingChanged, Failed };
    // Writes the edit buffer: a new or duplicated row is inserted, a modified
    // one updated with its changed fields. Failed: the user was told.
    virtual WriteResult save_sql();
    // The 'field=value' list of the changed fields for the update, the values
    // of its markers added to `parameters`, and the result set `changed`
    // (mltid, mitmire: the fields' old values as the change log keeps them).
    // '' when nothing changed; nullopt when a number does not fit its field.
    virtual std::optional<QString> save_sql_modify(QList<std::pair<QString, Value>> &parameters);
    // Deletes the shown row after the hook, the rights and the question;
    // true when it was deleted.
    virtual bool delete_row();
    // The delete statement of the shown row: 1, or -1 when it failed.
    virtual int delete_row_sql();
    // The view timer's step: the shown row logged as viewed once.
    void Timer1_Timer();

    // Number of the list's first primary or candidate tag; 1 when none.
    int first_key() const;
    // One attempt at `statement` (into `result` when given); "Hiba" and false on failure.
    bool call_sql(const QString &statement, const QString &result = {});

    // The snapshot file of the list: '<form name><prgid>.dbf', for a
    // per-year table '<form name><prgid>_<year>.dbf'.
    QString snapshotFileName() const;

    std::optional<Value> formProperty(const QString &name) const override;
    bool setFormProperty(const QString &name, const Value &value) override;

signals:
    // The shown row changed (one_row_in ran).
    void rowShown();

protected:
    bool Load() override;
    void Init() override;
    void Destroy() override;
    void showEvent(QShowEvent *event) override;

    // The caller of the form's statements: its scope, its own markers first
    // (`extra`), then the public variables and the current rows.
    bool runSql(const QString &statement, const QString &result, const QList<std::pair<QString, Value>> &extra = {});

private:
    // A property reached by name.
    using PropertyRef = std::variant<int *, bool *, QString *, Value *>;
    std::optional<PropertyRef> property(const QString &name) const;

    bool loadDictionary();
    bool findKeyFields();
    bool checkSnapshotFreshness();
    bool reuseSnapshot();
    void writeSnapshot();
    void indexList();
    void createMembers();
    void restoreOptions();
    void saveOptions();
    void releaseChildForms();
    void passKeyToChildren();
    void showTablakBrowse();
    QString listCondition(const QString &condition) const;
    ResultSet *movedSet(const RowFollow &follow) const;
    bool followList(const RowFollow &follow);
    void focusDispatcher();
    // The child form's comparison of its key field(s) with parent_id, its
    // markers added to `parameters`.
    QString childCondition(QList<std::pair<QString, Value>> &parameters) const;
    void makeEditBuffer(const QList<bound_control *> &controls);
    int listCount(const QString &from, const QList<std::pair<QString, Value>> &parameters);
    bool readShownRow();
    QPoint savedPosition() const;
    void publishOperations();
    // Dialogs, recent records and the grid view.
    void publishDialogOperations();
    bool readRecent(const QString &statement);
    bool goToRecord(const Value &id);
    void closeRecent();
    std::vector<std::pair<QPointer<QWidget>, bool>> hiddenForGrid_;  //!< each control and whether it was hidden

    // Editing steps.
    void publishEditOperations();
    bool startEditBuffer();
    void fillCreuser();
    void fillChildKey();
    void enterEditState(const QString &mode);
    void focusFirstInput();
    void noteLastObject(const form_input &input);
    void applyDictionary(QWidget *control);
    void applyDefault(QWidget *control);
    void setUpLookup(QWidget *lookup);
    void setUpValueList(QWidget *box);
    bool inputPasses(const form_input &input);
    bool satisfiesRules(const form_input &input);
    QString inputCaption(const form_input &input);
    bool codeHeldByAnotherRow(const QString &field, const Value &value) const;
    bool handingKeysOn_ = false;  //!< modify_row is handing F9 and M to the hot keys

    // Saving, deleting and the history log.
    void leaveFocusedInput();
    WriteResult insertShownRow();
    WriteResult updateShownRow();
    void showInsertedRow(const Value &identity);
    bool goToIdentity(const Value &identity);
    QString identityCondition(const QString &comparison, const Value &identity);
    bool numericIdentity() const;
    void copyBufferToList();
    void blankEditBuffer();
    std::optional<qint64> loggedIdentity() const;
    qint64 tableId() const;
    std::optional<qint64> historyCall(QChar event, qint64 identity, int attempts);
    void logModification();
    void logDeletion();

    FormArguments arguments_;
    std::optional<QPoint> restoredPos_;

    // Which rows of the dictionary something was made from: it is made again
    // only when they change.
    struct DictionaryStamp {
        std::weak_ptr<const RowStore> dictionary;
        std::uint64_t version = 0;
        static DictionaryStamp of(const std::shared_ptr<const RowStore> &dictionary);
        bool matches(const std::shared_ptr<const RowStore> &dictionary) const;
    };
    std::shared_ptr<const RowStore> dictionaryRows() const;
    // The statement of the table with its look-up columns (the shown row
    // reads it at every step), made again when the table changes too.
    struct ViewStatement {
        DictionaryStamp stamp;
        QString table;
        QString text;
    };
    mutable ViewStatement view_;
    // The dictionary's date-only fields (type D; the edit buffer is made at
    // every step).
    struct DateFields {
        DictionaryStamp stamp;
        QSet<QString> names;
    };
    const QSet<QString> &dateOnlyFields() const;
    mutable DateFields dateFields_;
};

// Forms of the data-entry frame create members that later parts bring (the
// key dispatcher `vezer`, the save trap `save`) through this table: Init
// creates every registered member, in the order of registration, as a child
// of the form. False when the name is taken already.
using FormMemberFactory = std::function<QWidget *(a_forms &form)>;
bool registerFormMember(const QString &name, FormMemberFactory factory);
void unregisterFormMember(const QString &name);

}  // namespace tav
