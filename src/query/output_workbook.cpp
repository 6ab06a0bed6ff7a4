// The output dialog's workbooks (rules in output_workbook.h).

#include "query/output_workbook.h"

#include "platform/rows/data_scope.h"
#include "query/output_text_list.h"
#include "query/row_access.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <tuple>
#include <vector>
#include <xlsxwriter.h>

namespace tav {

namespace {

// Writes result sets into xlsx workbooks in two looks. writeFormattedWorkbook gets its columns
// from layoutOf, then writes date, title, headings, rows and sums from column B on, gathering text
// lengths in Widths as it goes; writePlainWorkbook writes the fields and rows from A1 with no
// decoration. Both share writeValue, numberFormat and Formats, and both write through
// WorkbookFile, which replaces the target only when finish is called. Whatever goes on the sheet
// must therefore be written before finish, which closes the workbook.
constexpr lxw_row_t kTitleRow = 3;  // row 4
// The library counts rows and columns from 0, so this is row 5 on the sheet.
constexpr lxw_row_t kFirstDataRow = 4;
constexpr lxw_col_t kFirstColumn = 1;  // B
constexpr const char *kFont = "Times New Roman";
constexpr lxw_color_t kTurquoise = 0x00FFFF;
constexpr lxw_color_t kYellow = 0xFFFF00;

struct Column {
    int source = 0;  // column of q1
    QString title;
    bool sum = false;
};

// Picks the columns that get a sum when the layout comes from q1's own fields. Integer is not
// among them, just as the layout from kivmezo sums only the types N and Y.
bool isNumber(Type type)
{
    return type == Type::Numeric || type == Type::Float || type == Type::Currency;
}

QString numberFormat(const Field &field)
{
    switch (field.type) {
    case Type::Numeric:
    case Type::Float:
        // Two decimals give "0.00"; without decimals the point is left off too.
        return field.decimals > 0 ? QStringLiteral("0.") + QString(field.decimals, QLatin1Char('0')) : QStringLiteral("0");
    case Type::Currency: return QStringLiteral("0.0000");
    case Type::Integer: return QStringLiteral("0");
    case Type::Date: return QStringLiteral("yyyy.mm.dd");
    case Type::DateTime: return QStringLiteral("yyyy.mm.dd hh:mm");
    // An empty format tells Formats::get to set no number format, so text and logical cells keep
    // the default.
    default: return {};
    }
}

// The sheet's columns, each with its source, title and whether it gets a sum.
struct SheetLayout {
    std::vector<Column> columns;
    QString title;
};

// Takes the columns from the lettered rows of kivmezo where it can. It falls back to q1's fields
// under their own names when kivmezo is not there, lacks pozjel or width, has no lettered row, or
// when q1's last field is _sumx.
SheetLayout layoutOf(DataScope &scope, const ResultSet &q1)
{
    SheetLayout layout;
    const FieldList &fields = q1.fields();
    const bool cross = !fields.isEmpty() && Field::sameName(fields.last().name, QStringLiteral("_sumx"));
    const std::shared_ptr<ResultSet> kivmezo = scope.set(QStringLiteral("kivmezo"));
    bool chosen = false;
    if (kivmezo && !cross && rows::has(*kivmezo, "pozjel") && rows::has(*kivmezo, "width")) {
        selectChosenColumns(*kivmezo);
        chosen = !kivmezo->visibleRecnos().empty();
    }
    if (chosen) {
        int source = 0;
        for (const int recno : kivmezo->visibleRecnos()) {
            kivmezo->go(recno);
            // Counted before the width test, because a row of width 0 is left out of the sheet but
            // still stands for a column of q1. Widths 10, 0, 8 give the sources 0 and 2.
            const int column = source++;
            // More lettered rows than q1 has fields would index past the last field.
            if (column >= fields.size())
                break;
            if (rows::number(*kivmezo, "width") == 0)
                continue;
            const QString type = rows::text(*kivmezo, "field_type").toUpper();
            // An X in kezelfunk, in either case, turns the sum off for a numeric or currency
            // column.
            const bool sum = (type == QLatin1String("N") || type == QLatin1String("Y"))
                             && !rows::text(*kivmezo, "kezelfunk").contains(QLatin1Char('X'), Qt::CaseInsensitive);
            layout.columns.push_back({column, rows::text(*kivmezo, "lekfej"), sum});
        }
        kivmezo->goTop();
        if (const std::shared_ptr<ResultSet> lek = scope.set(QStringLiteral("_lek")))
            layout.title = rows::text(*lek, "fejlec");
        return layout;
    }
    // Sums appear here only when q1 ends in _sumx and kivmezo is open, and not for the first
    // column.
    for (int c = 0; c < fields.size(); ++c)
        layout.columns.push_back({c, fields[c].name, kivmezo && cross && c > 0 && isNumber(fields[c].type)});
    return layout;
}

// Splits milliseconds of the day into clock parts: 45296500 gives 12 hours, 754 % 60 = 34 minutes
// and 56.5 seconds.
lxw_datetime toSheetTime(const QDate &date, int msecsOfDay = 0)
{
    return {date.year(), date.month(), date.day(), msecsOfDay / 3600000, msecsOfDay / 60000 % 60,
            (msecsOfDay % 60000) / 1000.0};
}

// The formats a sheet uses, made once per look.
class Formats {
public:
    enum class Role { Plain, Body, Closing, Heading, Sum };

