/*
 * Runs the query builder form: five tab pages edit a query whose state lives in `builder_`, and
 * the buttons collect, print, save or load it. User actions change the builder first, and `redraw`
 * then copies its state back into the controls. The constructor only lays out and wires controls;
 * `Load` opens the work tables and adds the filter editor, and `Init` does the first `redraw`, so
 * that order must hold. Text boxes bound to `_lek` and the layout choices are handed over
 * explicitly before collecting or saving.
 */
#include "query/leker.h"

#include "foundation/base_controls.h"
#include "foundation/form_windows.h"
#include "foundation/nuse.h"
#include "foundation/output_entry.h"
#include "foundation/report_files.h"
#include "foundation/utility.h"
#include "platform/chart/chart_view.h"
#include "platform/os/process_launcher.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"
#include "query/field_choi.h"
#include "query/graf.h"
#include "query/option_group.h"
#include "query/placed_controls.h"
#include "query/query_list.h"
#include "query/row_access.h"
#include "query/szur.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace tav {

namespace {

const QString kKivmezo = QStringLiteral("kivmezo");
const QString kFileChooser = QStringLiteral("file_val");
// Has to equal the number of captions in the constructor, because `updateEnabling` derives the
// last page from it.
constexpr int kPageCount = 5;
// Chart types by their place in the list: the chart server's number is -(4099 + index).
constexpr int kFirstChartType = -4099;

// Trimming lets the callers treat an argument of blanks as if it were empty.
QString argumentText(const FormArguments &arguments, int index)
{
    return arguments.value(index).toString().trimmed();
}

// A picture button of the list buttons, the symbol standing for the picture.
QToolButton *listButton(const char *symbol, const QString &tip, QWidget *page, int y)
{
    QToolButton *button = pictureButton(QString::fromUtf8(symbol), tip, page, 336, y);
    button->resize(34, 28);
    return button;
}

}  // namespace

// The builder works in this form's own data scope, so controls bound to names such as
// `_lek.fejlec` and dialogs given the scope see the same tables. The second page stays empty here,
// as its editor needs tables that `Load` opens.
leker::leker(const FormArguments &arguments, QWidget *parent)
    : a_form(parent), arguments_(arguments), builder_(sharedDataScope())
{
    setObjectName(QStringLiteral("leker"));
    setWindowTitle(QStringLiteral("Általános lekérdező"));
    resize(780, 600);

    placedCaption(QStringLiteral("A lekérdezés címe"), this, 12, 12, 120);
    cim = new a_textbox(this);
    cim->setObjectName(QStringLiteral("cim"));
    cim->setGeometry(136, 10, 420, 24);
    cim->setControlSource(QStringLiteral("_lek.fejlec"));
    // The custom policy turns a right click into a signal, which `wireButtons` connects to the
    // title's format dialog.
    cim->setContextMenuPolicy(Qt::CustomContextMenu);

    lapok = new QTabWidget(this);
    lapok->setGeometry(10, 44, 760, 490);
    // The order matters: pages are later addressed by index through `Tartalom`, `Feltetel` and the
    // other page constants.
    const QStringList captions{QStringLiteral("Tartalom"), QStringLiteral("Feltétel"), QStringLiteral("Elrendezés"),
                               QStringLiteral("Speciális"), QStringLiteral("Eredmény helye")};
    QList<QWidget *> pages;
    for (const QString &caption : captions) {
        auto *page = new QWidget;
        lapok->addTab(page, caption);
        pages << page;
    }
    buildTartalom(pages[Tartalom]);
    buildElrendezes(pages[Elrendezes]);
    buildSpecialis(pages[Specialis]);
    buildEredmenyHelye(pages[EredmenyHelye]);

    vissza = new a_btn(QStringLiteral("< Vissza"), this);
    vissza->setGeometry(10, 548, 84, 30);
    tovabb = new a_btn(QStringLiteral("Tovább >"), this);
    tovabb->setGeometry(98, 548, 84, 30);
    legyujt = new a_btn(QStringLiteral("Legyűjt"), this);
    legyujt->setGeometry(196, 548, 84, 30);
    kesz = new a_btn(QStringLiteral("Kész"), this);
    kesz->setGeometry(284, 548, 84, 30);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(372, 548, 84, 30);
    mentes = new save_open(this);
    mentes->setGeometry(530, 548, 96, 30);
    sajatLista = pictureButton(QStringLiteral("★"), QStringLiteral("Hozzáadás saját listákhoz "), this, 630, 548);
    sajatLista->resize(32, 30);
    sugo = pictureButton(QStringLiteral("?"), QStringLiteral("Súgó"), this, 730, 548);
    sugo->resize(32, 30);
    // Wired last, because the handlers use the controls made above. Adding the first tab already
    // emits `currentChanged`, which would otherwise reach `updateEnabling` before its buttons
    // exist.
    wireButtons();
}

