// The banded layout: rows and groups into pages (rules in report_layout.h).

#include "platform/report/report_layout.h"

#include "platform/core/file_paths.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_format.h"
#include "platform/expr/expr_result_set.h"
#include "platform/report/report_accumulator.h"
#include "platform/report/report_font.h"
#include "platform/rows/data_scope.h"

#include <algorithm>
#include <optional>

namespace tav {

// Compiles a report design once, then walks the visible rows and fills pages from top to bottom.
// Each band goes through two steps: prepare evaluates it in coordinates relative to the band, and
// commit shifts the result onto the current page and records the printed repeats. Keeping them
// apart lets a band that does not fit be prepared again after the page break, with the new page's
// number and totals. The first error is kept in shared state, stops further placing and makes run
// return a failure.
QString reportValueText(const Value &value)
{
    if (value.isNull() || value.isBinary())
        return {};
    if (value.isText())
        return text::rtrim(value.text());
    return value.toDisplayString();
}

namespace {

struct CompiledItem {
    const ReportItem *item = nullptr;
    Expression value;
    Expression when;
    QImage picture;  // a picture file, read once
    // No value means nothing has been printed yet, which differs from an empty text: an empty
    // first text still counts as new.
    std::optional<QString> lastPrinted;
};

struct CompiledBand {
    const ReportBand *band = nullptr;
    std::vector<CompiledItem> items;
    // Reads through the band pointer, so compileBand must have run first.
    bool isEmpty() const { return band->isEmpty(); }
};

struct CompiledCalc {
    const ReportCalculation *calc = nullptr;
    Expression value;
    ReportAccumulator accumulator;
    // Stays -1 when no group has the calculation's group name; no group break resets it then.
    int group = -1;  // index of the group that resets it
};

struct CompiledGroup {
    const ReportGroup *group = nullptr;
    std::vector<Expression> keys;
    CompiledBand header;
    CompiledBand footer;
};

// A band evaluated for one place: its primitives at the band's top and its height.
struct PreparedBand {
    double height = 0;
    std::vector<ReportPrimitive> items;
    std::vector<std::pair<CompiledItem *, QString>> printedRepeats;
};

class Layouter {
public:
    // The expression scope is given pointers to row_ and locals_, so later evaluations follow the
    // record that data_.go selects and the values syncVariables sets. The object must therefore
    // stay where it was built while it runs.
    Layouter(const ReportDesign &design, DataScope &scope, ResultSet &data, const ReportLayoutOptions &options)
        : design_(design), data_(data), row_(&data)
    {
        expr_.setCurrent(&row_);
        expr_.setDataScope(&scope);
        expr_.setLocals(&locals_);
        if (options.variables)
            expr_.setFormVariables(options.variables);
    }

    IoResult<ReportDocument> run()
    {
        // Compiling comes first, so a bad expression or picture fails before the record pointer
        // moves.
        if (!compileAll())
            return IoResult<ReportDocument>::failure(error_);
        const int savedRecno = data_.recno();
        const bool savedEof = data_.eof();
        runRows();
        // A set that stood past its last row has no record to go back to, so that state is rebuilt
        // by stepping one beyond the bottom. This happens before the error test, so a failed
        // layout restores the position too.
        if (savedEof) {
            data_.goBottom();
            data_.skip(1);
        } else {
            data_.go(savedRecno);
        }
        if (!error_.isEmpty())
            return IoResult<ReportDocument>::failure(error_);
        document_.landscape = design_.page.landscape;
        return std::move(document_);
    }

private:
    // Keeps only the first message, because later failures may just follow from it. It returns
    // false so that callers can fail and return in one statement.
    bool fail(const QString &message)
    {
        if (error_.isEmpty())
            error_ = message;
        return false;
    }

    // An empty text succeeds and leaves the expression invalid. Later isValid tests use this to
    // tell that no print condition or calculation expression was given.
    bool compile(const QString &text, Expression &out)
    {
        if (text.isEmpty())
            return true;
        out = Expression::compile(text);
        if (!out.isValid())
            return fail(QStringLiteral("Hibás kifejezés a riportban: \"%1\": %2").arg(text, out.error().message()));
        return true;
    }