    explicit Formats(lxw_workbook *book) : book_(book) {}

    // Returns one shared format for each pair of role and number format, as every
    // workbook_add_format call adds another to the workbook. The workbook owns the formats and the
    // map only points at them, so nothing from here may be used once the workbook is closed.
    lxw_format *get(Role role, const QString &numberFormat)
    {
        const auto key = std::make_pair(role, numberFormat);
        if (const auto found = formats_.find(key); found != formats_.end())
            return found->second;
        lxw_format *format = workbook_add_format(book_);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        if (role != Role::Plain) {
            format_set_font_name(format, kFont);
            format_set_font_size(format, 10);
            format_set_bold(format);
        }
        switch (role) {
        case Role::Body:
            format_set_border(format, LXW_BORDER_THIN);
            break;
        case Role::Closing:
            format_set_border(format, LXW_BORDER_THIN);
            // Has to follow format_set_border, which sets all four sides and would overwrite the
            // double bottom line.
            format_set_bottom(format, LXW_BORDER_DOUBLE);
            break;
        case Role::Heading:
        case Role::Sum:
            format_set_border(format, LXW_BORDER_MEDIUM);
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, role == Role::Heading ? kTurquoise : kYellow);
            break;
        case Role::Plain:
            break;
        }
        formats_[key] = format;
        return format;
    }

    // Not cached: each call makes a new format, so this suits single cells such as the title and
    // the date.
    lxw_format *font(double size, bool bold)
    {
        lxw_format *format = workbook_add_format(book_);
        format_set_font_name(format, kFont);
        format_set_font_size(format, size);
        if (bold)
            format_set_bold(format);
        return format;
    }

private:
    lxw_workbook *book_;
    std::map<std::pair<Role, QString>, lxw_format *> formats_;
};

// Writes one value; returns the text it shows, for the column width.
QString writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const Value &value, const Field &field,
                   lxw_format *format)
{
    switch (value.type()) {
    case Type::Character:
    case Type::Memo:
        worksheet_write_string(sheet, row, col, value.text().toUtf8().constData(), format);
        return value.text();
    case Type::Numeric:
    case Type::Float:
    case Type::Currency:
    case Type::Integer: {
        worksheet_write_number(sheet, row, col, value.toDouble(), format);
        // The cell gets the unrounded number; the decimals shape only the returned text, in step
        // with what numberFormat displays.
        const int decimals = field.type == Type::Currency ? 4 : field.type == Type::Integer ? 0 : field.decimals;
        return QString::number(value.toDouble(), 'f', decimals);
    }
    case Type::Date:
        // Leaving the switch leads to the blank write at the end, so an empty date still gets a
        // formatted cell and adds nothing to the column width.
        if (value.toDate().isEmpty())
            break;
        {
            lxw_datetime when = toSheetTime(value.toDate().toQDate());
            worksheet_write_datetime(sheet, row, col, &when, format);
        }
        return value.toDate().toString();
    case Type::DateTime:
        if (value.toDateTime().isEmpty())
            break;
        {
            lxw_datetime when = toSheetTime(value.toDateTime().date().toQDate(), value.toDateTime().msecsOfDay());
            worksheet_write_datetime(sheet, row, col, &when, format);
        }
        return value.toDateTime().toString().left(16);
    case Type::Logical:
        worksheet_write_boolean(sheet, row, col, value.toBool(), format);
        return value.toBool() ? QStringLiteral("IGAZ") : QStringLiteral("HAMIS");
    default:
        break;
    }
    // A blank is written with its format so that the border is drawn around cells without a value
    // too.
    worksheet_write_blank(sheet, row, col, format);
    return {};
}