leker::~leker() = default;

// The buttons, double click and drag and drop all end in the same few builder calls, each followed
// by `redraw`, so the lists never edit the chosen fields by themselves.
void leker::buildTartalom(QWidget *page)
{
    mezok = new field_choi(builder_, page);
    mezok->move(8, 8);
    athelyez = listButton(">", QStringLiteral("A kiválasztottat áthelyezi"), page, 90);
    mindentAthelyez = listButton(">>", QStringLiteral("Mindent áthelyez"), page, 126);
    visszavon = listButton("<", QStringLiteral("A kiválasztottat visszavonja"), page, 182);
    mindentVisszavon = listButton("<<", QStringLiteral("Mindent visszavon"), page, 218);
    placedCaption(QStringLiteral("Kiválasztott mezők"), page, 380, 8, 200);
    kivalasztott = new query_list(page);
    kivalasztott->setObjectName(QStringLiteral("kivalasztott"));
    kivalasztott->setGeometry(380, 38, 360, 330);

    connect(athelyez, &QToolButton::clicked, this, [this] {
        builder_.addField(mezok->grid->currentRecno());
        redraw();
    });
    connect(mindentAthelyez, &QToolButton::clicked, this, [this] {
        builder_.addAllShown();
        redraw();
    });
    // When the removal returns a text, it goes into the `kepzett` box, where it can be edited
    // again.
    const auto removeSelected = [this] {
        const QString older = builder_.removeFields(kivalasztott->selectedRecnos());
        if (!older.isEmpty())
            mezok->kepzett->setText(older);
        redraw();
    };
    connect(visszavon, &QToolButton::clicked, this, removeSelected);
    connect(mindentVisszavon, &QToolButton::clicked, this, [this] {
        builder_.removeAll();
        redraw();
    });
    connect(kivalasztott, &query_list::doubleClicked, this, removeSelected);
    // Choosing or dropping a field presses the button in code, so there is a single place that
    // adds a field.
    connect(mezok, &field_choi::chooseRequested, athelyez, &QToolButton::click);
    connect(mezok, &field_choi::dropRequested, this, removeSelected);
    connect(kivalasztott, &query_list::fieldDropped, athelyez, &QToolButton::click);
    connect(kivalasztott, &query_list::orderChanged, this, &leker::chosenOrderChanged);
    connect(kivalasztott, &query_list::rightClicked, this, [this](int recno) {
        openLayoutDialog(QStringLiteral("properties"), recno);
    });
    connect(mezok, &field_choi::levelChanged, this, &leker::updateEnabling);
}

