/*
 * Shows charts stored as rows of `grafikon`: it draws a row's saved data text, reruns its query
 * for a period on request and prints the picture. Load() has to run before Init(), because it
 * opens `grafikon` and creates `graftmp`. showChart() moves the `grafikon` pointer and
 * change_graf() rebuilds the view from that row, while levalogat() has legyujt() fetch and save
 * new data. Both then call formatgraph(), which applies type, titles and options and puts the PNG
 * into `graftmp` for print(). The current row of `grafikon` is shared state: moving it changes
 * what these methods read and write.
 */
#include "query/graf_form.h"

#include "db/markers.h"
#include "foundation/a_date.h"
#include "foundation/base_controls.h"
#include "foundation/bound_control.h"
#include "foundation/call_sql.h"
#include "foundation/combo_box.h"
#include "foundation/common_routines.h"
#include "foundation/local_cache.h"
#include "foundation/output_entry.h"
#include "foundation/utility.h"
#include "platform/chart/chart_view.h"
#include "platform/expr/expr_expression.h"
#include "platform/rows/cross_tab.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"
#include "query/placed_controls.h"
#include "query/row_access.h"

#include <QBarCategoryAxis>
#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QLegend>
#include <QPieSeries>
#include <QRegularExpression>
#include <QToolButton>
#include <algorithm>

namespace tav {

namespace {

// The group Init() starts with. Its default entry in chartTypes() is number 54, used until a chart
// row brings its own type.
constexpr int kDefaultGroup = 2;

// Position g belongs to the button with id g + 1, which is the group number in chartTypes(), so
// the order here must follow the groups.
QStringList chartGroupTips()
{
    return {QStringLiteral("Kör és Torta"), QStringLiteral("Oszlop"),    QStringLiteral("Sáv digramok"),
            QStringLiteral("Grafikonok"),   QStringLiteral("Terület "), QStringLiteral("Egyéb ")};
}

// An empty date goes to the SQL parameters as null.
Value dateOrNull(const Date &d)
{
    return d.isEmpty() ? Value::null() : Value::date(d);
}

}  // namespace

// Each entry holds the caption, the number given to ChartView and compared with `graf_type`, the
// group 1 to 6, and whether it is the group's default. Keep one default per group, since a click
// on a group button selects it. Captions must differ, because the type list finds its entry by
// caption. `typeIndex_` is a position in this list.
const QList<graf_form::ChartType> &graf_form::chartTypes()
{
    static const QList<ChartType> types{
        {"Kör", 5, 1, false},
        {"Torta", -4102, 1, false},
        {"Kör -robbantott", 69, 1, true},
        {"Torta - robbantott", 70, 1, false},
        {"Kör-kör", 68, 1, false},
        {"Kör-oszlop", 71, 1, false},
        {"Oszlop 3D", -4100, 2, false},
        {"Oszlop -halmozott", 52, 2, false},
        {"Oszlop -csoportosított", 51, 2, false},
        {"Oszlop -100%-s csoport.", 53, 2, false},
        {"Oszlop -csoportosított 3D", 54, 2, true},
        {"Oszlop -halmozott 3D", 55, 2, false},
        {"Oszlop -100%-s csoport. 3D", 56, 2, false},
        {"Sáv 3D", 60, 3, true},
        {"Grafikon 3D", -4101, 4, true},
        {"Grafikon vonal", 4, 4, false},
        {"Grafikon adatjelzővel", 65, 4, false},
        {"Terület 3D", -4098, 5, true},
        {"Henger 3D", 98, 6, true},
        {"Henger -csoportosított", 92, 6, false},
        {"Henger -halmozott", 93, 6, false},
        {"Kúp ", 105, 6, false},
        {"Kúp -halmozott", 100, 6, false},
        {"Kúp -csoportosított", 99, 6, false},
    };
    return types;
}

graf_form::graf_form(const FormArguments &, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("graf_form"));
    setWindowTitle(QStringLiteral("Grafikonok"));
    resize(820, 560);
    buildControls();
}

// Gives a null pointer when the alias is not open, which is why callers test the result before
// using it.
std::shared_ptr<ResultSet> graf_form::set(const char *alias) const
{
    return dataScope().set(QString::fromLatin1(alias));
}