QString cellName(lxw_row_t row, lxw_col_t col)
{
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, row, col);
    return QString::fromLatin1(name);
}

// A workbook written beside its target and put in its place when whole.
class WorkbookFile {
public:
    explicit WorkbookFile(const QString &path) : path_(path), partial_(path + QStringLiteral(".tmp"))
    {
        // Clears away a partial file left by an earlier run.
        QFile::remove(partial_);
        book_ = workbook_new(QFile::encodeName(partial_).constData());
    }
    // Serves the paths that leave without finish: closing releases the workbook, and the partial
    // file it writes is then removed. After a successful finish book_ is null and the partial file
    // has been renamed, so nothing is left to do.
    ~WorkbookFile()
    {
        if (book_)
            workbook_close(book_);
        QFile::remove(partial_);
    }
    WorkbookFile(const WorkbookFile &) = delete;
    WorkbookFile &operator=(const WorkbookFile &) = delete;

    lxw_workbook *book() const { return book_; }

    IoStatus finish()
    {
        // book_ is emptied in the same step because workbook_close frees the workbook even when it
        // fails; the destructor would otherwise close it a second time.
        const lxw_error closed = workbook_close(std::exchange(book_, nullptr));
        if (closed != LXW_NO_ERROR)
            return failure(QString::fromLatin1(lxw_strerror(closed)));
        // QFile::rename does not overwrite, so the old file has to go first. This comes after the
        // check on closing, so a failed write leaves the earlier workbook in place.
        QFile::remove(path_);
        if (!QFile::rename(partial_, path_))
            return failure(QStringLiteral("nem nevezhető át"));
        return IoStatus::success();
    }

    IoStatus failure(const QString &reason) const
    {
        return IoStatus::failure(QStringLiteral("A(z) %1 munkafüzet nem írható: %2").arg(QFileInfo(path_).fileName(), reason));
    }

private:
    QString path_;
    QString partial_;
    lxw_workbook *book_ = nullptr;
};

// Column widths from the longest text shown, in characters.
class Widths {
public:
    void note(lxw_col_t col, const QString &text)
    {
        // Columns are noted by sheet index, so the list grows as needed, with 0 for those skipped,
        // such as column A.
        if (col >= widths_.size())
            widths_.resize(col + 1, 0);
        widths_[col] = std::max(widths_[col], int(text.size()));
    }
    void apply(lxw_worksheet *sheet) const
    {
        // A longest text of 10 characters gives a width of 13; columns with no noted text keep the
        // default width.
        for (lxw_col_t col = 0; col < widths_.size(); ++col)
            if (widths_[col] > 0)
                worksheet_set_column(sheet, col, col, widths_[col] * 1.1 + 2, nullptr);
    }

private:
    std::vector<int> widths_;
};

}  // namespace

