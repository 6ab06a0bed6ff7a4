// Local table files as row stores: what is written reads back, here and in an
// outside reader; opening errors by number; tags from the index files; pack,
// zap and the files that travel with a table.

#include "platform/rows/key_expression.h"
#include "platform/table/local_table.h"
#include "platform/rows/result_set.h"
#include "platform/rows/row_view.h"
#include "platform/table/table_tags.h"

#include "cdx_builder.h"
#include "table_fixture.h"
#include "qt_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tav;

namespace {

using tav::testing::field;

// Dereferences the parse result without a check, so it is meant for literals known to be valid
// numbers.
Decimal dec(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// The signature is followed by 300 bytes in steps of 7, which pass through all 256 byte values,
// zero included. A store that treated the content as text or stopped at a zero byte would change
// it.
QByteArray zipLike()
{
    QByteArray b("PK\x03\x04", 4);
    for (int i = 0; i < 300; ++i)
        b += char(i * 7);
    return b;
}

const FieldList &everyType()
{
    return tav::testing::everyTypeFields();
}

// The values stand in the order of the fields of everyType(), and the tests use the positions: 0
// is a text, 8 the memo, 9 the General field, 10 the blob and 11 the nullable text. The time of
// day is given in milliseconds, 47109000 for 13:05:09. The last text ends in a blank because it is
// compared without padding after reading.
Row fullRow()
{
    return {
        Value::character(QStringLiteral("Tűzoltó Ödön")),
        Value::number(dec("-1234.56")),
        Value::floating(2.5),
        Value::integer(123456),
        Value::currency(dec("99.1234")),
        Value::date(Date::fromYmd(2023, 7, 14)),
        Value::dateTime(DateTime::fromParts(Date::fromYmd(2023, 7, 14), (13 * 3600 + 5 * 60 + 9) * 1000)),
        Value::logical(true),
        Value::memo(QStringLiteral("Első sor\r\nőŐűŰ")),
        Value::binary(zipLike(), Type::General),
        Value::binary(QByteArray("\x00\xff\x81", 3), Type::Blob),
        Value::character(QStringLiteral("megjegy ")),
    };
}

// Sets an empty memo and an empty General value beside a real null in field 11. The two kinds of
// nothing must stay distinct in the file.
Row nullRow()
{
    Row row = fullRow();
    row[0] = Value::character(QStringLiteral("Üres"));
    row[8] = Value::memo(QString());
    row[9] = Value::binary(QByteArray(), Type::General);
    row[11] = Value::null();
    return row;
}

// Each test works in its own temporary folder, mostly on one file, tabla.dbf. The table stays open
// as long as a store pointer to it lives, so the tests end a scope or reset a pointer before they
// open the file again in a conflicting mode.
class LocalTableTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("tabla.dbf")) const { return dir_.filePath(name); }

    std::shared_ptr<RowStore> create(const FieldList &fields, TableOpenMode mode = TableOpenMode::Exclusive,
                                     const QString &name = QStringLiteral("tabla.dbf"))
    {
        TableOpenResult r = LocalTable::create(path(name), fields, mode);
        EXPECT_TRUE(r.ok()) << r.error.message.toStdString();
        // Null if the create failed; the failure is already recorded, and callers that go on to
        // use the store check it themselves where needed.
        return r.store;
    }

    TableOpenResult open(TableOpenMode mode = TableOpenMode::Shared, bool again = false,
                         const QString &name = QStringLiteral("tabla.dbf"))
    {
        return LocalTable::open(path(name), TableOpenOptions{mode, again});
    }