// The two option groups here have no control source: `takeLayoutOptions` reads them, and `redraw`
// sets them.
void leker::buildElrendezes(QWidget *page)
{
    listaFajta = new option_group(page);
    listaFajta->setGeometry(10, 8, 300, 52);
    listaFajta->addOption(QStringLiteral("Egyszerű tételes lista"), QRect(0, 0, 290, 24));
    listaFajta->addOption(QStringLiteral("Összesítő lista"), QRect(0, 26, 290, 24));
    placedCaption(QStringLiteral("Rendezettség"), page, 10, 70);
    rendezettseg = new query_list(page);
    rendezettseg->setObjectName(QStringLiteral("rendezettseg"));
    rendezettseg->setGeometry(10, 96, 300, 340);
    placedCaption(QStringLiteral("A lista szerkezete"), page, 330, 8, 200);
    szerkezet = new option_group(page);
    szerkezet->setGeometry(330, 32, 200, 52);
    szerkezet->addOption(QStringLiteral("Lista"), QRect(0, 0, 190, 24));
    szerkezet->addOption(QStringLiteral("Táblázat"), QRect(0, 26, 190, 24));
    grafikon = new a_check(QStringLiteral("Grafikon"), page);
    grafikon->setGeometry(330, 92, 120, 24);
    grafikon->setControlSource(QStringLiteral("_lek.graf_kell"));
    grafTipus = new QComboBox(page);
    grafTipus->setObjectName(QStringLiteral("grafTipus"));
    grafTipus->setGeometry(460, 92, 150, 24);
    grafTipus->addItems({QStringLiteral("3D sáv"), QStringLiteral("3D oszlop"), QStringLiteral("3D szalag"),
                         QStringLiteral("Torta")});
    // The reverse of the formula in `takeLayoutOptions`: a default type of -4100, for example,
    // would select index 1.
    grafTipus->setCurrentIndex(kFirstChartType - ChartView::kDefaultType);
    grafTerulet = new ChartView(page);
    grafTerulet->setGeometry(330, 124, 410, 312);
    grafTerulet->hide();
    // The page owns the chart view; the builder gets a plain pointer to it.
    builder_.chartArea = grafTerulet;

    // Choosing merely repaints the page. The builder learns of the choice when the query is
    // collected or saved.
    connect(listaFajta, &option_group::chosen, this, [this] { lapok->currentWidget()->update(); });
    connect(rendezettseg, &query_list::orderChanged, this, &leker::sortOrderChanged);
    connect(rendezettseg, &query_list::rightClicked, this, [this](int recno) {
        openLayoutDialog(QStringLiteral("groups"), recno);
    });
    // `activated` fires on a user's choice and not on `setCurrentIndex`, so setting the index in
    // code draws no chart.
    connect(grafTipus, &QComboBox::activated, this, &leker::chartTypeChosen);
}

void leker::buildSpecialis(QWidget *page)
{
    placedCaption(QStringLiteral("Speciális lekérdezés vezérlő:"), page, 10, 10, 190);
    specquery = new a_textbox(page);
    specquery->setGeometry(204, 10, 160, 24);
    specquery->setControlSource(QStringLiteral("_lek.specquery"));
    placedCaption(QStringLiteral("SQL kód"), page, 10, 44);
    sqlkod = new a_editbox(page);
    sqlkod->setObjectName(QStringLiteral("sqlkod"));
    sqlkod->setGeometry(10, 70, 730, 370);
    sqlkod->setControlSource(QStringLiteral("_lek.sqlcode"));
}