IoStatus writeFormattedWorkbook(DataScope &scope, const QString &path, const QDate &today, const WorkbookProgress &progress)
{
    // With only query1 open, the work goes on over a copy of it opened as q1, which this function
    // leaves open in the scope.
    if (!scope.used(QStringLiteral("q1")) && scope.used(QStringLiteral("query1")))
        scope.open(scope.set(QStringLiteral("query1"))->copy(QStringLiteral("q1")), QStringLiteral("q1"), false);
    const std::shared_ptr<ResultSet> q1 = scope.set(QStringLiteral("q1"));
    if (!q1)
        return IoStatus::failure(QStringLiteral("Nincs megnyitva a q1 eredménytábla."));
    const SheetLayout layout = layoutOf(scope, *q1);
    WorkbookFile file(path);
    if (!file.book())
        return file.failure(QStringLiteral("nem hozható létre"));
    lxw_worksheet *sheet = workbook_add_worksheet(file.book(), nullptr);
    Formats formats(file.book());
    Widths widths;
    const auto n = lxw_col_t(layout.columns.size());
    // Three columns give 1 + 3 - 1 = 3, column D, where the date goes. The lower limit of 1 keeps
    // the date in column B when there are no columns.
    const lxw_col_t last = kFirstColumn + std::max<lxw_col_t>(n, 1) - 1;

    if (!layout.title.isEmpty())
        worksheet_write_string(sheet, 1, kFirstColumn, layout.title.toUtf8().constData(), formats.font(14, true));
    worksheet_write_string(sheet, 0, last, today.toString(QStringLiteral("yyyy.MM.dd")).toUtf8().constData(),
                           formats.font(9, false));
    for (lxw_col_t c = 0; c < n; ++c) {
        const QString &title = layout.columns[c].title;
        worksheet_write_string(sheet, kTitleRow, kFirstColumn + c, title.toUtf8().constData(),
                               formats.get(Formats::Role::Heading, {}));
        widths.note(kFirstColumn + c, title);
    }

    const std::vector<int> recnos = q1->visibleRecnos();
    const int saved = q1->recno();
    const FieldList &fields = q1->fields();
    std::vector<double> sums(n, 0);
    QElapsedTimer sinceTold;
    lxw_row_t row = kFirstDataRow;
    for (std::size_t r = 0; r < recnos.size(); ++r, ++row) {
        q1->go(recnos[r]);
        // The last row gets the double bottom line that closes the table.
        const auto role = r + 1 == recnos.size() ? Formats::Role::Closing : Formats::Role::Body;
        for (lxw_col_t c = 0; c < n; ++c) {
            const Field &field = fields[layout.columns[c].source];
            const Value value = q1->value(layout.columns[c].source);
            widths.note(kFirstColumn + c, writeValue(sheet, row, kFirstColumn + c, value, field,
                                                     formats.get(role, numberFormat(field))));
            // Added up for columns without a sum as well; those totals are simply not used below.
            if (value.isNumeric())
                sums[c] += value.toDouble();
            // The timer is invalid until first started, so the first cell is reported at once,
            // then a report comes after at least 250 ms. Positions are passed counted from 1: that
            // first cell is row 5, column 2.
            if (progress && (!sinceTold.isValid() || sinceTold.elapsed() >= 250)) {
                progress(1, int(row) + 1, int(kFirstColumn + c) + 1);
                sinceTold.start();
            }
        }
    }
    q1->go(saved);
    // Without rows the range would end above its own start, so no sum line is written.
    if (!recnos.empty()) {
        for (lxw_col_t c = 0; c < n; ++c) {
            if (!layout.columns[c].sum)
                continue;
            // By now row is the line below the last record: three records fill rows 5 to 7, and
            // column B gets =SUM(B5:B7) in row 8.
            const QString formula = QStringLiteral("=SUM(%1:%2)").arg(cellName(kFirstDataRow, kFirstColumn + c),
                                                                     cellName(row - 1, kFirstColumn + c));
            const Field &field = fields[layout.columns[c].source];
            // The total is stored with the formula as its result, so a program that does not
            // recalculate shows it instead of 0.
            worksheet_write_formula_num(sheet, row, kFirstColumn + c, formula.toUtf8().constData(),
                                        formats.get(Formats::Role::Sum, numberFormat(field)), sums[c]);
            widths.note(kFirstColumn + c, QString::number(sums[c], 'f', field.decimals));
        }
    }
    widths.apply(sheet);
    return file.finish();
}

IoStatus writePlainWorkbook(ResultSet &set, const QString &path)
{
    WorkbookFile file(path);
    if (!file.book())
        return file.failure(QStringLiteral("nem hozható létre"));
    lxw_worksheet *sheet = workbook_add_worksheet(file.book(), nullptr);
    Formats formats(file.book());
    const FieldList &fields = set.fields();
    for (int c = 0; c < fields.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), fields[c].name.toUtf8().constData(), nullptr);
    const int saved = set.recno();
    lxw_row_t row = 1;
    for (const int recno : set.visibleRecnos()) {
        set.go(recno);
        // The Plain role adds no font or border, but the number format is still needed, or dates
        // would show as serial numbers. The returned text is dropped, as this look sets no column
        // widths.
        for (int c = 0; c < fields.size(); ++c)
            writeValue(sheet, row, lxw_col_t(c), set.value(c), fields[c], formats.get(Formats::Role::Plain, numberFormat(fields[c])));
        ++row;
    }
    set.go(saved);
    return file.finish();
}

}  // namespace tav