void graf_form::buildControls()
{
    placedCaption(QStringLiteral("Grafikon tartalma"), this, 10, 8, 200);
    auto *list = new a_combo(this);
    list->setGeometry(10, 32, 300, 24);
    grafLista = list;
    auto *description = new a_editbox(this);
    // Bound to the current row of `grafikon`, so each move of that pointer has to be followed by
    // refreshBoundControls() for the new description to appear.
    description->setControlSource(QStringLiteral("grafikon.duma"));
    description->setGeometry(10, 62, 300, 90);
    duma = description;
    placedCaption(QStringLiteral("Kelt"), this, 10, 160, 40);
    kelt1 = new a_date(this);
    kelt1->setGeometry(50, 160, 120, 24);
    kelt2 = new a_date(this);
    kelt2->setGeometry(180, 160, 120, 24);
    auto *choices = new a_combo(this);
    choices->setGeometry(10, 192, 300, 24);
    szuroLista = choices;

    placedCaption(QStringLiteral("Grafikon beállításai"), this, 10, 226, 200);
    csoportok = new QButtonGroup(this);
    const QStringList groupPictures{QStringLiteral("◔"), QStringLiteral("▮"), QStringLiteral("▬"),
                                    QStringLiteral("∿"), QStringLiteral("◭"), QStringLiteral("⬭")};
    // The button ids run from 1 to 6 to equal ChartType::group; setCurrentType() looks the button
    // up by that number.
    for (int g = 0; g < 6; ++g)
        csoportok->addButton(pictureButton(groupPictures[g], chartGroupTips()[g], this, 10 + 32 * g, 250), g + 1);
    auto *types = new a_combo(this);
    types->setGeometry(10, 282, 300, 24);
    tipusLista = types;
    cimKell = new a_check(QStringLiteral("Cím kell?"), this);
    cimKell->move(10, 312);
    cimKell->adjustSize();
    jelmagyarazat = new a_check(QStringLiteral("Jelmagyarázat"), this);
    jelmagyarazat->move(110, 312);
    jelmagyarazat->adjustSize();
    jelmagyarazat->setChecked(true);
    adatsorOszlop = new a_check(QStringLiteral("Adatsor-oszlop"), this);
    adatsorOszlop->move(10, 338);
    adatsorOszlop->adjustSize();
    adatsorOszlop->setChecked(true);
    placedCaption(QStringLiteral("Frissítve:"), this, 10, 368, 70);
    frissitve = new a_textboxd(this);
    frissitve->setGeometry(80, 368, 230, 22);
    levalogatGomb = new a_btn(QStringLiteral("Leválogat"), this);
    levalogatGomb->setGeometry(10, 400, 100, 28);
    nyomtat = pictureButton(QStringLiteral("🖶"), QStringLiteral("Nyomtatás"), this, 120, 401);
    vissza = pictureButton(QStringLiteral("◀"), QStringLiteral("Előző grafikon"), this, 250, 401);
    elore = pictureButton(QStringLiteral("▶"), QStringLiteral("Következő grafikon"), this, 282, 401);

    connect(grafLista, &QComboBox::activated, this, [this](int position) { showChart(position); });
    // Moves `szuro` to the chosen record, as the SQL refers to `szuro.idx` of the current row. The
    // chart itself is not redrawn here.
    connect(szuroLista, &QComboBox::activated, this, [this](int position) {
        if (const auto szuro = set("szuro"); szuro && position >= 0 && position < choiceRows_.size())
            szuro->go(choiceRows_[position]);
        refreshBoundControls(this);
    });
    // idClicked comes from clicks alone, so the setChecked() in setCurrentType() does not lead
    // back here.
    connect(csoportok, &QButtonGroup::idClicked, this, [this](int group) {
        const auto &all = chartTypes();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].group == group && all[i].def)
                setCurrentType(i);
        formatgraph();
    });
    // The list is sorted by caption, so its position is not an index of chartTypes(); the entry is
    // found again by its text.
    connect(tipusLista, &QComboBox::activated, this, [this](int position) {
        const QString chosen = tipusLista->itemText(position);
        const auto &all = chartTypes();
        for (int i = 0; i < all.size(); ++i)
            if (QString::fromUtf8(all[i].caption) == chosen)
                setCurrentType(i);
        formatgraph();
    });
    connect(cimKell, &QCheckBox::toggled, this, [this] { formatgraph(); });
    connect(jelmagyarazat, &QCheckBox::toggled, this, [this](bool on) {
        if (area_)
            area_->setLegendVisible(on);
    });
    // toggled also fires when change_graf() sets the box from the row, so formatgraph() may run
    // there before the explicit call. Running it twice does no more than apply the same settings
    // again.
    connect(adatsorOszlop, &QCheckBox::toggled, this, [this] { formatgraph(); });
    connect(levalogatGomb, &QAbstractButton::clicked, this, &graf_form::levalogat);
    connect(nyomtat, &QAbstractButton::clicked, this, &graf_form::print);
    connect(elore, &QAbstractButton::clicked, this, &graf_form::next);
    connect(vissza, &QAbstractButton::clicked, this, &graf_form::previous);
}