// Most controls here are bound to `_lek`; the file name is not, and `redraw` fills it from the
// builder.
void leker::buildEredmenyHelye(QWidget *page)
{
    placedCaption(QStringLiteral("Lap irány:"), page, 10, 10, 80);
    lapIrany = new option_group(page);
    lapIrany->setGeometry(96, 8, 200, 26);
    lapIrany->addOption(QStringLiteral("Álló"), QRect(0, 0, 80, 24));
    lapIrany->addOption(QStringLiteral("Fekvő"), QRect(90, 0, 90, 24));
    lapIrany->setControlSource(QStringLiteral("_lek.lap_irany"));
    datum = new a_check(QStringLiteral("Dátum kell ?"), page);
    datum->setGeometry(10, 44, 150, 24);
    datum->setControlSource(QStringLiteral("_lek.datum"));
    datumFormatum = new a_btn(QStringLiteral("..."), page);
    datumFormatum->setGeometry(164, 44, 30, 24);
    ido = new a_check(QStringLiteral("Óra, perc kell ?"), page);
    ido->setGeometry(10, 72, 150, 24);
    ido->setControlSource(QStringLiteral("_lek.ido"));
    placedCaption(QStringLiteral("Speciális vezérlő:"), page, 10, 112, 150);
    vezerlo = new a_textbox(page);
    vezerlo->setGeometry(164, 112, 200, 24);
    vezerlo->setControlSource(QStringLiteral("_lek.specialis"));
    placedCaption(QStringLiteral("Állomány neve:"), page, 10, 146, 150);
    allomanyNeve = new a_textboxd(page);
    allomanyNeve->setGeometry(164, 146, 570, 24);
    placedCaption(QStringLiteral("Oszlop címek formázása:"), page, 10, 180, 150);
    fejlecFormatum = new a_btn(QStringLiteral("..."), page);
    fejlecFormatum->setGeometry(164, 180, 30, 24);

    // Their click and their right click edit the format rows alike.
    for (auto [button, format, element] :
         {std::tuple{datumFormatum, "DATE", "Dátum"}, std::tuple{fejlecFormatum, "HEADER", "Oszlop címek"}}) {
        // The lambdas run long after the loop has ended, so they capture these strings by value.
        const QString row = QString::fromLatin1(format);
        const QString name = QString::fromUtf8(element);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QPushButton::clicked, this, [this, row, name] { openFormatDialog(row, name); });
        connect(button, &QPushButton::customContextMenuRequested, this,
                [this, row, name] { openFormatDialog(row, name); });
    }
}

void leker::wireButtons()
{
    connect(cim, &QWidget::customContextMenuRequested, this,
            [this] { openFormatDialog(QStringLiteral("TITLE"), QStringLiteral("Címsor")); });
    // Each page's chooser shows the current level's table when the page comes up.
    connect(lapok, &QTabWidget::currentChanged, this, [this](int page) {
        // `feltetel` is null until `Load` creates it, hence the check.
        if (page == Feltetel && feltetel) {
            feltetel->setAktStru(builder_.akt_stru);
            feltetel->refresh();
        } else if (page == Tartalom) {
            builder_.showLevel(builder_.akt_stru);
            mezok->refresh();
        }
        lapok->currentWidget()->update();
        updateEnabling();
    });
    // Neither step checks the page range; `updateEnabling` disables the buttons at the first and
    // last page instead.
    connect(vissza, &QPushButton::clicked, this, [this] { lapok->setCurrentIndex(lapok->currentIndex() - 1); });
    connect(tovabb, &QPushButton::clicked, this, [this] { lapok->setCurrentIndex(lapok->currentIndex() + 1); });
    connect(legyujt, &QPushButton::clicked, this, &leker::legyujtClick);
    connect(kesz, &QPushButton::clicked, this, &leker::keszClick);
    // Drops whatever connections the button already has, leaving the release below as its one
    // click handler.
    disconnect(megse, nullptr, nullptr, nullptr);
    connect(megse, &QPushButton::clicked, this, [this] { release(); });
    connect(mentes, &save_open::saveClicked, this, &leker::mentesClick);
    connect(mentes, &save_open::openClicked, this, &leker::megnyitasClick);
    connect(mentes, &save_open::newClicked, this, &leker::ujClick);
    connect(sajatLista, &QToolButton::clicked, this, &leker::sajatListaClick);
    connect(sugo, &QToolButton::clicked, this, &leker::help);
    // Lets the builder start the same output as the button. The builder is a member of this form,
    // so the captured `this` is valid for as long as the builder lives.
    builder_.kesz = [this](QueryBuilder &) { keszClick(); };
}