    // Row indexes for value() and isDeleted() start at 0, while record numbers for replace(),
    // setDeleted() and lockRecord() start at 1. Record 1 is therefore checked as index 0.
    void expectRow(const RowStore &store, int index, const Row &expected)
    {
        for (int c = 0; c < expected.size(); ++c) {
            SCOPED_TRACE(store.fields()[c].name.toStdString());
            EXPECT_TRUE(store.value(index, c) == expected[c]) << store.value(index, c).toDisplayString().toStdString();
        }
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(LocalTableTest, EveryColumnTypeIsWrittenThroughAndReadBack)
{
    {
        // The inner scope closes the store at its end. The checks after it read through a new open
        // and so see what is in the files, not rows kept in memory.
        auto store = create(everyType());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->append(fullRow()), 1);
        EXPECT_EQ(store->append(nullRow()), 2);
        EXPECT_EQ(store->appendBlank(), 3);
        // A longer memo moves to a new block, a shorter one stays in place.
        EXPECT_TRUE(store->replace(1, 8, Value::memo(QString(500, u'x'))));
        EXPECT_TRUE(store->replace(2, 8, Value::memo(QStringLiteral("rövid"))));
        // Record 1's memo was just made 500 characters long and becomes short again, so the final
        // text must come back without a rest of the long one.
        EXPECT_TRUE(store->replace(1, 8, Value::memo(QStringLiteral("vissza"))));
        EXPECT_TRUE(store->setDeleted(3, true));
    }
    TableOpenResult r = open();
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    const RowStore &store = *r.store;
    ASSERT_EQ(store.rowCount(), 3);
    Row first = fullRow();
    // A character field reads back padded to its width, so the expected name is filled to 20
    // characters before the comparison.
    first[0] = Value::character(first[0].text().leftJustified(20));
    first[8] = Value::memo(QStringLiteral("vissza"));
    expectRow(store, 0, first);
    Row second = nullRow();
    second[0] = Value::character(second[0].text().leftJustified(20));
    second[8] = Value::memo(QStringLiteral("rövid"));
    expectRow(store, 1, second);
    EXPECT_TRUE(store.value(1, 11).isNull());
    EXPECT_TRUE(store.isDeleted(2));
    EXPECT_FALSE(store.isDeleted(0));
    for (int c = 0; c < everyType().size(); ++c) {
        EXPECT_EQ(store.fields()[c].type, everyType()[c].type);
        // sameName() is used because the spelling of a name need not survive storing; type and
        // order must.
        EXPECT_TRUE(Field::sameName(store.fields()[c].name, everyType()[c].name));
    }
}

TEST_F(LocalTableTest, ATableWrittenHereReadsInAnOutsideReader)
{
    QString python;
    // Takes the first interpreter that can import dbfread, first the system's and then the one on
    // the search path. Without one the test is skipped, not failed.
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import dbfread")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with dbfread is not installed";

    RowStore rows(everyType());
    rows.append(fullRow());
    rows.append(nullRow());
    // The reader script prints the live records first and the deleted ones after them, so the
    // deleted second row arrives as the second line.
    rows.setDeleted(2, true);
    const TableError written = LocalTable::writeTable(path(), everyType(), &rows);
    ASSERT_EQ(written.number, 0) << written.message.toStdString();

    // Prints one JSON object per row. Bytes become hex and dates ISO text, because JSON has
    // neither. Type W, the blob, is read like a General field, and strict decoding makes a byte
    // that is invalid in code page 1250 an error instead of a replaced character.
    const QString script = QStringLiteral(R"(
import sys, json, datetime, decimal
from dbfread import DBF, FieldParser
class Parser(FieldParser):
    def parseW(self, field, data):
        return self.parseG(field, data)
def plain(v):
    if isinstance(v, bytes): return 'hex:' + v.hex()
    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()
    if isinstance(v, decimal.Decimal): return str(v)
    return v
table = DBF(sys.argv[1], encoding='cp1250', parserclass=Parser, char_decode_errors='strict', load=True)
for row in table.records + table.deleted:
    print(json.dumps({k: plain(v) for k, v in row.items()}, ensure_ascii=False))
)");
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), script, path()});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
    // Both rows must arrive, the deleted one too; the checks below index the lines without looking
    // again.
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject a = QJsonDocument::fromJson(lines[0]).object();
    const QJsonObject b = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(a["NEV"].toString(), QStringLiteral("Tűzoltó Ödön"));
    EXPECT_DOUBLE_EQ(a["OSSZEG"].toDouble(), -1234.56);
    EXPECT_DOUBLE_EQ(a["ARANY"].toDouble(), 2.5);
    EXPECT_EQ(a["DARAB"].toInt(), 123456);
    EXPECT_EQ(a["AR"].toString(), QStringLiteral("99.1234"));
    EXPECT_EQ(a["NAP"].toString(), QStringLiteral("2023-07-14"));
    EXPECT_EQ(a["MIKOR"].toString(), QStringLiteral("2023-07-14T13:05:09"));
    EXPECT_EQ(a["KESZ"].toBool(), true);
    EXPECT_EQ(a["LEIRAS"].toString(), QStringLiteral("Első sor\r\nőŐűŰ"));
    EXPECT_EQ(a["FRX"].toString(), QStringLiteral("hex:") + QString::fromLatin1(zipLike().toHex()));
    EXPECT_EQ(a["ADAT"].toString(), QStringLiteral("hex:00ff81"));
    // The outside reader strips trailing blanks from text, so "megjegy " comes back without its
    // last character.
    EXPECT_EQ(a["MEGJ"].toString(), QStringLiteral("megjegy"));
    EXPECT_EQ(a["_NullFlags"].toString(), QStringLiteral("hex:00"));
    // The null shows in the null flags: MEGJ is the first nullable field.
    EXPECT_EQ(b["_NullFlags"].toString(), QStringLiteral("hex:01"));
    EXPECT_EQ(b["NEV"].toString(), QStringLiteral("Üres"));
    // An empty General field may come back as null, empty text or empty bytes; all three mean that
    // no content was stored.
    EXPECT_TRUE(b["FRX"].isNull() || b["FRX"].toString().isEmpty() || b["FRX"].toString() == QStringLiteral("hex:"));
}