bool graf_form::Load()
{
    // Starts from an empty scope, so no result set of an earlier load remains under the aliases
    // opened below.
    dataScope().closeAll();
    if (!a_form::Load())
        return false;
    const SqlCaller caller{&dataScope()};
    if (!susex(caller, QStringLiteral("ceg")))
        return false;
    // The server compares the id with the whole value of `programok`.
    const db::MapResolver program{{QStringLiteral("prgidc"), Value::character(QString::number(publicVariables().prgid))}};
    // The result is not tested: if `grafikon` does not open, the methods that look it up find a
    // null set and return.
    call_sql(SqlCaller{&dataScope(), &program}, QStringLiteral("select * from ebgrafik where ?prgidc in (programok) "),
             QStringLiteral("grafikon"));

    dataScope().create(QStringLiteral("graftmp"), {Field{QStringLiteral("gen1"), Type::General, 4}})->appendBlank();
    auto types = dataScope().create(QStringLiteral("graftype"),
                                    {Field{QStringLiteral("gname"), Type::Character, 30},
                                     Field{QStringLiteral("gnum"), Type::Numeric, 6},
                                     Field{QStringLiteral("gtyp"), Type::Numeric, 1},
                                     Field{QStringLiteral("def"), Type::Logical, 1}});
    for (const ChartType &t : chartTypes())
        types->append({Value::character(QString::fromUtf8(t.caption)), Value::number(t.number), Value::number(t.group),
                       Value::logical(t.def)});
    return true;
}

void graf_form::Init()
{
    a_form::Init();
    const QDate today = Clock::today();
    // The period offered first runs from the first of January of the current year to today.
    kelt1->setValue(Date::fromYmd(today.year(), 1, 1));
    kelt2->setValue(Date(today));
    QStringList captions;
    for (const ChartType &t : chartTypes())
        captions.append(QString::fromUtf8(t.caption));
    // Sorted for reading only; chartTypes() keeps its own order, which the indexes rely on.
    std::stable_sort(captions.begin(), captions.end(),
                     [](const QString &a, const QString &b) { return text::collate(a, b) < 0; });
    tipusLista->addItems(captions);
    for (int i = 0; i < chartTypes().size(); ++i)
        if (chartTypes()[i].group == kDefaultGroup && chartTypes()[i].def)
            setCurrentType(i);
    fillChartList();
    fillChoiceList();
    // Showing the first chart refreshes the bound controls as well; with no chart that has to be
    // done here.
    if (!chartRows_.isEmpty())
        showChart(0);
    else
        refreshBoundControls(this);
}

// The titles in the Hungarian order; the chart list keeps their record numbers.
void graf_form::fillChartList()
{
    chartRows_.clear();
    grafLista->clear();
    const auto charts = set("grafikon");
    if (!charts)
        return;
    std::vector<int> recnos = charts->visibleRecnos();
    // The comparison moves the record pointer, so the first title is copied before going to the
    // second row. Equal titles keep their record order. The pointer ends on an arbitrary row,
    // which showChart() corrects.
    std::stable_sort(recnos.begin(), recnos.end(), [&charts](int a, int b) {
        charts->go(a);
        const QString ta = rows::text(*charts, "cim");
        charts->go(b);
        return text::collate(ta, rows::text(*charts, "cim")) < 0;
    });
    for (const int recno : recnos) {
        charts->go(recno);
        chartRows_.append(recno);
        grafLista->addItem(rows::text(*charts, "cim"));
    }
}

void graf_form::fillChoiceList()
{
    choiceRows_.clear();
    szuroLista->clear();
    const auto szuro = set("szuro");
    if (!szuro)
        return;
    for (const int recno : szuro->visibleRecnos()) {
        szuro->go(recno);
        choiceRows_.append(recno);
        szuroLista->addItem(rows::text(*szuro, "nev"));
    }
    // Adding items to an empty combo box selects the first one. Clearing the selection makes
    // chosenChoice() return 0, so a chart that needs a choice is not drawn before the user makes
    // one.
    szuroLista->setCurrentIndex(-1);
}

