#pragma once
// Local table files for the tests of the procedure library: a working folder
// of its own as the current folder, tables written there, and a second
// process that holds a lock on one of them.

#include "platform/rows/data_scope.h"
#include "platform/rows/key_expression.h"
#include "platform/table/local_table.h"
#include "platform/ui/scripted_ui_host.h"
#include "../platform/locking_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace tav::test {

inline Field textField(const char *name, int width)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = Type::Character;
    f.width = width;
    return f;
}

// Writes the table `path` with one character column per field and `rows` of
// texts; with `tagField` the table gets an index tag on that field.
inline void writeTextTable(const QString &path, const FieldList &fields, const QList<QStringList> &rows,
                           const char *tagField = nullptr)
{
    TableOpenResult made = LocalTable::create(path, fields);
    ASSERT_TRUE(made.ok()) << made.error.message.toStdString();
    for (const QStringList &texts : rows) {
        Row row;
        for (const QString &t : texts)
            row << Value::character(t);
        ASSERT_GT(made.store->append(row), 0) << made.store->lastError().toStdString();
    }
    if (tagField) {
        const QString field = QString::fromLatin1(tagField);
        ASSERT_TRUE(made.store->addTag(IndexTagDefinition::on(field, makeKeyFunction(field, fields).value())));
        ASSERT_TRUE(LocalTable::of(*made.store)->saveTags(*made.store).ok());
    }
}

// A working folder of its own as the current folder, a scripted UI host and
// a data scope.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString path(const QString &name) const { return work_.filePath(name); }

    QTemporaryDir work_;
    QString previous_;
    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
    DataScope scope_;
};

}  // namespace tav::test
