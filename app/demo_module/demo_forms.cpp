/*
 * Builds the demo module's data-entry forms and the window whose menus open them. A form's
 * constructor hands its arguments to a_forms, sets inherited fields that describe it, then places
 * its inputs from top to bottom through a FormRows that lives only as long as the constructor.
 * registerDemoForms ties the form classes to names, and a menu action passes such a name to
 * openDemoForm, which looks for an open form before it creates one. The registered name, the
 * form's object name and the menu's string therefore have to agree, and registration has to come
 * before the first opening.
 */
#include "demo_forms.h"

#include "entry/a_kcheck.h"
#include "entry/a_ker.h"
#include "entry/a_ktextbox.h"
#include "entry/history_form.h"
#include "foundation/a_date.h"
#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>

namespace tav::demo_module {

namespace {

// One caption and input pair, a row below the previous one. Row n's input
// is named A_<kind><n> and its caption A_label<n>, so that messages about
// the input name it by its caption.
struct FormRows {
    QWidget *form;
    // The y position of the next row. A row takes 32 pixels, so nine rows end at 20 + 9 × 32 =
    // 308.
    int top = 20;
    // Counts the calls of add() only: the town and address rows move `top` but take no number. In
    // partnerek the input for `t.hitelkeret`, sixth from the top, is therefore A_ktextbox4.
    int count = 0;
    // 470 leaves 40 pixels to the right of a 300-wide input that starts at x = 130.
    int width = 470;  //!< the form's width; a wide row widens it