// Returns a record number of `szuro`, or 0 for no choice; record numbers start at 1, so the two
// cannot be confused.
int graf_form::chosenChoice() const
{
    const int position = szuroLista->currentIndex();
    return position >= 0 && position < choiceRows_.size() ? choiceRows_[position] : 0;
}

// Positions outside the list are ignored. `current_` and the record pointer are both set before
// change_graf(), which reads them.
void graf_form::showChart(int position)
{
    if (position < 0 || position >= chartRows_.size())
        return;
    current_ = position;
    set("grafikon")->go(chartRows_[position]);
    grafLista->setCurrentIndex(position);
    change_graf();
}

void graf_form::next()
{
    if (current_ + 1 < chartRows_.size())
        showChart(current_ + 1);
}

void graf_form::previous()
{
    if (current_ > 0)
        showChart(current_ - 1);
}

// Brings the index, the type list and the group button into step. It does not redraw:
// setCurrentText() does not emit activated, so callers that want the change drawn call
// formatgraph() themselves.
void graf_form::setCurrentType(int typeIndex)
{
    typeIndex_ = typeIndex;
    tipusLista->setCurrentText(QString::fromUtf8(chartTypes()[typeIndex].caption));
    if (QAbstractButton *group = csoportok->button(chartTypes()[typeIndex].group))
        group->setChecked(true);
}

// Replaces the view with a new one, so nothing of the previous chart carries over. It stays hidden
// until it has text and format.
void graf_form::addole()
{
    oleremove();
    area_ = new ChartView(this);
    area_->setGeometry(330, 10, 480, 540);
    area_->hide();
}

void graf_form::oleremove()
{
    // Deleting a null pointer does nothing, so this may run before the first chart. The member is
    // cleared because formatgraph() and the legend check box test it.
    delete area_;
    area_ = nullptr;
}

void graf_form::change_graf()
{
    const auto charts = set("grafikon");
    if (!charts || charts->eof())
        return;
    setUpdatesEnabled(false);
    const bool dates = rows::flag(*charts, "keltkell");
    kelt1->setVisible(dates);
    kelt2->setVisible(dates);
    // The stored period replaces the dates in the boxes only if the row has one; otherwise they
    // keep their values from before.
    if (dates && !charts->value(QStringLiteral("last_kelt1")).value_or(Value::null()).isNull()) {
        kelt1->setValue(charts->value(QStringLiteral("last_kelt1"))->toDate());
        kelt2->setValue(charts->value(QStringLiteral("last_kelt2")).value_or(Value::null()).toDate());
    }
    const bool choice = rows::flag(*charts, "dijzkell");
    szuroLista->setVisible(choice);
    // A chart that needs a choice of `szuro` is skipped while none is made, and the former view
    // stays. With `dijzkell` off, or a choice made, the view is rebuilt.
    if (!(choice && chosenChoice() == 0)) {
        oleremove();
        const int stored = rows::number(*charts, "graf_type");
        // A number that no entry has leaves the type as it was.
        for (int i = 0; i < chartTypes().size(); ++i)
            if (chartTypes()[i].number == stored)
                setCurrentType(i);
        grafLista->setCurrentIndex(current_);
        addole();
        const auto store = set("graftmp");
        // The row count of `graftmp` tells formatgraph() whether there is a chart: emptied here,
        // it gets a row only when the chart has saved text, and without a row no picture is
        // stored.
        store->zap();
        const QString stored_text = rows::raw(*charts, "last_ered");
        if (!stored_text.isEmpty()) {
            store->appendBlank();
            area_->setChartText(stored_text);
            adatsorOszlop->setChecked(rows::flag(*charts, "sor_oszlop"));
            formatgraph();
            area_->setVisible(true);
        }
        frissitve->setText(charts->value(QStringLiteral("last_leker")).value_or(Value::null()).toDisplayString());
    }
    setUpdatesEnabled(true);
    refreshBoundControls(this);
}

// Replaces each <<expression>> by its value, evaluated over the form's data scope: if `ev` is "A",
// "Terv <<ev>>" becomes "Terv A". The shortest match is taken, so two marks in one title are two
// expressions. One that fails to evaluate leaves an empty text. Matches are searched in the
// original `text`, so replacing in `merged` does not disturb the loop.
QString graf_form::mergedTitle(const QString &text)
{
    static const QRegularExpression merge(QStringLiteral("<<(.*?)>>"));
    QString merged = text;
    for (auto it = merge.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ExprScope scope;
        scope.setDataScope(&dataScope());
        const EvalResult result = Expression::compile(m.captured(1)).evaluate(scope);
        merged.replace(m.captured(0), result.ok() ? result.value.toDisplayString().trimmed() : QString());
    }
    return merged.trimmed();
}

