#pragma once
// The base form every form of the system derives from.
//
// Creation protocol (a_form::create): the constructor builds the form's
// controls; Load runs next and may refuse (the rights check), and a refused
// form is deleted and never shown; then the members' creation steps (the
// frame strips, the resizer records the form's size, every base control takes
// the colours and font); then Init. A derived form that extends an operation
// runs its parent's first:
//
//     bool Load() override { if (!a_form::Load()) return false; ...; return true; }
//
// While the form lives: Resize on every change of size, RightClick on a right
// click on the form itself or on a base shape (not on its other controls);
// Destroy when it closes. From Init on the form has a fixed border: the user
// cannot drag it to another size, the program and maximising still can.
//
// Operations by name: a form publishes the operations that the right-click
// menu rows (`todo`), the toolbar and the hot keys may run; any other name is
// refused with a message, never looked up among the form's members.

#include "foundation/colour_scheme.h"
#include "foundation/control_host.h"
#include "foundation/resizable.h"
#include "platform/value/value.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QMenuBar;

namespace tav {

class DataScope;
class ResultSet;
class ole_bound_control;

class a_form : public QWidget, public control_host {
    Q_OBJECT
public:
    // A form with a data scope of its own, or working in its caller's
    // `callerScope` when one is given.
    explicit a_form(QWidget *parent = nullptr, std::shared_ptr<DataScope> callerScope = {});
    ~a_form() override;

    // Runs the creation protocol on a form just constructed. Returns the form,
    // or nullptr when its Load refused (the form is then deleted). Ownership
    // of the returned form passes to the caller.
    static a_form *create(a_form *form);
    template <class Form>
    static Form *create(Form *form)
    {
        return static_cast<Form *>(create(static_cast<a_form *>(form)));
    }
    bool isCreated() const { return created_; }

    // Properties.
    int rights_code = 0;   //!< position of the form's character in `fkodjog`; 0: no rights check
    QString s_alias;       //!< the table or structure the form works on
    bool isbound = false;  //!< an owner-drawn menu is bound to the form (module programs)
    bool ltoplevel = false;  //!< the form is a window of its own
    int nstyle = 0;        //!< highlight style of the form's popup menus
    QPointer<QMenuBar> omenu;  //!< the form's own menu, when it has one (module programs)
    QString chelpfile;     //!< copy of `helpfile`, set by Init
    int orig_height() const { return orig_height_; }  //!< the size at creation (Init)
    int orig_width() const { return orig_width_; }

    QString editmode() const override { return editmode_; }
    void set_editmode(const QString &mode);
    int rec_ker() const override { return rec_ker_; }
    void set_rec_ker(int recno);
    const colour_scheme &colours() const override { return colours_; }
    // Replaces the scheme Load read (before the members' creation, as the
    // data-entry form does from the szinek table).
    void setColours(const colour_scheme &scheme);

    // The form's data scope: its result sets (pop_menu, ...) live and die with it.
    DataScope &dataScope() const { return *scope_; }
    DataScope *boundScope() const override { return scope_.get(); }
    const std::shared_ptr<DataScope> &sharedDataScope() const { return scope_; }

    // Members.
    QFrame *Container1;  //!< frame strip: top
    QFrame *Container2;  //!< bottom
    QFrame *Container3;  //!< left
    QFrame *Container4;  //!< right
    resizable Resizable1;
    // Where show_doc shows an embedded document in place; a form that shows
    // such documents creates one, others leave it null.
    ole_bound_control *oleboundcontrol1 = nullptr;

    // Operations by name (letter case ignored). publish replaces an operation
    // published under the same name.
    void publish(const QString &name, std::function<void()> operation);
    bool isPublished(const QString &name) const;
    // Runs the published operation `name` (trimmed). An unpublished name runs
    // nothing: "Ismeretlen művelet: <name>" (exclamation icon) and false.
    bool runOperation(const QString &name);

    // Properties by name for the expression language: the form's own
    // (rec_ker, rights_code, s_alias, editmode, Caption, the colours, ...)
    // and those every widget has (Top, Width, Visible, ...).
    virtual std::optional<Value> formProperty(const QString &name) const;
    virtual bool setFormProperty(const QString &name, const Value &value);