    // The input must already be a child of `form`, as add() sets its name, place and control
    // source but not its parent. Numbers follow the order of the calls, so a row inserted in the
    // middle renames the inputs after it.
    template <class Input>
    Input *add(const QString &caption, const char *source, int width, Input *input)
    {
        ++count;
        // The class name can carry its namespace: `tav::a_ktextbox` is cut to `a_ktextbox`, and
        // mid(2) then drops the `a_`.
        const QString kind = QString::fromLatin1(input->metaObject()->className()).section(QStringLiteral("::"), -1);
        input->setObjectName(QStringLiteral("A_%1%2").arg(kind.mid(2)).arg(count));
        auto *label = new a_label(caption, form);
        label->setObjectName(QStringLiteral("A_label%1").arg(count));
        label->setGeometry(16, top + 3, 110, 20);
        input->setGeometry(130, top, width, 24);
        input->setControlSource(QString::fromLatin1(source));
        top += 32;
        return input;
    }
};

// The partner's town: picked from `varosok` by id, or from its list.
void addTownLookup(FormRows &rows)
{
    auto *town = new a_ker(rows.form);
    town->setObjectName(QStringLiteral("varos"));
    town->torzs = QStringLiteral("varosok");
    town->torzsid = QStringLiteral("varosid");
    town->torzskod = QStringLiteral("varosirsz");
    // The control has two inputs to bind, one to the town's id and one to its name.
    town->A_ktextbox1->setControlSource(QStringLiteral("t.varosid"));
    town->A_textbox1->setControlSource(QStringLiteral("t.varosnev"));
    auto *label = new a_label(QStringLiteral("Város"), rows.form);
    label->setGeometry(16, rows.top + 3, 110, 20);
    town->setGeometry(130, rows.top, 260, 24);
    rows.top += 32;
}

// The partner's address: the street picked from `utcak`, the house number and
// the rest in the form's address set.
void addAddressBlock(FormRows &rows)
{
    auto *address = new a_cim(rows.form);
    address->setObjectName(QStringLiteral("cim"));
    auto *label = new a_label(QStringLiteral("Cím"), rows.form);
    label->setGeometry(16, rows.top + 3, 110, 20);
    // Moved but not resized: the block keeps its own width, which the form's width is then taken
    // from. A block 360 wide gives 130 + 360 + 40 = 530; one of 300 or less leaves 470.
    address->move(130, rows.top);
    // Room to the right of the block, where a right click opens the form's menu.
    rows.width = std::max(rows.width, 130 + address->width() + 40);
    rows.top += 32;
}

}  // namespace

// szamlatetelek has no menu action of its own; szamlak refers to it by this name in
// child_form_name.
void registerDemoForms()
{
    registerFormClass<partnerek>(QStringLiteral("partnerek"));
    registerFormClass<penztar>(QStringLiteral("penztar"));
    registerFormClass<szamlak>(QStringLiteral("szamlak"));
    registerFormClass<szamlatetelek>(QStringLiteral("szamlatetelek"));
    registerHistoryForm();
}

partnerek::partnerek(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms(arguments, parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("partnerek"));
    setWindowTitle(QStringLiteral("Partnerek"));
    s_alias = QStringLiteral("PARTNER");
    rights_code = 1;
    // Dictionary inputs: the dictionary hides the identity, keeps the code
    // while modifying and the recording time read-only, and fills in the
    // defaults of a new partner.
    FormRows rows{this};
    rows.add(QStringLiteral("Azonosító"), "t.partnerid", 100, new a_ktextbox(this));
    rows.add(QStringLiteral("Kód"), "t.kod", 100, new a_ktextbox(this));
    rows.add(QStringLiteral("Név"), "t.nev", 300, new a_ktextbox(this));
    addTownLookup(rows);
    addAddressBlock(rows);
    rows.add(QStringLiteral("Hitelkeret"), "t.hitelkeret", 120, new a_ktextbox(this));
    rows.add(QStringLiteral("Aktív"), "t.aktiv", 120, new a_kcheck(this));
    rows.add(QStringLiteral("Belépés"), "t.belepes", 100, new a_ktextbox(this));
    rows.add(QStringLiteral("Rögzítve"), "t.cretime", 160, new a_ktextbox(this));
    // The size comes last because only now are the widest row and the final `top` known: nine rows
    // give a height of 308 + 20 = 328.
    resize(rows.width, rows.top + 20);
    searchByName();
}

// The search ("Keresés") starts on the name, so that typing a name finds the partner.
void partnerek::searchByName()
{
    // The bare field name, without the `t.` of the input's control source.
    last_search = QStringLiteral("nev");
}

penztar::penztar(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms(arguments, parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("penztar"));
    setWindowTitle(QStringLiteral("Pénztár"));
    s_alias = QStringLiteral("PENZTAR");
    rights_code = 2;
    FormRows rows{this};
    rows.add(QStringLiteral("Bizonylatszám"), "t.bizszam", 100, new a_textbox(this));
    rows.add(QStringLiteral("Dátum"), "t.datum", 101, new a_date(this));
    rows.add(QStringLiteral("Partner"), "t.nev", 300, new a_textboxd(this));
    rows.add(QStringLiteral("Összeg"), "t.osszeg", 120, new a_textbox(this));
    rows.add(QStringLiteral("Megjegyzés"), "t.megjegyz", 300, new a_textbox(this));
    resize(470, rows.top + 20);
}

// ---- invoices -------------------------------------------------------------------

szamlak::szamlak(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms(arguments, parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("szamlak"));
    setWindowTitle(QStringLiteral("Számlák"));
    s_alias = QStringLiteral("SZAMLA");
    rights_code = 1;
    // The head's half of a pair that is described twice: szamlatetelek names this form in
    // parent_form_name, and its child_field is the same `szamlaid` as join_key here. Renaming a
    // form or changing the key means changing both constructors, and for a form name also
    // registerDemoForms.
    parent_form = true;
    child_form_name = QStringLiteral("szamlatetelek");
    join_key = QStringLiteral("szamlaid");
    FormRows rows{this};
    rows.add(QStringLiteral("Számlaszám"), "t.szamlaszam", 100, new a_textbox(this));
    rows.add(QStringLiteral("Partner"), "t.nev", 300, new a_textboxd(this));
    rows.add(QStringLiteral("Kelte"), "t.datum", 101, new a_date(this));
    rows.add(QStringLiteral("Fizetési határidő"), "t.fizhat", 101, new a_date(this));
    rows.add(QStringLiteral("Összeg"), "t.osszeg", 120, new a_textboxd(this));
    rows.add(QStringLiteral("Megjegyzés"), "t.megjegyz", 300, new a_textbox(this));
    resize(470, rows.top + 20);
}

szamlatetelek::szamlatetelek(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms(arguments, parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("szamlatetelek"));
    setWindowTitle(QStringLiteral("Számlatételek"));
    s_alias = QStringLiteral("SZAMLAT");
    rights_code = 1;
    child_form = true;
    parent_form_name = QStringLiteral("szamlak");
    // The linking key has no input on this form; the row shows `t.szamlaszam` instead.
    child_field = QStringLiteral("szamlaid");
    FormRows rows{this};
    rows.add(QStringLiteral("Számla"), "t.szamlaszam", 100, new a_textboxd(this));
    rows.add(QStringLiteral("Megnevezés"), "t.megnevez", 300, new a_textbox(this));
    rows.add(QStringLiteral("Mennyiség"), "t.menny", 100, new a_textbox(this));
    rows.add(QStringLiteral("Egységár"), "t.egysegar", 120, new a_textbox(this));
    rows.add(QStringLiteral("Érték"), "t.ertek", 120, new a_textboxd(this));
    resize(470, rows.top + 20);
}

// A form already open is found by its object name, so a second choice of the same menu item brings
// back the first form with whatever it holds. That works only while each constructor sets the
// object name it is registered under; letter case makes no difference.
void openDemoForm(const QString &className)
{
    for (a_form *form : a_form::openForms()) {
        if (form->objectName().compare(className, Qt::CaseInsensitive) == 0) {
            // Inside an MDI area the form's parent is its subwindow, and that frame is what has to
            // be raised among the others.
            QWidget *window = qobject_cast<QMdiSubWindow *>(form->parentWidget()) ? form->parentWidget() : form;
            window->raise();
            form->setFocus();
            return;
        }
    }
    if (!formClassAvailable(className))
        return;
    if (a_form *form = createForm(className))
        showForm(form);
}

DemoWindow::DemoWindow(const QString &commandLine, QWidget *parent) : MainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tavirka bemutató modul"));
    QMenu *data = menuBar()->addMenu(QStringLiteral("&Törzsadatok"));
    partnerek_ = data->addAction(QStringLiteral("Partnerek"), this, [] { openDemoForm(QStringLiteral("partnerek")); });
    penztar_ = data->addAction(QStringLiteral("Pénztár"), this, [] { openDemoForm(QStringLiteral("penztar")); });
    szamlak_ = data->addAction(QStringLiteral("Számlák"), this, [] { openDemoForm(QStringLiteral("szamlak")); });
    // The booking years: registered by the maintenance layer at the module's start.
    QMenu *maintenance = menuBar()->addMenu(QStringLiteral("&Karbantartás"));
    evek_ = maintenance->addAction(QStringLiteral("Könyvelési évek"), this, [] { openDemoForm(QStringLiteral("evek")); });
    // Like `evek`, this class is not registered by registerDemoForms; openDemoForm returns without
    // opening a form when the class is not available.
    ftpTeszt_ = maintenance->addAction(QStringLiteral("FTP teszt"), this, [] { openDemoForm(QStringLiteral("ftp_teszt")); });
    addQueryMenu();
    // The text is shown exactly as given, so the caller has to mask passwords first; main() does
    // so before it joins the fields.
    statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Kapott parancssor: ") + commandLine));
    resize(900, 640);
}