namespace {

QFont sized(QFont font, double points)
{
    font.setPointSizeF(points);
    return font;
}

// The chart server's sizes: legend and tick labels 8, the category axis's
// title 10 and the other titles 8; a pie's title 10 and its labels 8.
void applyChartFonts(QChart &chart, bool pie)
{
    chart.legend()->setFont(sized(chart.legend()->font(), 8));
    if (pie) {
        chart.setTitleFont(sized(chart.titleFont(), 10));
        // Pie labels belong to the slices, not to an axis, so the font is set slice by slice.
        for (QAbstractSeries *series : chart.series())
            if (auto *slices = qobject_cast<QPieSeries *>(series))
                for (QPieSlice *slice : slices->slices())
                    slice->setLabelFont(sized(slice->labelFont(), 8));
        return;
    }
    for (QAbstractAxis *axis : chart.axes()) {
        axis->setLabelsFont(sized(axis->labelsFont(), 8));
        axis->setTitleFont(sized(axis->titleFont(), qobject_cast<QBarCategoryAxis *>(axis) ? 10 : 8));
    }
}

}  // namespace

// Does nothing without a view, without a current chart, or while `last_leker` is empty, that is,
// for a chart never collected. The fonts come after type and titles, when the QChart to be changed
// is there, and the picture is taken last so that it shows every setting.
void graf_form::formatgraph()
{
    const auto charts = set("grafikon");
    if (!area_ || !charts || charts->eof()
        || charts->value(QStringLiteral("last_leker")).value_or(Value::null()).isEmpty())
        return;
    const ChartType &type = currentType();
    area_->setChartType(type.number);
    // Group 1 is the pies, which have no axes: their axis titles are cleared, and their title is
    // shown whatever the "Cím kell?" box says.
    if (type.group == 1)
        area_->setAxisTitles({}, {});
    else
        area_->setAxisTitles(mergedTitle(rows::raw(*charts, "mtitlex")), mergedTitle(rows::raw(*charts, "mtitley")));
    area_->setTitle(type.group == 1 || cimKell->isChecked() ? rows::text(*charts, "cim") : QString());
    area_->setLegendVisible(jelmagyarazat->isChecked());
    area_->setSeriesInRows(adatsorOszlop->isChecked());
    if (area_->chart())
        applyChartFonts(*area_->chart(), type.group == 1);
    // The picture a report prints.
    if (const auto store = set("graftmp"); store && store->recCount() > 0) {
        // Field 0 is `gen1`; the picture replaces the former one in the same row.
        store->goTop();
        store->replace(0, Value::binary(area_->png(), Type::General));
    }
}

// `headings` is one comma-separated text, so "a,b" becomes two cells. A tab stands between cells
// but not after the last one, unlike in chartText(). `rows` is left at its end.
QString graf_form::dataText(ResultSet &rows, const QString &headings) const
{
    const QString tab(QLatin1Char('\t'));
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QString(headings).replace(QLatin1Char(','), tab) + lineEnd;
    for (bool more = rows.goTop(); more && !rows.eof(); more = rows.skip()) {
        for (int c = 0; c < rows.fieldCount(); ++c) {
            const Value &v = rows.value(c);
            if (v.isText())
                text += v.text();
            else if (v.type() == Type::Date)
                text += v.toDisplayString();
            else if (v.isNumeric())
                text += pus(v.toDecimal());
            else if (!v.isNull())
                text += v.toDisplayString();
            // Added whatever the cell holds, so an empty cell still keeps the later columns in
            // place.
            if (c + 1 < rows.fieldCount())
                text += tab;
        }
        text += lineEnd;
    }
    return text;
}