// Arguments go by position: source file, target files, saved query, collect at once (read in
// `Init`), finished result and `par_list`. Later ones may be left out. Any step that fails returns
// false, and the steps after it do not run.
bool leker::Load()
{
    if (!a_form::Load())
        return false;
    const qsizetype count = arguments_.size();
    if (count >= 1)
        builder_.sfile = argumentText(arguments_, 0);
    // With fewer than two arguments the target is the source file itself.
    builder_.tfile = count < 2 ? builder_.sfile : argumentText(arguments_, 1);
    if (count >= 6)
        builder_.par_list = arguments_.value(5).toString();
    if (!builder_.load())
        return false;
    const QString keszfile = count >= 5 ? argumentText(arguments_, 4) : QString();
    // A finished result replaces collecting: its button is hidden and `q1_exist` is set so that
    // `updateEnabling` allows output. If the result cannot be opened as `q1`, the output button is
    // hidden too.
    if (!keszfile.isEmpty()) {
        legyujt->hide();
        builder_.q1_exist = true;
        if (!tav::nuse(builder_.scope(), keszfile, false, QStringLiteral("q1")))
            kesz->hide();
    }
    // A wildcard or a comma means several files, as in "a*" or "a,b", and the user must be able to
    // choose between them.
    if (builder_.tfile.contains(QLatin1Char('*')) || builder_.tfile.contains(QLatin1Char(','))) {
        builder_.tobbfile = true;
        if (!openFileChooser())
            return false;
    }
    builder_.akt_stru = builder_.sfile;
    builder_.stru_le(builder_.sfile, true);
    // The filter editor works on the work tables, which exist from here on.
    feltetel = new szur(*this, builder_, lapok->widget(Feltetel));
    feltetel->setGeometry(8, 8, 740, 440);
    feltetel->setAktStru(builder_.akt_stru);
    // The saved query is opened after the builder's tables and the filter editor are ready, and a
    // query that cannot be opened fails the whole form.
    if (count >= 3 && !argumentText(arguments_, 2).isEmpty() && !openQuery(argumentText(arguments_, 2)))
        return false;
    if (publicVariables().useridm != 1) {
        // Only the administrator writes statements; the others may read them.
        sqlkod->setFocusPolicy(Qt::NoFocus);
        sqlkod->setReadOnly(true);
    }
    return true;
}

// The controls are filled before the optional automatic run, since `legyujtClick` reads the layout
// options back from them; unfilled groups would overwrite the builder's values.
void leker::Init()
{
    a_form::Init();
    redraw();
    if (arguments_.size() >= 4 && arguments_.value(3).toBool())
        legyujtClick();
}

// Returns false when the chooser class is unavailable or cannot be created, which makes `Load`
// fail as well.
bool leker::openFileChooser()
{
    if (!formClassAvailable(kFileChooser))
        return false;
    a_form *chooser = createForm(kFileChooser, {builder_.tfile, true}, lapok->widget(Tartalom), sharedDataScope());
    if (!chooser)
        return false;
    // The chooser stands above the field chooser; the page grows by its height.
    fajlValaszto = chooser;
    chooser->move(8, 8);
    // The chooser's height plus its 8 pixel margin: a chooser 60 high moves everything by 68. The
    // window, the tab widget, the first page's controls and the bottom buttons all use the same
    // figure, so they keep their distances.
    const int height = chooser->height() + 8;
    for (QWidget *control : {static_cast<QWidget *>(mezok), static_cast<QWidget *>(athelyez), static_cast<QWidget *>(mindentAthelyez),
                             static_cast<QWidget *>(visszavon), static_cast<QWidget *>(mindentVisszavon),
                             static_cast<QWidget *>(kivalasztott)})
        control->move(control->x(), control->y() + height);
    resize(width(), this->height() + height);
    lapok->resize(lapok->width(), lapok->height() + height);
    for (QWidget *below : {static_cast<QWidget *>(vissza), static_cast<QWidget *>(tovabb), static_cast<QWidget *>(legyujt),
                           static_cast<QWidget *>(kesz), static_cast<QWidget *>(megse), static_cast<QWidget *>(mentes),
                           static_cast<QWidget *>(sajatLista), static_cast<QWidget *>(sugo)})
        below->move(below->x(), below->y() + height);
    chooser->show();
    return true;
}