    bool compileBand(const ReportBand &band, CompiledBand &out)
    {
        out.band = &band;
        for (const ReportItem &item : band.items) {
            CompiledItem compiled;
            compiled.item = &item;
            if (!compile(item.expression, compiled.value) || !compile(item.printWhen, compiled.when))
                return false;
            // Picture files are loaded here, once for the whole report, and one that cannot be
            // read ends the layout before any row is visited.
            if (item.kind == ReportItemKind::Image && !item.file.isEmpty()) {
                const QString path = resolvePath(design_.folder, item.file);
                compiled.picture = QImage(path);
                if (compiled.picture.isNull())
                    return fail(QStringLiteral("A riport képe nem olvasható: %1").arg(path));
            }
            out.items.push_back(std::move(compiled));
        }
        return true;
    }

    bool compileAll()
    {
        const std::pair<const ReportBand *, CompiledBand *> bands[] = {
            {&design_.title, &title_},   {&design_.pageHeader, &pageHeader_}, {&design_.columnHeader, &columnHeader_},
            {&design_.detail, &detail_}, {&design_.pageFooter, &pageFooter_}, {&design_.summary, &summary_}};
        for (const auto &[band, compiled] : bands)
            if (!compileBand(*band, *compiled))
                return false;
        // Sized once up front, so the reference taken in the loop stays valid while the group's
        // bands are filled.
        groups_.resize(design_.groups.size());
        for (std::size_t g = 0; g < design_.groups.size(); ++g) {
            CompiledGroup &group = groups_[g];
            group.group = &design_.groups[g];
            for (const QString &key : group.group->keys) {
                group.keys.emplace_back();
                if (!compile(key, group.keys.back()))
                    return false;
            }
            if (!compileBand(group.group->header, group.header) || !compileBand(group.group->footer, group.footer))
                return false;
        }
        for (const ReportCalculation &calc : design_.calculations) {
            CompiledCalc compiled;
            compiled.calc = &calc;
            compiled.accumulator = ReportAccumulator(calc.kind);
            if (!compile(calc.expression, compiled.value))
                return false;
            // Group names are matched without regard to case. If two groups share a name, the
            // later one, which is the inner one, is taken.
            for (std::size_t g = 0; g < design_.groups.size(); ++g)
                if (design_.groups[g].name.compare(calc.group, Qt::CaseInsensitive) == 0)
                    compiled.group = int(g);
            calcs_.push_back(std::move(compiled));
        }
        syncVariables();
        return true;
    }

    // Publishes the page number and the running results to expressions. prepare calls it before
    // each band; group keys and calculation expressions are evaluated without a fresh call and so
    // see the values of the last one.
    void syncVariables()
    {
        locals_.set(QStringLiteral("_pageno"), Value::number(std::int64_t(pageNumber_)));
        for (const CompiledCalc &calc : calcs_)
            locals_.set(calc.calc->name, calc.accumulator.result());
    }

    // Returns no value on failure, after recording the expression and the current record number in
    // the error.
    std::optional<Value> evaluate(const Expression &expression)
    {
        const EvalResult result = expression.evaluate(expr_);
        if (!result.ok()) {
            fail(QStringLiteral("A riport kifejezése hibát adott (\"%1\", %2. rekord): %3")
                     .arg(expression.text())
                     .arg(data_.recno())
                     .arg(result.error));
            return std::nullopt;
        }
        return result.value;
    }