// The number depends on who holds the file. A conflict with another open of this program gives
// kFileInUse; a lock held by another process gives kAccessDenied, the same number as missing file
// permissions.
TEST_F(LocalTableTest, OpeningErrorsCarryTheRuntimesNumbers)
{
    EXPECT_EQ(open().error.number, table_error::kFileMissing);
    EXPECT_FALSE(open().error.message.isEmpty());

    auto exclusive = create({field("A", Type::Character, 3)}, TableOpenMode::Exclusive);
    // Another window of this program: the open-file locks conflict inside one process too.
    for (TableOpenMode mode : {TableOpenMode::Shared, TableOpenMode::Exclusive}) {
        const TableOpenResult r = open(mode);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error.number, table_error::kFileInUse);
    }
    // Dropping the last pointer closes the file and gives up its lock; only then can the shared
    // open below succeed.
    exclusive.reset();
    auto shared = open(TableOpenMode::Shared);
    ASSERT_TRUE(shared.ok());
    EXPECT_TRUE(open(TableOpenMode::Shared).ok()) << "two shared opens live side by side";
    EXPECT_EQ(open(TableOpenMode::Exclusive).error.number, table_error::kFileInUse);
    // Closed before the fork, because a child inherits open descriptors together with their locks.
    // During the next checks the only lock should be the one the child takes itself.
    shared.store.reset();

    // Another program holds it exclusively.
    int ready[2];
    // Two pipes keep the processes in step: the child reports over ready once it has the lock, and
    // keeps it until a byte arrives over release.
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // Encoded before the fork, so the child needs nothing more than system calls and the lock
    // function.
    const QByteArray file = QFile::encodeName(path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opens the file itself and locks one byte at the offset that marks a table as open. A
        // lock that fails is reported as 'n' so the parent stops at its assertion.
        const int fd = ::open(file.constData(), O_RDWR);
        const bool locked = fd >= 0 && lockRange(fd, kOpenLockOffset, 1, true) == LockOutcome::Locked;
        char c = locked ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has answered. Without this the parent could open the table before the
    // lock is in place.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    const TableOpenResult held = open(TableOpenMode::Shared);
    EXPECT_EQ(held.error.number, table_error::kAccessDenied);
    EXPECT_EQ(LocalTable::writeTable(path(), {field("A", Type::Character, 3)}).number, table_error::kAccessDenied)
        << "a table in use elsewhere is not replaced";
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    EXPECT_TRUE(open(TableOpenMode::Exclusive).ok());

    if (::geteuid() != 0) {  // permissions do not stop root
        // Owner read only: opening must fail although nobody holds a lock.
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner));
        EXPECT_EQ(open().error.number, table_error::kAccessDenied);
    }
}