// The query builder on the demo invoices: empty, or with a query of the
// stored reports (fetched anew each time, as their names begin with XA_).
void DemoWindow::addQueryMenu()
{
    QMenu *queries = menuBar()->addMenu(QStringLiteral("&Lekérdezések"));
    // Makes one handler per menu item. The query name is captured by value because the handler
    // runs long after this function has returned.
    const auto builder = [](const QString &query) {
        return [query] {
            if (!formClassAvailable(QStringLiteral("leker")))
                return;
            // A new query passes one argument, SZAMLA; a stored one passes three, for example
            // SZAMLA, SZAMLA, XA_HAVI.
            FormArguments arguments{QStringLiteral("SZAMLA")};
            if (!query.isEmpty())
                arguments << QStringLiteral("SZAMLA") << query;
            runModalForm(QStringLiteral("leker"), arguments);
        };
    };
    lekerdezo_ = queries->addAction(QStringLiteral("Általános lekérdező"), this, builder(QString()));
    mentett_ = queries->addAction(QStringLiteral("Mentett lekérdezés"), this, builder(QStringLiteral("XA_FORGALOM")));
    havi_ = queries->addAction(QStringLiteral("Havi forgalom"), this, builder(QStringLiteral("XA_HAVI")));
}

}  // namespace tav::demo_module