    PreparedBand prepare(CompiledBand &band)
    {
        PreparedBand out;
        // The designed height is the minimum; only stretching items can raise it.
        out.height = band.band->height;
        syncVariables();
        for (CompiledItem &compiled : band.items) {
            const ReportItem &item = *compiled.item;
            if (compiled.when.isValid()) {
                const std::optional<Value> when = evaluate(compiled.when);
                if (!when)
                    return out;
                // A condition that yields another type than logical, such as a number, hides the
                // item.
                if (when->type() != Type::Logical || !when->toBool())
                    continue;
            }
            switch (item.kind) {
            case ReportItemKind::Text:
            case ReportItemKind::Field: {
                QString text = item.text;
                if (item.kind == ReportItemKind::Field) {
                    const std::optional<Value> value = evaluate(compiled.value);
                    if (!value)
                        return out;
                    text = item.mask.isEmpty() ? reportValueText(*value) : transformValue(*value, item.mask);
                    // Repeats are judged by the printed text, not by the value. What was printed
                    // is only noted here and takes effect in commit; otherwise a second prepare
                    // after a page break would take its own first attempt for a repeat.
                    if (item.suppressRepeats) {
                        if (compiled.lastPrinted == text)
                            continue;
                        out.printedRepeats.emplace_back(&compiled, text);
                    }
                }
                QRectF rect = item.rect;
                // An item at top 10 with height 12 whose wrapped text needs 36 grows to bottom 46,
                // and a band of height 20 grows to 46 with it. The other items of the band keep
                // their places.
                if (item.stretch) {
                    rect.setHeight(std::max(rect.height(), wrappedTextHeight(item.font, rect.width(), text)));
                    out.height = std::max(out.height, rect.bottom());
                }
                out.items.push_back(ReportText{rect, text, item.font, item.align, item.stretch});
                break;
            }
            case ReportItemKind::Image: {
                // A picture file wins over the expression. Bytes that do not decode as an image
                // print nothing and are not an error.
                QImage image = compiled.picture;
                if (image.isNull()) {
                    const std::optional<Value> value = evaluate(compiled.value);
                    if (!value)
                        return out;
                    image = QImage::fromData(value->bytes());
                }
                if (!image.isNull())
                    out.items.push_back(ReportPicture{item.rect, image});
                break;
            }
            case ReportItemKind::Line:
                out.items.push_back(ReportLine{item.rect.topLeft(), item.rect.bottomRight(), item.penWidth});
                break;
            case ReportItemKind::Box:
                out.items.push_back(ReportBox{item.rect, item.penWidth});
                break;
            }
        }
        return out;
    }

    // Places a prepared band with its top at `top` on the current page.
    void commit(PreparedBand &band, double top)
    {
        // With a left margin of 36 and the band at 120, an item at (10, 5) lands at (46, 125).
        const QPointF offset(design_.page.leftMargin, top);
        for (ReportPrimitive &primitive : band.items) {
            std::visit(
                [&](auto &p) {
                    using T = std::decay_t<decltype(p)>;
                    if constexpr (std::is_same_v<T, ReportLine>) {
                        p.from += offset;
                        p.to += offset;
                    } else {
                        p.rect.translate(offset);
                    }
                },
                primitive);
            // The primitives are moved out, so a prepared band can be committed only once.
            page_.items.push_back(std::move(primitive));
        }
        for (auto &[item, text] : band.printedRepeats)
            item->lastPrinted = text;
    }

    // Places a band without testing whether it fits. startPage needs this for the title and
    // headers, since placeFlow could break the page and so call startPage again.
    void place(CompiledBand &band)
    {
        if (band.isEmpty() || !error_.isEmpty())
            return;
        PreparedBand prepared = prepare(band);
        commit(prepared, y_);
        y_ += prepared.height;
    }

    // The lowest position for flowing bands, and also the top of the page footer. A page 842 high
    // with a bottom margin of 36 and a footer of 20 gives 786.
    double flowLimit() const
    {
        return design_.page.pageHeight() - design_.page.bottomMargin - design_.pageFooter.height;
    }

    // A band of the flow: on a new page when it does not fit below what the page holds.
    void placeFlow(CompiledBand &band)
    {
        if (band.isEmpty() || !error_.isEmpty())
            return;
        PreparedBand prepared = prepare(band);
        // With a limit of 786, a band of 20 at 770 would end at 790 and moves on. The second test
        // keeps a band too tall for any page from leaving an empty one behind: at the top of the
        // body it is placed anyway. The small tolerance absorbs rounding in the summed heights.
        if (y_ + prepared.height > flowLimit() + 1e-6 && y_ > bodyTop_ + 1e-6) {
            breakPage(pageNumber_ + 1);
            // The break changed the page number, the page calculations and the remembered repeats,
            // so the first result is stale.
            prepared = prepare(band);
        }
        commit(prepared, y_);
        y_ += prepared.height;
    }

