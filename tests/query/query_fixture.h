#pragma once
// A query builder in a working folder of its own: the dictionary cache files
// of three linked tables (invoice heads SZAMLA, partners PARTNER, invoice
// lines SZAMLAT), `def_rep.dbf` with its four rows, a database of its own on
// the real SQLite ODBC driver, a scripted UI host and the builder's scope.

#include "foundation/routine_registry.h"
#include "foundation/sql_fixture.h"
#include "platform/qt_app.h"
#include "platform/table/local_table.h"
#include "query/query_builder.h"
#include "query/query_forms.h"
#include "query/row_access.h"
#include "query/special_programs.h"

#include <QDir>
#include <memory>
#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << "[\n  " << texts.join(QStringLiteral("\n  ")).toStdString() << "\n]";
}

namespace tav::test {

// The query side's forms registered by name as the launcher registers them;
// the report generator it adds to the named programs goes again unless it
// was there (the state guard restores the classes, not the programs).
inline void registerQueryFormsHere()
{
    const bool had = SpecialPrograms::instance().contains(QStringLiteral("riport_gen"));
    registerQueryForms();
    if (!had)
        SpecialPrograms::instance().remove(QStringLiteral("riport_gen"));
}

// A row of the test dictionary: table, field, type, length, decimals, caption, flags, master, key, mask.
struct DictionaryField {
    const char *table, *field, *type;
    int length, decimals;
    const char *caption, *flags, *master, *key, *mask;
};

// The library's routines registered as the program registers them at start;
// the registry as it was after.
class LibraryRoutinesRegistered {
public:
    LibraryRoutinesRegistered() : saved_(FunctionRegistry::global()) { registerCommonRoutines(); }
    ~LibraryRoutinesRegistered() { FunctionRegistry::global() = saved_; }
    LibraryRoutinesRegistered(const LibraryRoutinesRegistered &) = delete;
    LibraryRoutinesRegistered &operator=(const LibraryRoutinesRegistered &) = delete;

private:
    const FunctionRegistry saved_;
};

class QueryFixture : public SqlFixture {
protected:
    void SetUp() override
    {
        qtApp();
        saved_ = publicVariables();
        SqlFixture::SetUp();
        QDir(work_.path()).mkdir(QStringLiteral("Common"));
        writeDictionary();
    }
    void TearDown() override
    {
        builder_.reset();
        SqlFixture::TearDown();
        publicVariables() = saved_;
    }

    static Field c(const char *name, int width) { return Field{QString::fromLatin1(name), Type::Character, width}; }
    static Field n(const char *name, int width, int decimals = 0)
    {
        return Field{QString::fromLatin1(name), Type::Numeric, width, decimals};
    }
    static Field l(const char *name) { return Field{QString::fromLatin1(name), Type::Logical, 1}; }

    // Writes the table file `name` of the working folder.
    void writeTable(const QString &name, const FieldList &fields, const QList<Row> &rows) const
    {
        RowStore store(fields);
        for (const Row &row : rows)
            ASSERT_GT(store.append(row), 0) << store.lastError().toStdString();
        const TableError e = LocalTable::writeTable(work_.filePath(name), fields, &store);
        ASSERT_EQ(e.number, 0) << e.message.toStdString();
    }
    static Value t(const char *s) { return Value::character(QString::fromUtf8(s)); }
    static Value v(int i) { return Value::number(i); }

    static const QList<DictionaryField> &dictionary()
    {
        static const QList<DictionaryField> fields{
            {"SZAMLA", "szamlaid", "N", 10, 0, "Számla azonosító", "I", "", "", ""},
            {"SZAMLA", "partnerid", "N", 10, 0, "Partner", "", "PARTNER", "partnerid", ""},
            {"SZAMLA", "datum", "D", 8, 0, "Kelte", "", "", "", ""},
            {"SZAMLA", "osszeg", "Y", 12, 2, "Összeg", "", "", "", "9999999.99"},
            {"SZAMLA", "megjegyz", "M", 10, 0, "Megjegyzés", "", "", "", ""},
            {"PARTNER", "partnerid", "N", 10, 0, "Partner azonosító", "I", "", "", ""},
            {"PARTNER", "nev", "C", 40, 0, "Név", "", "", "", ""},
            {"PARTNER", "varos", "C", 30, 0, "Város", "", "", "", ""},
            {"SZAMLAT", "tetelid", "N", 10, 0, "Tétel", "I", "", "", ""},
            {"SZAMLAT", "szamlaid", "N", 10, 0, "Számla", "", "SZAMLA", "szamlaid", ""},
            {"SZAMLAT", "vevoid", "N", 10, 0, "Vevő", "", "PARTNER", "partnerid", ""},
            {"SZAMLAT", "menny", "N", 10, 2, "Mennyiség", "", "", "", ""},
        };
        return fields;
    }