// With the again flag an open returns the very store that is already open. No second lock is
// tried, so the exclusive mode of the first open does not stand in the way, and both views see
// each other's rows at once.
TEST_F(LocalTableTest, AgainSharesTheOpenStoreEvenWhenExclusive)
{
    auto store = create({field("A", Type::Character, 3)}, TableOpenMode::Exclusive);
    const TableOpenResult again = open(TableOpenMode::Shared, true);
    ASSERT_TRUE(again.ok()) << again.error.message.toStdString();
    EXPECT_EQ(again.store, store);
    ResultSet first(QStringLiteral("a"), store);
    ResultSet second(QStringLiteral("b"), again.store);
    store->append({Value::character(QStringLiteral("x"))});
    EXPECT_EQ(second.recCount(), 1);
    // The two result sets still hold the store, so releasing this pointer does not close the file.
    store.reset();
    EXPECT_EQ(open(TableOpenMode::Exclusive).error.number, table_error::kFileInUse)
        << "the file stays open while a view of it is alive";
}

// Two separate opens each keep their own rows in memory and meet in the file. A store catches up
// at two points: appending brings in new rows, and locking a record reads that record again.
TEST_F(LocalTableTest, ASecondOpenTakesTheFirstsRowsWhenItAppendsOrLocks)
{
    auto first = create({field("A", Type::Character, 3), field("M", Type::Memo)}, TableOpenMode::Shared);
    first->append({Value::character(QStringLiteral("egy")), Value::memo(QStringLiteral("m1"))});
    TableOpenResult second = open(TableOpenMode::Shared);
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(second.store->rowCount(), 1);

    first->append({Value::character(QStringLiteral("ket")), Value::memo(QStringLiteral("m2"))});
    first->replace(1, 1, Value::memo(QStringLiteral("átírva, hosszabban")));
    // The second open knows one row and the file holds two, so the blank row must become record 3.
    // Numbering it 2 would overwrite the row of the first open.
    EXPECT_EQ(second.store->appendBlank(), 3) << "the row the first open appended comes in first";
    EXPECT_EQ(second.store->value(1, 1).text(), QStringLiteral("m2"));
    EXPECT_EQ(second.store->value(0, 1).text(), QStringLiteral("m1")) << "not re-read before it is locked";
    // The lock refreshes the row, so a change made under it starts from the current content and
    // not from an old copy.
    ASSERT_TRUE(second.store->lockRecord(1));
    EXPECT_EQ(second.store->value(0, 1).text(), QStringLiteral("átírva, hosszabban"));
    EXPECT_FALSE(first->lockRecord(1)) << "the other open holds the record";
    second.store->unlockRecord(1);
    // The lock succeeds once the other open has let go. It also brings in the blank row the second
    // open appended, hence three rows below.
    EXPECT_TRUE(first->lockRecord(1));
    EXPECT_EQ(first->rowCount(), 3);
    ASSERT_TRUE(first->setDeleted(2, true));
    ASSERT_TRUE(second.store->lockRecord(2));
    EXPECT_TRUE(second.store->isDeleted(1)) << "the deleted mark comes with the lock";
}