    void forgetRepeats()
    {
        for (CompiledItem &item : detail_.items)
            item.lastPrinted.reset();
        for (CompiledGroup &group : groups_)
            for (CompiledBand *band : {&group.header, &group.footer})
                for (CompiledItem &item : band->items)
                    item.lastPrinted.reset();
    }

    // Page calculations and repeats are cleared before the header bands are prepared, so these
    // already see the new page's state.
    void startPage()
    {
        page_ = ReportPage{};
        page_.size = QSizeF(design_.page.pageWidth(), design_.page.pageHeight());
        page_.number = pageNumber_;
        y_ = design_.page.topMargin;
        for (CompiledCalc &calc : calcs_)
            if (calc.calc->reset == ReportReset::Page)
                calc.accumulator.reset();
        forgetRepeats();
        // Pages are stored only when finished, so an empty list means this is the first page.
        if (document_.pages.empty())
            place(title_);
        place(pageHeader_);
        place(columnHeader_);
        // While y_ still equals this, the page holds no flowing band yet.
        bodyTop_ = y_;
    }

    // The footer has a fixed place, however far the body reached. It is prepared before startPage
    // clears the page calculations, so it can show this page's totals.
    void finishPage()
    {
        if (!pageFooter_.isEmpty()) {
            PreparedBand footer = prepare(pageFooter_);
            commit(footer, flowLimit());
        }
        document_.pages.push_back(std::move(page_));
    }

    // The number changes between the two calls, so the old page's footer still prints the old
    // number.
    void breakPage(int nextNumber)
    {
        finishPage();
        pageNumber_ = nextNumber;
        startPage();
    }

    std::vector<Value> keysOf(const CompiledGroup &group)
    {
        std::vector<Value> keys;
        for (const Expression &key : group.keys) {
            std::optional<Value> value = evaluate(key);
            // A failed key becomes null to keep one value per key; the recorded error ends the row
            // loop.
            keys.push_back(value ? *value : Value());
        }
        return keys;
    }

