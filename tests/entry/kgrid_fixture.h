#pragma once
// What the list-grid tests share: a host form whose scope holds a partner
// list and the dictionary cursor struk that describes it, and the points of a
// grid's headers and cells to click.

#include "../foundation/form_fixture.h"
#include "../foundation/user_input.h"
#include "../platform/result_set_fixture.h"
#include "entry/a_kgrid.h"
#include "foundation/a_form.h"
#include "platform/rows/data_scope.h"

#include <QHeaderView>
#include <QMenu>
#include <QTimer>

namespace tav::testing {

struct partner_row {
    int id;
    const char *nev;
    const char *varos;
    const char *kod;
};

inline const std::vector<partner_row> &somePartners()
{
    static const std::vector<partner_row> rows = {
        {1, "Szabó", "Pécs", "SZ"}, {2, "Csonka", "Győr", "CS"}, {3, "Nagy", "Eger", "NA"},
        {4, "Cukor", "Pécs", "CU"}, {5, "Gulyás", "Szeged", "GU"}, {6, "Gyuris", "Vác", "GY"},
    };
    return rows;
}

// A plain host form: the list `partner` (id, nev, varos, kod, extra) and
// struk with rows for id, nev (lekfej), varos (fejlec only, a mask) and kod
// (bound to another set's field).
class list_host : public a_form {
public:
    explicit list_host(const std::vector<partner_row> &rows = somePartners())
    {
        setObjectName(QStringLiteral("partnerek"));
        s_alias = QStringLiteral("PARTNER");
        resize(640, 400);
        list = dataScope().create(QStringLiteral("partner"),
                                  {field("id", Type::Numeric, 6), field("nev", Type::Character, 30),
                                   field("varos", Type::Character, 20), field("kod", Type::Character, 4),
                                   field("extra", Type::Character, 3)});
        for (const partner_row &r : rows)
            list->append({Value::number(std::int64_t(r.id)), chr(r.nev), chr(r.varos), chr(r.kod), chr("x")});
        list->goTop();
        struk = dataScope().create(QStringLiteral("struk"),
                                   {field("strunev", Type::Character, 8), field("field_name", Type::Character, 20),
                                    field("lekfej", Type::Character, 30), field("fejlec", Type::Character, 30),
                                    field("field_len", Type::Numeric, 3), field("picturepar", Type::Character, 20)});
        struk->append({chr("PARTNER"), chr("id"), chr("Azonosító"), chr("Az."), Value::number(6), chr("")});
        struk->append({chr("PARTNER"), chr(" NEV "), chr("Partner neve"), chr("Név"), Value::number(30), chr("")});
        struk->append({chr("PARTNER"), chr("varos"), chr(""), chr("Város"), Value::number(2), chr("@!")});
        struk->append({chr("PARTNER"), chr("other.kod"), chr("Kód"), chr(""), Value::number(4), chr("")});
        grid = new a_kgrid(this);
        grid->setGeometry(8, 10, 600, 300);
    }
    void setUp() { grid->setup(QStringLiteral("partner"), QStringLiteral("struk")); }

    std::shared_ptr<ResultSet> list;
    std::shared_ptr<ResultSet> struk;
    a_kgrid *grid;
};

// The header of grid column `ncol` (from 1) in the view that shows it: the
// frozen view covers the main header's left part.
inline QHeaderView *headerShowing(a_kgrid *grid, int ncol)
{
    QTableView *frozen = grid->frozenView();
    if (frozen && frozen->isVisible() && !frozen->isColumnHidden(ncol - 1))
        return frozen->horizontalHeader();
    return grid->horizontalHeader();
}

inline QPoint headerPoint(QHeaderView *header, int ncol)
{
    return {header->sectionViewportPosition(ncol - 1) + header->sectionSize(ncol - 1) / 2, header->height() / 2};
}

inline void clickHeader(a_kgrid *grid, int ncol, Qt::MouseButton button = Qt::LeftButton)
{
    QHeaderView *header = headerShowing(grid, ncol);
    clickAt(header->viewport(), headerPoint(header, ncol), button);
}

// The popup item `item` of grid column `ncol`'s header, as a user picks it:
// the right button goes down on the header, the popup opens, and the button
// comes up over the item (item 0: over the popup's edge, then Esc).
inline void choosePopupItem(a_kgrid *grid, int ncol, int item)
{
    auto *poll = new QTimer(&test::qtApp());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        const QPoint over = item > 0 ? menu->actionGeometry(menu->actions().at(item - 1)).center() : QPoint(1, 1);
        QTest::mouseRelease(menu->windowHandle(), Qt::RightButton, Qt::NoModifier, over);
        if (item == 0 && menu->isVisible())
            QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    });
    poll->start(5);
    QHeaderView *header = headerShowing(grid, ncol);
    QWidget *top = header->window();
    QTest::mousePress(top->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      header->viewport()->mapTo(top, headerPoint(header, ncol)));
}

inline QPoint cellPoint(QTableView *view, int row, int ncol)
{
    return view->visualRect(view->model()->index(row, ncol - 1)).center();
}

// The trimmed `nev` of the rows the grid shows, top down.
inline QStringList shownNames(a_kgrid *grid)
{
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names.append(grid->model()->index(row, 1).data().toString().trimmed());
    return names;
}

}  // namespace tav::testing