TEST_F(LocalTableTest, PackAndZapNeedAnExclusiveOpen)
{
    {
        auto store = create({field("A", Type::Character, 3), field("M", Type::Memo)}, TableOpenMode::Shared);
        for (const char *text : {"egy", "ket", "har"})
            store->append({Value::character(QString::fromLatin1(text)), Value::memo(QString::fromLatin1(text) + "!")});
        // Marks the middle row, so that packing has to move the last one up and keep its memo with
        // it.
        store->setDeleted(2, true);
        // Both would rewrite the file under other users of it, so a shared open refuses them and
        // leaves the three rows as they are.
        EXPECT_FALSE(store->pack());
        EXPECT_FALSE(store->zap());
        EXPECT_EQ(store->rowCount(), 3);
    }
    {
        TableOpenResult r = open(TableOpenMode::Exclusive);
        ASSERT_TRUE(r.ok());
        ASSERT_TRUE(r.store->pack()) << r.store->lastError().toStdString();
        EXPECT_EQ(r.store->rowCount(), 2);
        EXPECT_EQ(open(TableOpenMode::Shared).error.number, table_error::kFileInUse) << "still exclusive after the rewrite";
        // The text is longer than the field and is cut to "neg", as the next open shows. The memo
        // is not given at all; a row may be shorter than the field list.
        EXPECT_EQ(r.store->append({Value::character(QStringLiteral("negy"))}), 3);
    }
    {
        TableOpenResult r = open(TableOpenMode::Exclusive);
        ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
        ASSERT_EQ(r.store->rowCount(), 3);
        // The memo is checked as well as the text: after packing, row index 1 is the former third
        // row and must point to "har!".
        EXPECT_EQ(r.store->value(0, 1).text(), QStringLiteral("egy!"));
        EXPECT_EQ(r.store->value(1, 1).text(), QStringLiteral("har!"));
        EXPECT_EQ(r.store->value(2, 0).text(), QStringLiteral("neg"));
        // Zapping empties the table, so numbering starts again at 1.
        ASSERT_TRUE(r.store->zap());
        EXPECT_EQ(r.store->append({Value::character(QStringLiteral("új")), Value::memo(QStringLiteral("új memó"))}), 1);
    }
    TableOpenResult r = open();
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    ASSERT_EQ(r.store->rowCount(), 1);
    EXPECT_EQ(r.store->value(0, 1).text(), QStringLiteral("új memó"));
    // A header of 512 bytes and one block of 64 bytes. The old memos are gone, as a file that
    // still held them would be longer.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("tabla.fpt"))).size(), 512 + 64);
}

// The row order is not compared with the file but with what each tag should give after reopening,
// so the key text, the direction and the sequence of the tags must all have been stored.
TEST_F(LocalTableTest, TagsComeBackFromTheSideFileInTheirOrder)
{
    {
        auto store = create({field("KOD", Type::Character, 4), field("NEV", Type::Character, 10)});
        store->append({Value::character(QStringLiteral("0002")), Value::character(QStringLiteral("béla"))});
        store->append({Value::character(QStringLiteral("0001")), Value::character(QStringLiteral("Anna"))});
        // The order in this list fixes the tag numbers: NEV is 1 and KODNEV is 2, both here and
        // after reopening.
        for (const StoredTag &t : {StoredTag{"NEV", "UPPER(nev)", "", false, false, false},
                                   StoredTag{"KODNEV", "kod+nev", "", true, false, false}}) {
            IndexTagDefinition d;
            d.name = t.name;
            // The key text is compiled against the fields of the store; value() expects that this
            // worked.
            d.key = makeKeyFunction(t.key, store->fields()).value();
            d.descending = t.descending;
            ASSERT_TRUE(store->addTag(d));
        }
        ASSERT_TRUE(LocalTable::of(*store)->saveTags(*store).ok());
    }
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tabla.tavidx"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tabla.cdx"))));
    TableOpenResult r = open();
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(LocalTable::of(*r.store)->tagProblems().isEmpty());
    ASSERT_EQ(r.store->tagCount(), 2);
    EXPECT_EQ(r.store->tag(1)->name(), QStringLiteral("NEV"));
    // order() holds row indexes from 0. In upper case ANNA, row 1, comes before BÉLA, row 0.
    EXPECT_EQ(r.store->tag(1)->order(), (std::vector<int>{1, 0}));
    // The code leads this key and the tag is descending, so 0002, row 0, comes first.
    EXPECT_EQ(r.store->tag(2)->order(), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.store->tag(2)->expression(), QStringLiteral("kod+nev"));
}

