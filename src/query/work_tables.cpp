/*
 * Describes the columns of the query builder's work tables and creates the tables from those
 * descriptions. The layouts are plain lists in which an entry's place is the column's place, so
 * reordering entries reorders the table. Two of them depend on input: the field list takes its
 * leading columns from a dictionary, and the query file layout takes six widths from a field list,
 * so that one is built first and handed to the other. create() does not build the query file
 * layout; it makes the five sets and fills in their start rows.
 */
#include "query/work_tables.h"

#include "platform/rows/data_scope.h"

namespace tav::work_tables {
namespace {

Field c(const char *name, int width) { return Field{QString::fromLatin1(name), Type::Character, width}; }
Field n(const char *name, int width, int decimals = 0) { return Field{QString::fromLatin1(name), Type::Numeric, width, decimals}; }
Field l(const char *name) { return Field{QString::fromLatin1(name), Type::Logical, 1}; }
Field m(const char *name) { return Field{QString::fromLatin1(name), Type::Memo, 10}; }

// The width of `name` in `fields`, at least `minimum`; `fallback` when it is missing.
Field widthFrom(const FieldList &fields, const char *name, int fallback, int minimum = 0)
{
    // A column of another type counts as missing, since its width is not a length in characters.
    // The minimum applies to the fallback too. With `fejlec` (fallback 60, minimum 20), a found
    // width of 12 gives 20, a width of 80 stays 80 and a missing column gives 60.
    const int index = fieldIndex(fields, QString::fromLatin1(name));
    int width = index >= 0 && fields[index].type == Type::Character ? fields[index].width : fallback;
    return c(name, std::max(width, minimum));
}

}  // namespace

FieldList kivmezoOwnFields()
{
    return {c("pozjel", 1),     c("_group", 1),     c("fontname", 25),   n("fontsize", 2),  n("fontbold", 1),
            n("fontitalic", 1), n("fontunder", 1),  n("fontstrike", 1), n("fontwidth", 1), n("width", 5),
            l("generalt"),      c("ertek", 50),     c("gen_ertek", 50),  l("gen_mezo"),     n("alighment", 1),
            n("interval", 5),   c("rel", 1),        n("asc_desc", 1),    l("noreprint"),    n("totaltype", 1),
            n("totaltype2", 1), l("resetpage"),     l("pagebreak"),      c("join_mode", 1)};
}

FieldList kivmezoFields(const FieldList &dictionary)
{
    const FieldList own = kivmezoOwnFields();
    FieldList fields;
    // On a name clash the builder's definition wins and keeps its place in the trailing block. A
    // dictionary of `strunev`, `rel`, `fejlec` gives `strunev`, `fejlec`, then the 24 own columns
    // with `rel` among them. Two equal names inside the dictionary itself are both kept.
    for (const Field &field : dictionary)
        if (fieldIndex(own, field.name) < 0)
            fields.append(field);
    fields.append(own);
    return fields;
}

FieldList selFields()
{
    return {c("fejlec", 25),  c("rel", 1),         c("ertek", 50),     c("kapcs", 4),
            c("strunev", 8), c("field_name", 10), c("field_type", 1), l("generalt")};
}

FieldList lekFields()
{
    return {c("fejlec", 40), n("lap_irany", 1), n("datum", 1), n("ido", 1),        n("graf_kell", 1), c("specialis", 50),
            n("szuro_p", 1), m("szuro"),        c("specquery", 15), c("tfile", 15), m("sqlcode")};
}

FieldList lek1Fields()
{
    return {c("fejlec", 40),     c("strunev", 8),  c("torzshely", 1), n("szint", 2),
            c("join_field", 10), c("up_torzs", 8), c("up_field", 10), c("jnx", 1)};
}

// Names and folders wider than the DOS ones, so that long Linux names open.
FieldList filekFields() { return {c("fnev", 60), n("kell", 1), c("meret", 10), c("utvonal", 254)}; }

// Apart from the widths taken through widthFrom(), the columns shared with kivmezoOwnFields()
// repeat their sizes here by hand, so a size changed there must be changed here as well.
// `join_mode` has no column in this layout. `rendszer` is as wide as the alk_kind values are long,
// five characters.
FieldList alkFields(const FieldList &kivmezo)
{
    return {c("rendszer", 5),
            widthFrom(kivmezo, "strunev", 8),
            widthFrom(kivmezo, "field_name", 10),
            widthFrom(kivmezo, "field_type", 1),
            c("pozjel", 1),
            widthFrom(kivmezo, "fejlec", 60, 20),
            widthFrom(kivmezo, "lekfej", 60, 20),
            widthFrom(kivmezo, "picturepar", 60),
            c("_group", 1),
            c("fontname", 25),
            n("fontsize", 2),
            n("fontbold", 1),
            n("fontitalic", 1),
            n("fontunder", 1),
            n("fontstrike", 1),
            n("width", 5),
            n("fontwidth", 1),
            n("alighment", 1),
            n("interval", 5),
            n("asc_desc", 1),
            l("noreprint"),
            n("totaltype", 1),
            n("totaltype2", 1),
            l("resetpage"),
            l("pagebreak"),
            l("generalt"),
            c("rel", 1),
            c("ertek", 50),
            l("gen_mezo"),
            c("gen_ertek", 50),
            m("sqlcode")};
}

void create(DataScope &scope, const FieldList &dictionary)
{
    // Taken before the first create, so that it spans the making of all five sets.
    CurrentAreaGuard keep(scope);
    scope.create(QStringLiteral("kivmezo"), kivmezoFields(dictionary));
    const auto lek = scope.create(QStringLiteral("_lek"), lekFields());
    // The row must exist before the replaces below can write to it. Columns not named there keep
    // their blank values.
    lek->appendBlank();
    lek->replace(QStringLiteral("fejlec"), Value::character(QStringLiteral("Névtelen")));
    lek->replace(QStringLiteral("lap_irany"), Value::number(1));
    lek->replace(QStringLiteral("datum"), Value::number(1));
    scope.create(QStringLiteral("_lek1"), lek1Fields());
    scope.create(QStringLiteral("filek"), filekFields());
    scope.create(QStringLiteral("_sel"), selFields())->appendBlank();
}

}  // namespace tav::work_tables
