#pragma once
// A data-entry form test: the demo schema (no rows) in a database of the
// test's own through the real SQLite ODBC driver as the current connection,
// a working folder of its own, the public variables of a logged-in user
// (put back afterwards), a scripted UI host, and the dictionary rows a test
// describes its table with.

#include "db/statement.h"
#include "db/test_database.h"
#include "demo/demo_folder.h"
#include "entry/a_forms.h"
#include "foundation/a_form.h"
#include "foundation/sql_connection.h"
#include "platform/qt_app.h"
#include "platform/rows/result_set.h"
#include "platform/state/public_variables.h"
#include "platform/table/table_lock.h"
#include "platform/ui/scripted_ui_host.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tav::test {

// One dictionary row: the field, its type and width, its flags and its link.
struct DictField {
    const char *name;
    const char *type;
    int len;
    int dec = 0;
    const char *flags = "";
    const char *master = "";       // torzskapcs
    const char *masterId = "";     // torzsid
    const char *masterName = "";   // torzsnev
    const char *masterCode = "";   // torzskod
    const char *masterOther = "";  // torzsother
};

class EntryFormTest : public ::testing::Test {
public:
    void sql(const QString &statement) const { database_.sqlite(statement); }
    // The rows `statement` reads on the form's connection, each value as displayed and trimmed.
    static QList<QStringList> rows(const QString &statement)
    {
        db::StatementResults read;
        const db::Status status = db::execute(*currentConnection(), statement, db::NoParameters(), read);
        EXPECT_TRUE(status.ok()) << status.error().text().toStdString();
        QList<QStringList> result;
        if (read.sets.isEmpty())
            return result;
        const ResultSet &set = *read.sets.first();
        for (int r = 0; r < set.recCount(); ++r) {
            QStringList row;
            for (int c = 0; c < set.fieldCount(); ++c)
                row << RowView(set.store().get(), r).value(c).toDisplayString().trimmed();
            result << row;
        }
        return result;
    }
    // The tlt row and the mlt rows of `table`, in the given order.
    void describe(const QString &table, std::initializer_list<DictField> fields, bool perYear = false) const;

protected:
    void SetUp() override
    {
        qtApp();
        ASSERT_TRUE(work_.isValid());
        database_.sqlite(demo::demoSchemaSql());
        previousFolder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
        saved_ = publicVariables();
        const db::Status opened = openServerConnection(database_.dataSource());
        ASSERT_TRUE(opened.ok()) << opened.error().text().toStdString();
        publicVariables().useridm = 1;
        publicVariables().prgid = 7;
        publicVariables().cegevmc = QStringLiteral("2026");
        savedRetry_ = lockRetry();
        setLockRetry({1, 1});
    }
    void TearDown() override
    {
        for (a_form *form : a_form::openForms())
            delete form;
        sql_disconnect();
        setLockRetry(savedRetry_);
        publicVariables() = saved_;
        QDir::setCurrent(previousFolder_);
    }
    QString workPath(const QString &name) const { return QDir(work_.path()).filePath(name); }

    db::test::TestDatabase database_;
    QTemporaryDir work_;
    QString previousFolder_;
    PublicVariables saved_;
    LockRetry savedRetry_;
    ScriptedUiHost ui_;
    ScopedUiHost scopedUi_{ui_};
};

inline void EntryFormTest::describe(const QString &table, std::initializer_list<DictField> fields, bool perYear) const
    {
        sql(QStringLiteral("insert into tlt (strunev, fejlec, evfuggo) values ('%1', '%1', %2)").arg(table).arg(perYear ? 1 : 0));
        for (const DictField &f : fields)
            sql(QStringLiteral("insert into mlt (strunev, field_name, field_type, field_len, field_dec, kezelfunk, "
                               "torzskapcs, torzsid, torzsnev, torzskod, torzsother) values "
                               "('%1', '%2', '%3', %4, %5, '%6', '%7', '%8', '%9', '%10', '%11')")
                    .arg(table, QString::fromUtf8(f.name), QString::fromUtf8(f.type))
                    .arg(f.len)
                    .arg(f.dec)
                    .arg(QString::fromUtf8(f.flags), QString::fromUtf8(f.master), QString::fromUtf8(f.masterId),
                         QString::fromUtf8(f.masterName), QString::fromUtf8(f.masterCode),
                         QString::fromUtf8(f.masterOther)));
    }

// An entry test whose forms are of class `DefaultForm` unless a test names another.
template <class DefaultForm>
class FormClassTest : public EntryFormTest {
protected:
    // The form created on `arguments`; null when its creation was refused.
    template <class Form = DefaultForm>
    std::unique_ptr<Form> open(const FormArguments &arguments = {})
    {
        return std::unique_ptr<Form>(a_form::create(new Form(arguments, nullptr)));
    }
    static Value buffer(const a_forms &form, const char *field) { return *form.t()->value(QString::fromLatin1(field)); }
};

}  // namespace tav::test