TEST_F(LocalTableTest, TagsOfACompoundIndexAreBuiltWhenTheHeaderNamesIt)
{
    RowStore rows({field("TABLA_ID", Type::Integer), field("STRUNEV", Type::Character, 8)});
    rows.append({Value::integer(2), Value::character(QStringLiteral("b"))});
    rows.append({Value::integer(1), Value::character(QStringLiteral("A"))});
    ASSERT_EQ(LocalTable::writeTable(path(), rows.fields(), &rows).number, 0);
    // The name is in upper case while the table is tabla.dbf. The index must be found although the
    // case of the two names differs.
    QFile cdx(path(QStringLiteral("TABLA.CDX")));
    // Written by hand with three tags, of which the third has a condition. The table's header is
    // left unchanged at first.
    ASSERT_TRUE(cdx.open(QIODevice::WriteOnly));
    cdx.write(test::buildCdx({{"STRUNEV", "UPPER(strunev)", "", false, 0},
                              {"TABLA_ID", "tabla_id", "", true, 0},
                              {"SZURT", "strunev", "tabla_id > 1", false, 0}}));
    cdx.close();

    TableOpenResult before = open();
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before.store->tagCount(), 0) << "the header does not name a compound index yet";
    // Closed before the header is changed from outside, so the next open reads the file anew.
    before.store.reset();

    QFile table(path());
    ASSERT_TRUE(table.open(QIODevice::ReadWrite));
    table.seek(28);
    table.write("\x01", 1);  // has a compound index
    table.close();
    TableOpenResult r = open();
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    // Two of the three tags are built. SZURT has a FOR condition that cannot be evaluated here, so
    // it is reported as a problem, and the open succeeds all the same.
    ASSERT_EQ(r.store->tagCount(), 2);
    EXPECT_EQ(r.store->tag(1)->name(), QStringLiteral("STRUNEV"));
    // By UPPER(strunev) the keys are "A" in row 1 and "B" in row 0.
    EXPECT_EQ(r.store->tag(1)->order(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(r.store->tag(2)->descending());
    ASSERT_EQ(LocalTable::of(*r.store)->tagProblems().size(), 1) << "FOR needs the evaluator";
    EXPECT_TRUE(LocalTable::of(*r.store)->tagProblems()[0].startsWith(QStringLiteral("SZURT")));
}

TEST_F(LocalTableTest, RemovingATableTakesItsCompanionFiles)
{
    auto store = create({field("M", Type::Memo)}, TableOpenMode::Shared);
    ASSERT_TRUE(writeTagFile(path(), {StoredTag{"M", "m", "", false, false, false}}).ok());
    // An empty file is enough, since the removal goes by name and does not read it.
    QFile(path(QStringLiteral("tabla.cdx"))).open(QIODevice::WriteOnly);
    // An open table is refused as a whole; its companions must not be deleted while the table
    // itself stays.
    EXPECT_EQ(LocalTable::removeTable(path()).number, table_error::kFileInUse);
    store.reset();
    ASSERT_EQ(LocalTable::removeTable(path()).number, 0);
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty()) << QDir(dir_.path()).entryList().join(u',').toStdString();

    create({field("M", Type::Memo)}, TableOpenMode::Shared).reset();
    ASSERT_TRUE(writeTagFile(path(), {StoredTag{"M", "m", "", false, false, false}}).ok());
    // Creating over the existing table must drop the tag file written one line earlier, whose tags
    // would otherwise be applied to the new table.
    create({field("M", Type::Memo)}, TableOpenMode::Shared).reset();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tabla.tavidx")))) << "a new table has no tags of the old one";
    ASSERT_TRUE(writeTagFile(path(), {StoredTag{"M", "m", "", false, false, false}}).ok());
    // Takes only the index files. The memo file belongs to the data and has to stay.
    ASSERT_TRUE(removeIndexFiles(path()).ok());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tabla.tavidx"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tabla.fpt"))));
}

TEST_F(LocalTableTest, DamagedFilesFailToOpenWithAReason)
{
    {
        auto store = create({field("A", Type::Character, 3), field("M", Type::Memo)}, TableOpenMode::Shared);
        store->append({Value::character(QStringLiteral("a")), Value::memo(QStringLiteral("memó"))});
    }
    const QString table = path();
    const QString memo = path(QStringLiteral("tabla.fpt"));
    // Good copies under another name, from which the loop restores both files after each case.
    QFile::copy(table, path(QStringLiteral("jo.dbf")));
    QFile::copy(memo, path(QStringLiteral("jo.fpt")));
    // Each case damages the files through a function and names the error number expected. Damage
    // to the table or something else in its place gives kNotATable, and a memo file that is
    // missing or too short gives kMemoFileInvalid.
    struct Case {
        const char *what;
        std::function<void()> damage;
        int number;
    } cases[] = {
        {"table cut", [&] { QFile::resize(table, 364); }, table_error::kNotATable},
        {"not a table", [&] { QFile f(table); f.open(QIODevice::WriteOnly); f.write("hello world"); }, table_error::kNotATable},
        {"memo file missing", [&] { QFile::remove(memo); }, table_error::kMemoFileInvalid},
        {"memo file cut", [&] { QFile::resize(memo, 520); }, table_error::kMemoFileInvalid},
        {"a folder in its place", [&] { QFile::remove(table); QDir(dir_.path()).mkdir(QStringLiteral("tabla.dbf")); }, table_error::kNotATable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        const TableOpenResult r = open();
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error.number, c.number);
        // The message must name the table, so that a user with many files knows which one is
        // meant.
        EXPECT_TRUE(r.error.message.contains(QStringLiteral("tabla"))) << r.error.message.toStdString();
        // Clears the way for the copies. rmdir() acts only if the case left a folder under the
        // table's name, and both files are removed first because QFile::copy() does not overwrite.
        QDir(dir_.path()).rmdir(QStringLiteral("tabla.dbf"));
        QFile::remove(table);
        QFile::remove(memo);
        QFile::copy(path(QStringLiteral("jo.dbf")), table);
        QFile::copy(path(QStringLiteral("jo.fpt")), memo);
    }
}