// Makes sure the query file is in the working folder, then loads it. "xa_sales" is fetched even if
// a copy exists, as the prefix is compared without case; "sales" is fetched only if it is absent.
// If a fetch fails but a copy is there, that copy is loaded.
bool leker::openQuery(const QString &lekfilem)
{
    const QString name = lekfilem + QStringLiteral(".alk");
    // A query of the administrator's ("XA_") is fetched anew every time.
    const bool stored = lekfilem.startsWith(QLatin1String("XA_"), Qt::CaseInsensitive);
    bool fetched = false;
    if (stored || !QFileInfo::exists(workingPath(name)))
        fetched = riport_down_load(builder_.scope(), name);
    if (!QFileInfo::exists(workingPath(name)))
        return false;
    // True just when this call fetched the file. It is assigned on each open, so the flag of an
    // earlier query does not carry over.
    builder_.sqlcodeTrusted = fetched;
    builder_.load_lek_file(name);
    return true;
}

// Copies the builder's state into the controls. It needs `kivmezo` to be open, so it must not run
// before `builder_.load()` has succeeded. Values typed but not yet committed can be replaced by
// the stored ones.
void leker::redraw()
{
    ResultSet &kivmezo = *builder_.set(kKivmezo);
    // Cleared before the lists are filled, since they hold fields by record number whatever level
    // is shown. `showLevel` comes afterwards, because clearing later would remove any filter it
    // sets.
    kivmezo.clearFilter();
    kivalasztott->setFields(builder_.chosen, kivmezo);
    rendezettseg->setFields(builder_.sorted, kivmezo);
    builder_.showLevel(builder_.akt_stru);
    listaFajta->setValue(builder_.listKind);
    szerkezet->setValue(builder_.listStructure);
    allomanyNeve->setText(QDir::toNativeSeparators(builder_.fileName));
    mezok->refresh();
    // The editor is switched to the current level only while its page is in front; otherwise the
    // page change does that.
    if (feltetel) {
        if (lapok->currentIndex() == Feltetel)
            feltetel->setAktStru(builder_.akt_stru);
        feltetel->refresh();
    }
    refreshBoundControls(this);
    updateEnabling();
}

// Pages count from 0, so the forward button is off on page 4, and on every page while no field is
// chosen. Output depends on `q1_exist` alone.
void leker::updateEnabling()
{
    const int page = lapok->currentIndex();
    const bool anyChosen = !builder_.chosen.isEmpty();
    vissza->setEnabled(page > 0);
    tovabb->setEnabled(page < kPageCount - 1 && anyChosen);
    legyujt->setEnabled(anyChosen);
    kesz->setEnabled(builder_.q1_exist);
}

// Must run before `redraw`, which would set both option groups back to the builder's old values.
// The chart type counts downwards: index 0 gives -4099 and index 2 gives -4101.
void leker::takeLayoutOptions()
{
    builder_.listKind = listaFajta->value();
    builder_.listStructure = szerkezet->value();
    builder_.chartType = kFirstChartType - grafTipus->currentIndex();
}

// The list already shows the new order, so only the record numbers are taken over and no `redraw`
// is needed.
void leker::chosenOrderChanged()
{
    builder_.chosen = kivalasztott->recnos();
}

void leker::sortOrderChanged()
{
    builder_.sorted = rendezettseg->recnos();
}

void leker::legyujtClick()
{
    takeLayoutOptions();
    // A box may still hold text that has not reached its `_lek` field, so all bound controls are
    // written out before the builder reads the table.
    for (bound_control *control : boundControls(this))
        control->commitToSource();
    builder_.legyujt();
    redraw();
}

// Prints the result in `q1`. Called by the button and by the builder's `kesz` callback, so it
// checks for a missing or empty result itself instead of relying on the button being disabled.
void leker::keszClick()
{
    DataScope &scope = builder_.scope();
    builder_.set(kKivmezo)->clearFilter();
    const auto q1 = builder_.set(QStringLiteral("q1"));
    if (!q1 || q1->recCount() == 0) {
        messagebox2(QStringLiteral("Az eredmény állomány üres!"), msgbox::IconInformation);
        return;
    }
    const QString own = rows::text(*builder_.set(QStringLiteral("_lek")), "specialis");
    QString report = own;
    // A report named in `specialis` is used if its .frx file exists in the working folder:
    // "monthly" needs monthly.frx. Otherwise `riport_gen` makes `report1`, and nothing is output
    // if that step fails.
    if (own.isEmpty() || !QFileInfo::exists(workingPath(own + QStringLiteral(".frx")))) {
        report = QStringLiteral("report1");
        // A cross table has made its own report columns.
        if (builder_.listStructure == QueryBuilder::PlainList)
            scope.open(builder_.set(kKivmezo)->copy(QStringLiteral("_kivmezo")), QStringLiteral("_kivmezo"), false);
        if (!builder_.run(QStringLiteral("riport_gen")))
            return;
    }
    Output({report, output_kind::Report}, sharedDataScope());
    // Output may have moved the cursors, so the form returns to the source file's level and the
    // first condition.
    builder_.akt_stru = builder_.sfile;
    builder_.showLevel(builder_.sfile);
    builder_.set(QStringLiteral("_sel"))->goTop();
    redraw();
}