    void writeDictionary()
    {
        writeTable(QStringLiteral("Common/tlt_.dbf"), {c("strunev", 8), c("fejlec", 60)},
                   {{t("SZAMLA"), t("Számlák")}, {t("PARTNER"), t("Partnerek")}, {t("SZAMLAT"), t("Számlatételek")}});
        const FieldList mlt{n("sltid", 6),       c("strunev", 8),     c("field_name", 10), c("field_type", 1),
                            n("field_len", 4),   n("field_dec", 2),   c("fejlec", 60),     c("lekfej", 60),
                            c("kezelfunk", 20),  c("torzskapcs", 30), c("torzsid", 30),    c("picturepar", 60),
                            c("ertekmezo", 60),  n("sorrend", 4),     c("comment", 60)};
        QList<Row> rows;
        int id = 0;
        // Stored out of dictionary order: the chooser orders by `sorrend`.
        for (const DictionaryField &f : dictionary()) {
            ++id;
            rows.prepend({v(id), t(f.table), t(f.field), t(f.type), v(f.length), v(f.decimals), t(f.caption),
                          t(f.caption), t(f.flags), t(f.master), t(f.key), t(f.mask), t(""), v(id), t("")});
        }
        writeTable(QStringLiteral("Common/mlt_.dbf"), mlt, rows);
        writeTable(QStringLiteral("Common/ceg_.dbf"), {c("cegnev", 60)}, {{t("Próba Kft.")}});
        const FieldList defRep{c("field_name", 10), c("fontname", 25), n("fontsize", 2),  n("fontbold", 1),
                               n("fontitalic", 1),  n("fontunder", 1), n("fontstrike", 1), n("fontwidth", 1),
                               n("width", 5),       n("alighment", 1), n("interval", 4),  c("szin", 10)};
        writeTable(QStringLiteral("def_rep.dbf"), defRep,
                   {{t("TITLE"), t("Arial"), v(14), v(1), v(0), v(0), v(0), v(3), v(0), v(3), v(0), t("fekete")},
                    {t("DATE"), t("Arial"), v(8), v(0), v(0), v(0), v(0), v(3), v(0), v(1), v(0), t("")},
                    {t("HEADER"), t("Arial"), v(10), v(1), v(0), v(0), v(0), v(3), v(0), v(0), v(0), t("")},
                    {t("FIELD"), t("Courier New"), v(10), v(0), v(0), v(0), v(0), v(3), v(0), v(0), v(0), t("")}});
    }

    // A loaded builder on `table` (its main level loaded as the form does at start).
    QueryBuilder &startBuilder(const QString &table = QStringLiteral("SZAMLA"))
    {
        builder_.reset();
        builderScope_ = std::make_shared<DataScope>();
        builder_ = std::make_unique<QueryBuilder>(builderScope_);
        builder_->sfile = table;
        builder_->tfile = table;
        EXPECT_TRUE(builder_->load()) << host_.messages().join(QLatin1Char('|')).toStdString();
        builder_->stru_le(table, true);
        return *builder_;
    }
    ResultSet &kivmezo() const { return *builder_->set(QStringLiteral("kivmezo")); }
    // Puts `kivmezo` on the row of `table`.`field`; its record number.
    int goField(const char *table, const char *field) const
    {
        ResultSet &k = kivmezo();
        for (int recno = 1; recno <= k.recCount(); ++recno) {
            k.go(recno);
            if (!k.isDeleted() && rows::same(rows::text(k, "strunev"), QString::fromLatin1(table))
                && rows::same(rows::text(k, "field_name"), QString::fromLatin1(field)))
                return recno;
        }
        ADD_FAILURE() << "no field " << table << "." << field;
        return 0;
    }
    // The names of the visible `kivmezo` rows, "TABLE.field".
    QStringList visibleFields() const
    {
        QStringList names;
        ResultSet &k = kivmezo();
        for (int recno : k.visibleRecnos()) {
            k.go(recno);
            names << rows::text(k, "strunev") + QLatin1Char('.') + rows::text(k, "field_name");
        }
        return names;
    }
    QStringList namesOf(const QList<int> &recnos) const
    {
        QStringList names;
        for (int recno : recnos) {
            kivmezo().go(recno);
            names << rows::text(kivmezo(), "strunev") + QLatin1Char('.') + rows::text(kivmezo(), "field_name");
        }
        return names;
    }
    // The rows of a work table as "col=value" joined, one text per row.
    QStringList rowsOf(const QString &alias, const QStringList &columns) const
    {
        QStringList out;
        ResultSet &s = *builder_->set(alias);
        for (int recno = 1; recno <= s.recCount(); ++recno) {
            s.go(recno);
            if (s.isDeleted())
                continue;
            QStringList cells;
            for (const QString &column : columns)
                cells << rows::text(s, column);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    std::shared_ptr<DataScope> builderScope_;
    std::unique_ptr<QueryBuilder> builder_;
    PublicVariables saved_;
};

}  // namespace tav::test