TEST_F(LocalTableTest, BadStructuresAndValuesAreRefusedBeforeTheFileChanges)
{
    // The blank in the field name makes the structure invalid. The check comes before the file is
    // created, so nothing is left on disk.
    const TableOpenResult bad = LocalTable::create(path(), {field("ROSSZ NEV", Type::Character, 3)});
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(QFile::exists(path()));

    auto store = create({field("N", Type::Numeric, 4, 1)}, TableOpenMode::Shared);
    ASSERT_EQ(store->append({Value::number(dec("12.3"))}), 1);
    // The point takes a place too: "12.3" fills the four places and "123.4" needs five. A number
    // that does not fit is refused with record number 0, whereas a text that is too long is cut.
    EXPECT_EQ(store->append({Value::number(dec("123.4"))}), 0) << "five characters in a four-wide field";
    EXPECT_EQ(store->rowCount(), 1);
    store.reset();
    // Opens the file again to show that the refused row did not reach the disk either.
    TableOpenResult r = open();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.store->rowCount(), 1);
}

// The counter lives in the table file, not in a store, so two opens that append in turn share one
// sequence: 1, 2, 3.
TEST_F(LocalTableTest, AutoIncrementFieldsNumberNewRecordsAcrossOpens)
{
    const FieldList fields = {field("UGRIDFID", Type::Integer), field("NEV", Type::Character, 5)};
    EXPECT_FALSE(LocalTable::create(path(), fields, TableOpenMode::Shared, {QStringLiteral("nev")}).ok())
        << "only integers count";
    // The field is named in lower case here and still matches UGRIDFID.
    auto first = LocalTable::create(path(), fields, TableOpenMode::Shared, {QStringLiteral("ugridfid")}).store;
    ASSERT_TRUE(first);
    TableOpenResult second = open();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first->appendBlank(), 1);
    // The 99 given for the counted field is ignored, and the row gets the next number, 2.
    EXPECT_EQ(second.store->append({Value::integer(99), Value::character(QStringLiteral("b"))}), 2);
    EXPECT_EQ(first->appendBlank(), 3);
    EXPECT_EQ(first->value(0, 0).toInt(), 1);
    EXPECT_EQ(second.store->value(1, 0).toInt(), 2) << "the counter, not the value given";
    EXPECT_EQ(first->value(2, 0).toInt(), 3);
    first.reset();
    second.store.reset();

    TableOpenResult again = open();
    ASSERT_TRUE(again.ok());
    // Three numbers were given out, so the stored next number is 4, even though both opens that
    // used the counter are closed.
    EXPECT_EQ(LocalTable::of(*again.store)->layout().places[0].autoIncrementNext, 4u);
    EXPECT_EQ(again.store->appendBlank(), 4);
    EXPECT_EQ(again.store->value(3, 0).toInt(), 4);

    // A copy continues after the highest number it holds.
    ASSERT_EQ(LocalTable::writeTable(path(QStringLiteral("masolat.dbf")), again.store->fields(), again.store.get(),
                                     {QStringLiteral("UGRIDFID")})
                  .number,
              0);
    // The highest number in the copied rows is 4, so the copy goes on with 5.
    TableOpenResult copy = open(TableOpenMode::Shared, false, QStringLiteral("masolat.dbf"));
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy.store->appendBlank(), 5);
    EXPECT_EQ(copy.store->value(4, 0).toInt(), 5);
}