// Runs the chart's SQL, saves the result in the row and on the server, and hands the text to
// `area_`, so addole() has to come first. False means that no new text was set: no current chart,
// no statement, a failed query, no rows or a failed cross table. Nothing is saved in those cases.
bool graf_form::legyujt()
{
    const auto charts = set("grafikon");
    if (!charts || charts->eof())
        return false;
    const Value from = dateOrNull(kelt1->value());
    const Value to = dateOrNull(kelt2->value());
    const QString statement = rows::raw(*charts, "sqlkod").trimmed();
    if (statement.isEmpty())
        return false;
    // Supplies `?kelt1` and `?kelt2` of the stored statement; both are passed even when the chart
    // hides its date boxes.
    const db::MapResolver range{{QStringLiteral("kelt1"), from}, {QStringLiteral("kelt2"), to}};
    const SqlCaller caller{&dataScope(), &range};
    if (!call_sql(caller, statement, QStringLiteral("q1")))
        return false;
    std::shared_ptr<ResultSet> q1 = set("q1");
    if (!q1 || q1->recCount() == 0) {
        messagebox2(QStringLiteral("Nem találtam rekordot."), msgbox::IconExclamation);
        return false;
    }
    if (rows::flag(*charts, "need_cross")) {
        IoResult<CrossTable> cross = crossTab(*q1, QStringLiteral("q1"));
        if (!cross) {
            messagebox2(cross.error(), msgbox::IconStop);
            return false;
        }
        q1 = cross.value().table;
        // The cross table takes over the alias `q1`, and from here on the local pointer means it
        // too, so dataText() writes the turned rows.
        dataScope().open(q1, QStringLiteral("q1"), false);
    }
    const QString text = dataText(*q1, rows::raw(*charts, "fejlec").trimmed());

    const Value now = Value::dateTime(Clock::nowValue());
    const Value grafid = charts->value(QStringLiteral("grafid")).value_or(Value::null());
    // The local row is updated as well, so returning to this chart shows the new data without
    // another load. formatgraph() also needs `last_leker` filled, or a chart collected for the
    // first time would stay unformatted.
    rows::put(*charts, "last_leker", now);
    rows::put(*charts, "last_ered", Value::memo(text));
    // One set of values serves the updates below; each statement names those it needs.
    const db::MapResolver stored{{QStringLiteral("last_leker"), now},
                                 {QStringLiteral("last_ered"), Value::memo(text)},
                                 {QStringLiteral("grafid"), grafid},
                                 {QStringLiteral("kelt1"), from},
                                 {QStringLiteral("kelt2"), to}};
    const SqlCaller writer{&dataScope(), &stored};
    call_sql(writer, QStringLiteral("update ebgrafik set last_leker=?last_leker,last_ered=?last_ered where grafid=?grafid"));
    // The period is saved only for charts that use one, so the stored dates of others are not
    // overwritten.
    if (rows::flag(*charts, "keltkell")) {
        call_sql(writer, QStringLiteral("update ebgrafik set last_kelt1=?kelt1,last_kelt2=?kelt2 where grafid=?grafid"));
        rows::put(*charts, "last_kelt1", from);
        rows::put(*charts, "last_kelt2", to);
    }
    if (rows::flag(*charts, "dijzkell")) {
        // `szuro.idx` is not among the values in `stored`; it refers to the current row of
        // `szuro`, which the choice list has set.
        call_sql(writer, QStringLiteral("update ebgrafik set lastSzurID=?szuro.idx where grafid=?grafid"));
        if (const auto szuro = set("szuro"); szuro && !szuro->eof())
            rows::put(*charts, "lastszurid", szuro->value(QStringLiteral("idx")).value_or(Value::null()));
    }
    frissitve->setText(now.toDisplayString());

    const auto store = set("graftmp");
    store->zap();
    // formatgraph() stores the picture only if `graftmp` has a row, so a blank one is prepared.
    store->appendBlank();
    area_->setChartText(text);
    return true;
}

void graf_form::levalogat()
{
    setUpdatesEnabled(false);
    // The old view is dropped before the query runs, so after a failed collection no earlier chart
    // is left standing beside the new dates.
    addole();
    const bool drawn = legyujt();
    if (drawn) {
        area_->setLegendVisible(jelmagyarazat->isChecked());
        formatgraph();
        area_->setVisible(true);
    }
    // Printing is offered only when this run has produced a chart.
    nyomtat->setEnabled(drawn);
    setUpdatesEnabled(true);
    refreshBoundControls(this);
}

void graf_form::print()
{
    // Output() is called with `graftmp` as the current area; the guard selects the former area
    // again when the method ends.
    CurrentAreaGuard keep(dataScope());
    dataScope().select(QStringLiteral("graftmp"));
    Output({QStringLiteral("stat1"), 1, 1}, sharedDataScope());
}

}  // namespace tav