// Committing the boxes and taking the layout options both come before the save, or the file would
// miss the latest changes.
void leker::mentesClick()
{
    for (bound_control *control : boundControls(this))
        control->commitToSource();
    takeLayoutOptions();
    builder_.save();
    redraw();
}

// The path is asked for first, so cancelling keeps the current query. Once a file is chosen, the
// old query is emptied before the new one is loaded.
void leker::megnyitasClick()
{
    const QString path = uiHost().openFileName({QStringLiteral("alk"), QStringLiteral("Lekérdezés"), {}, {}});
    if (path.isEmpty())
        return;
    ujClick();
    builder_.load_lek_file(path);
    redraw();
}

void leker::ujClick()
{
    // Painting is held back so the half-emptied state does not show on screen.
    setUpdatesEnabled(false);
    builder_.newQuery();
    redraw();
    setUpdatesEnabled(true);
}

void leker::sajatListaClick()
{
    builder_.addToOwnList();
}

void leker::help()
{
    // The help file has no topics: the button acts on the pages "Lekérdező" and "Feltételek" stand for.
    const int page = lapok->currentIndex();
    // On the other three pages the button does nothing.
    if (page != Tartalom && page != Feltetel)
        return;
    const QString file = chelpfile.trimmed();
    if (file.isEmpty()) {
        messagebox2(QStringLiteral("Ehhez a képernyőhöz nincs súgó megadva."), msgbox::IconInformation);
        return;
    }
    if (const IoStatus opened = openWithAssociatedProgram(workingPath(file)); !opened)
        messagebox2(opened.error(), msgbox::IconExclamation);
}

// The layout dialogs edit the current row of the scope's selected set, so `go` and `select` must
// both come before the form is opened. The changes show up through the `redraw` that follows.
void leker::openLayoutDialog(const QString &className, int recno)
{
    if (!formClassAvailable(className))
        return;
    const auto kivmezo = builder_.set(kKivmezo);
    kivmezo->go(recno);
    const QString element = rows::text(*kivmezo, "fejlec");
    builder_.scope().select(kKivmezo);
    runModalForm(className, {element, 1}, sharedDataScope());
    builder_.showLevel(builder_.akt_stru);
    redraw();
}

void leker::openFormatDialog(const QString &format, const QString &element)
{
    const auto defRep = builder_.set(QStringLiteral("def_rep"));
    // `locate` also makes the matching format row current, which is the row the dialog will edit.
    // Without a match, no dialog opens.
    if (!defRep->locate(predicate([&format](const RowView &row) {
            return rows::same(row.value(QStringLiteral("field_name")).value_or(Value()).text(), format);
        })))
        return;
    if (!formClassAvailable(QStringLiteral("properties")))
        return;
    builder_.scope().select(QStringLiteral("def_rep"));
    runModalForm(QStringLiteral("properties"), {element, 1}, sharedDataScope());
}

// A chart already on screen is redrawn at once with the new type; with none there, the type is
// just stored for later use.
void leker::chartTypeChosen(int index)
{
    builder_.chartType = kFirstChartType - index;
    if (grafTerulet->hasChart())
        graf(builder_.scope(), builder_.chosen, builder_.listStructure == QueryBuilder::CrossTable, *grafTerulet,
             builder_.chartType);
}

}  // namespace tav