    // Opens a local table that lies in one of several folders: `utak` is a
    // comma-separated list of folder prefixes ('Common\,dbf\'), the first
    // that holds the file is taken (the last when none does; no folder when
    // `utak` is empty). A missing file: "Nem találom a(z) <path> adattáblát !"
    // (stop icon, unless `_uzen` is false) and false. Otherwise the table
    // opens in the form's scope as nuse() opens it: `megmod` exclusive,
    // `agen` once more, under `ALIASNEV` (default: the file name).
    bool nuse(const QString &utak, const QString &dbfnev, bool megmod = false, const QString &ALIASNEV = {},
              bool agen = false, bool _uzen = true);

    // The open forms, in the order they were created.
    static QList<a_form *> openForms();
    // 1-based position of the first open form named `form_name` (whole name,
    // letter case ignored); 0 when none is open.
    static int is_form(const QString &form_name);
    // Name of the first open form whose toolbar is visible; '' when none.
    static QString is_tools();
    // The characters of `szv` at the odd positions 1, 3, 5, ...
    static QString secb(const QString &szv);
    // The system's message box as a method of the form.
    int messagebox2(const QString &szov1m, int szov2m = 48, const QString &szov3m = {});

    // Closes the form for good: Destroy runs, the window goes and the form is deleted.
    void release() override;

    // A popup menu over the rows of the result set `pop_menu_alias` of the
    // form's scope: one item per row without a parent (`parentid` 0, blank,
    // null or missing), its text `menunev`, its picture `<bmp>.BMP`. Shown
    // under `to_reff` when given, else at the mouse pointer. Returns the
    // 1-based number of the chosen item, 0 when none was chosen.
    // Its look: the highlighted item in bold; `tn_leftcolor` (a colour
    // number, or with `tl_usesystemcolor` a system colour index) paints a
    // band along the left edge, and `tl_userightcolor` the rest of the menu
    // in that colour brightened by 112 on each channel. While the popup is
    // up, the form's own menu `omenu` (bound: `isbound`, `ltoplevel`, and not
    // the main window's menu) takes no input.
    int showpopup(const QString &pop_menu_alias = QStringLiteral("pop_menu"), std::optional<qint64> tn_leftcolor = {},
                  bool tl_usesystemcolor = false, QWidget *to_reff = nullptr, bool tl_userightcolor = false);
    // The right-click menu: showpopup over pop_menu, then the operation that
    // the chosen row's `todo` names.
    void RightClick() override;
    // The documents of `docidm` as the show_doc procedure shows them, in the
    // form's scope; one stored as an embedded object opens in place in
    // `oleboundcontrol1`.
    void show_doc(qint64 docidm);
    // A simple grid of the form moved to another row; `colm` is its current column (from 1).
    void gridRowChanged(int colm) { grid1_afterrowcolchange(colm); }

signals:
    void rec_kerChanged(int recno);
    void editmodeChanged(const QString &mode);
    // The form has closed (Destroy has run).
    void closed();

protected:
    // The form's operations; overriding ones call the parent's first.
    virtual bool Load();
    virtual void Init();
    virtual void Destroy();
    virtual void Resize();
    // Hooks derived forms fill.
    virtual void savehelp() {}
    virtual void grid1_afterrowcolchange(int colm) { (void)colm; }
    // Whether the form shows the shared toolbar (the data-entry form).
    virtual bool hasVisibleToolbar() const { return false; }

    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool rightsAllow() const;
    bool hasBoundMenu() const;
    void showInPlace(const QByteArray &document, const QString &fnev);
    void placeStrips();
    void runMembersCreation();
    // Record numbers of the menu rows of `menu`, in row order.
    static QList<int> menuItemRows(ResultSet &menu);

    bool created_ = false;
    bool destroyed_ = false;
    QString editmode_ = QStringLiteral("M");
    int rec_ker_ = 0;
    int orig_height_ = 0;
    int orig_width_ = 0;
    colour_scheme colours_;
    QPixmap background_;
    std::shared_ptr<DataScope> scope_;
    QHash<QString, std::function<void()>> operations_;
    bool fixedBorder_ = false;
};

}  // namespace tav