    // Two nulls are equal, and a null differs from any other value. Texts are compared without
    // trailing blanks, so "AB" and "AB  " stay in one group. Both lists must come from the same
    // group, as only the first one's length is used.
    static bool sameKeys(const std::vector<Value> &a, const std::vector<Value> &b)
    {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].isNull() != b[i].isNull())
                return false;
            if (a[i].isText() && b[i].isText()) {
                if (!text::exactEquals(text::rtrim(a[i].text()), text::rtrim(b[i].text())))
                    return false;
            } else if (!a[i].isNull() && compare(a[i], b[i]) != Ordering::Equal) {
                return false;
            }
        }
        return true;
    }

    // Called twice for each row. Group and report calculations take the row before its detail band
    // is prepared, so the band can show a total that includes it. Page calculations wait until the
    // row's page is settled, so a row pushed to the next page counts there.
    void accumulate(bool pageLevel)
    {
        for (CompiledCalc &calc : calcs_) {
            if ((calc.calc->reset == ReportReset::Page) != pageLevel)
                continue;
            Value value;
            if (calc.value.isValid()) {
                const std::optional<Value> v = evaluate(calc.value);
                if (!v)
                    return;
                value = *v;
            } else {
                // A calculation without an expression is fed true for each row.
                value = Value::logical(true);
            }
            calc.accumulator.add(value);
        }
    }

    void groupFooters(int outermost)
    {
        // The signed counter matters: with outermost 0 it must reach -1 to end the loop.
        for (int g = int(groups_.size()) - 1; g >= outermost; --g)
            placeFlow(groups_[std::size_t(g)].footer);
    }

    void runRows()
    {
        const std::vector<int> rows = data_.visibleRecnos();
        std::vector<std::vector<Value>> lastKeys(groups_.size());
        // Zero stands for no row placed yet.
        int previous = 0;
        startPage();
        for (const int recno : rows) {
            if (!error_.isEmpty())
                return;
            data_.go(recno);
            std::vector<std::vector<Value>> keys(groups_.size());
            // The group count means no break. The first group whose keys differ sets the level:
            // from (A, 1) to (A, 2) only the inner group breaks, from (A, 2) to (B, 2) both do.
            // Keys of all groups are evaluated regardless, because the next row is compared with
            // them.
            int broken = int(groups_.size());
            for (std::size_t g = 0; g < groups_.size(); ++g) {
                keys[g] = keysOf(groups_[g]);
                if (broken == int(groups_.size()) && (previous == 0 || !sameKeys(keys[g], lastKeys[g])))
                    broken = int(g);
            }
            if (broken < int(groups_.size()))
                startGroups(broken, previous, recno);
            lastKeys = std::move(keys);
            accumulate(false);
            PreparedBand detail = prepare(detail_);
            // The same test as in placeFlow, written out here because the page calculations must
            // be updated between the break and the commit.
            if (y_ + detail.height > flowLimit() + 1e-6 && y_ > bodyTop_ + 1e-6) {
                breakPage(pageNumber_ + 1);
                detail = prepare(detail_);
            }
            accumulate(true);
            commit(detail, y_);
            y_ += detail.height;
            previous = recno;
        }
        // The last row is still current here, as the closing footers need. Without rows there are
        // no groups to close, but the title, headers, summary and page footer still make one page.
        if (!rows.empty())
            groupFooters(0);
        placeFlow(summary_);
        finishPage();
    }

    // Groups from `outermost` inwards end (after the row `previous`) and start again at `recno`.
    void startGroups(int outermost, int previous, int recno)
    {
        // Footers belong to the group that ended, so its last row is made current for them, and
        // the calculations are reset only afterwards, while the totals have been printed.
        if (previous != 0) {
            data_.go(previous);
            groupFooters(outermost);
            data_.go(recno);
        }
        for (CompiledCalc &calc : calcs_)
            if (calc.calc->reset == ReportReset::Group && calc.group >= outermost)
                calc.accumulator.reset();
        forgetRepeats();
        // The first groups of the report never force a page, so they follow the title and headers
        // directly. Later, several groups asking for a new page share one break, and numbering
        // restarts at 1 if any of those also asks for that.
        if (previous != 0) {
            bool newPage = false;
            bool restart = false;
            for (std::size_t g = std::size_t(outermost); g < groups_.size(); ++g) {
                newPage = newPage || groups_[g].group->newPage;
                restart = restart || (groups_[g].group->newPage && groups_[g].group->resetPageNumber);
            }
            if (newPage)
                breakPage(restart ? 1 : pageNumber_ + 1);
        }
        for (std::size_t g = std::size_t(outermost); g < groups_.size(); ++g)
            placeFlow(groups_[g].header);
    }

    const ReportDesign &design_;
    ResultSet &data_;
    ResultSetRow row_;
    VariableStore locals_;
    ExprScope expr_;
    CompiledBand title_, pageHeader_, columnHeader_, detail_, pageFooter_, summary_;
    std::vector<CompiledGroup> groups_;
    std::vector<CompiledCalc> calcs_;
    // Holds finished pages only; the page being filled is in page_ until finishPage moves it over.
    ReportDocument document_;
    ReportPage page_;
    // The printed number, which a group can restart, so it is not an index into the pages.
    int pageNumber_ = 1;
    // Top of the next band, in points from the top of the page.
    double y_ = 0;
    double bodyTop_ = 0;
    QString error_;
};

}  // namespace

IoResult<ReportDocument> layoutReport(const ReportDesign &design, DataScope &scope, const ReportLayoutOptions &options)
{
    ResultSet *data = design.alias.isEmpty() ? scope.current() : scope.set(design.alias).get();
    // Tested here because Layouter takes the set by reference and cannot represent a missing one.
    if (!data) {
        return IoResult<ReportDocument>::failure(
            design.alias.isEmpty() ? QStringLiteral("Nincs kiválasztott adat a riporthoz.")
                                   : QStringLiteral("A riport adatai nincsenek megnyitva: %1").arg(design.alias));
    }
    return Layouter(design, scope, *data, options).run();
}

}  // namespace tav