// writeTable() adapts a cursor's structure to what a table can hold, while create() refuses the
// same structure. The 300-character text becomes a memo, and the 17-letter name is cut to its
// first ten letters in upper case.
TEST_F(LocalTableTest, ACursorIsCopiedWithFieldsMadeStorable)
{
    RowStore cursor({field("megjegyzes_hosszu", Type::Character, 300), field("osszeg", Type::Numeric, 28, 2)});
    // 280 characters in a field of 300. As a memo the text comes back without padding.
    cursor.append({Value::character(QString(280, u'é')), Value::number(dec("-123456789012345.25"))});
    ASSERT_EQ(LocalTable::writeTable(path(), cursor.fields(), &cursor).number, 0);
    TableOpenResult r = open();
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    EXPECT_EQ(r.store->fields()[0].name, QStringLiteral("MEGJEGYZES"));
    EXPECT_EQ(r.store->fields()[0].type, Type::Memo);
    EXPECT_EQ(r.store->value(0, 0).text(), cursor.value(0, 0).text()) << "the text as the cursor held it";
    // The amount has 17 digits and must return exactly, which a detour through a floating-point
    // number could not promise.
    EXPECT_EQ(r.store->value(0, 1).toDecimal(), dec("-123456789012345.25"));
    EXPECT_FALSE(LocalTable::create(path(QStringLiteral("b.dbf")), cursor.fields()).ok())
        << "CREATE TABLE takes the structure as it is given";
}

// Texts the rows keep in the table's code page are copied into the file as
// bytes; the others are encoded from their values. Both must read back as
// the field holds them: padded, cut to the width, '?' for a character the page
// lacks, null where the field takes it. A memo beside them is never cut.
TEST_F(LocalTableTest, TextsReadBackAsTheFieldHoldsThemHoweverTheRowsKeptThem)
{
    struct Case {
        const char *name;
        // Given to the row store as it is; the expected value beside it is what the ten-character
        // field returns after reopening.
        Value written;
        Value read;
        QString memo;  // the same text written to the memo field, read back
    };
    const Case cases[] = {
        {"empty", Value::character(QStringLiteral("")), Value::character(QStringLiteral("          ")), QString()},
        {"short, kept in the row", Value::character(QStringLiteral("rövid")), Value::character(QStringLiteral("rövid     ")),
         QStringLiteral("rövid")},
        {"exactly the width", Value::character(QStringLiteral("Árvíztűrőt")), Value::character(QStringLiteral("Árvíztűrőt")),
         QStringLiteral("Árvíztűrőt")},
        {"longer than the width", Value::character(QStringLiteral("Tűzoltó Ödön utca 12.")),
         Value::character(QStringLiteral("Tűzoltó Öd")), QStringLiteral("Tűzoltó Ödön utca 12.")},
        {"a character the page lacks", Value::character(QStringLiteral("ab\u4E00")), Value::character(QStringLiteral("ab?       ")),
         QStringLiteral("ab?")},
        {"null", Value::null(), Value::null(), QString()},
    };
    // The text field accepts null and is 10 characters wide, so "rövid" comes back with five
    // blanks and "Tűzoltó Ödön utca 12." is cut to "Tűzoltó Öd".
    const FieldList fields{field("SZOVEG", Type::Character, 10, 0, true), field("MEGJ", Type::Memo)};
    RowStore rows(fields);
    // A null text is written to the memo as empty, because that field is not nullable.
    for (const Case &c : cases)
        rows.appendLoaded(Row{c.written, Value::memo(c.written.isNull() ? QString() : c.written.text())});
    const TableError written = LocalTable::writeTable(path(), fields, &rows);
    ASSERT_EQ(written.number, 0) << written.message.toStdString();

    TableOpenResult r = open();
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    ASSERT_EQ(r.store->rowCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Compared as values, so a null must come back as null and not as ten blanks.
        EXPECT_TRUE(r.store->value(i, 0) == cases[i].read) << r.store->value(i, 0).toDisplayString().toStdString();
        EXPECT_EQ(r.store->value(i, 1).text(), cases[i].memo);
    }
}
