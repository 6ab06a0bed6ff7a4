/*
 * Runs call_sql against a SQLite file and a scripted user interface, and checks what it returns,
 * how often it tries, what it shows and which work files it leaves. The retry tests steer each
 * attempt from inside: a WriteLock makes the write fail, and the variables object that is asked
 * for ?a counts the attempts and drops the lock once its quota of failures is used up. The other
 * tests work with the fixture's scope_ and host_ to check result sets, debug output and where
 * marker values come from.
 */
#include "foundation/call_sql.h"

#include "sql_fixture.h"

#include <sqlite3.h>

using namespace tav;
using tav::test::SqlFixture;
using Kind = ScriptedUiHost::Kind;

namespace {

const QString kRetryNotice = QStringLiteral("Hiba történt az SQL kommunikációban! Megpróbálom újra. (2)");

// The statement is expected as the caller wrote it: a marker such as ?a stays in the text and is
// not replaced by its value.
QString finalMessage(const QString &statement)
{
    return QStringLiteral("Hiba a \n") + statement + QStringLiteral(" végrehajtásakor!");
}

// A second connection that holds the database's write lock until released:
// a statement that writes meanwhile fails with "database is locked".
class WriteLock {
public:
    explicit WriteLock(const QString &file)
    {
        sqlite3_open(file.toUtf8().constData(), &db_);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
        // leave the database free until then.
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock()
    {
        release();
        sqlite3_close(db_);
    }
    bool held() const { return held_; }
    // May be called repeatedly: held_ turns false on the first call, so the resolver, the test
    // body and the destructor can each call it while COMMIT is sent once.
    void release()
    {
        if (held_)
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3 *db_ = nullptr;
    bool held_ = false;
};

// The caller's variable `a`; each attempt of the gateway reads it once, and
// after `failures` attempts the lock goes, so the next attempt gets through.
class ReleasingVariables : public db::ParameterResolver {
public:
    ReleasingVariables(WriteLock &lock, int failures) : lock_(lock), failures_(failures) {}
    std::optional<Value> lookup(const db::MarkerRef &marker) const override
    {
        // Another name stays unresolved and is not counted as an attempt.
        if (marker.name.compare(QLatin1String("a"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        // With failures_ = 2, reads 1 and 2 leave the lock alone and read 3 frees it before the
        // value is handed over, so the third write gets through.
        if (++reads_ > failures_)
            lock_.release();
        return Value::character(QStringLiteral("új"));
    }
    int reads() const { return reads_; }

private:
    WriteLock &lock_;
    int failures_;
    // Mutable because lookup() is const but has to count its calls.
    mutable int reads_ = 0;
};

// Notes, at each message box, whether hiba.sql was already there.
class TraceWatchingHost : public ScriptedUiHost {
public:
    int messageBox(const QString &text, int style, const QString &title) override
    {
        // The check comes before the base class call, so it records the state at the moment the
        // box opens.
        traceAtBox.append(QFile::exists(QStringLiteral("hiba.sql")));
        return ScriptedUiHost::messageBox(text, style, title);
    }
    QList<bool> traceAtBox;
};

class CallSql : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        database_.sqlite(QStringLiteral("create table t (id integer primary key, a text);"
                                        "insert into t values (1, 'egy'); insert into t values (2, 'kettő');"));
    }
    // Counts through call_sql itself, so it needs a live connection and opens the set cnt in
    // scope_ each time.
    int rowCount()
    {
        SqlCaller caller{&scope_, nullptr};
        EXPECT_TRUE(call_sql(caller, QStringLiteral("select count(*) as n from t"), QStringLiteral("cnt")));
        return int(scope_.set(QStringLiteral("cnt"))->value(0).toInt());
    }
};

TEST_F(CallSql, AttemptSequenceOnFailuresThatAppliedNothing)
{
    struct Case {
        int failures;   // attempts that meet the lock
        bool result;
        int attempts;
        int notices;
        int boxes;
    };
    // There are three attempts at most. The first failure is retried silently, the second brings
    // the notice and the third brings the error box; with two failures, attempts 1 and 2 meet the
    // lock, one notice appears and attempt 3 succeeds.
    const Case cases[] = {
        {0, true, 1, 0, 0},
        {1, true, 2, 0, 0},
        {2, true, 3, 1, 0},
        {3, false, 3, 1, 1},
    };
    // Carried across the cases, starting from the two rows of SetUp: 3, 4 and 5 after the
    // successes, and still 5 after the case that gives up.
    int rows = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failures);
        // A trace left from an earlier run would falsify both traceAtBox and the check that a
        // success writes none.
        QFile::remove(QStringLiteral("hiba.sql"));
        TraceWatchingHost host;
        ScopedUiHost scoped(host);
        // Declared before the variables object, which keeps a reference to it and so must be
        // destroyed first.
        WriteLock lock(database_.file());
        ASSERT_TRUE(lock.held());
        ReleasingVariables variables(lock, c.failures);
        const QString statement = QStringLiteral("insert into t (a) values (?a)");

        EXPECT_EQ(call_sql(SqlCaller{&scope_, &variables}, statement), c.result);
        // After three failures the lock is still held here, because the third read does not exceed
        // the quota; in the other cases this call does nothing.
        lock.release();

        EXPECT_EQ(variables.reads(), c.attempts);
        const auto notices = host.calls(Kind::Notice);
        // ASSERT rather than EXPECT, since a wrong size must stop the test before element 0 is
        // read.
        ASSERT_EQ(notices.size(), c.notices);
        if (c.notices) {
            EXPECT_EQ(notices[0].text, kRetryNotice);
            EXPECT_EQ(notices[0].timeoutSeconds, 2.0);
            EXPECT_EQ(notices[0].mode, NoticeMode::Wait);
        }
        const auto boxes = host.calls(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].text, finalMessage(statement));
            EXPECT_EQ(boxes[0].style, 16);
            EXPECT_EQ(boxes[0].title, QStringLiteral("Tavirka üzenő"));
            EXPECT_EQ(host.traceAtBox, QList<bool>{false});  // written once the box is closed
            EXPECT_EQ(workFile(QStringLiteral("hiba.sql")), statement);
        } else {
            EXPECT_FALSE(workFileExists(QStringLiteral("hiba.sql")));
        }
        rows += c.result ? 1 : 0;
        EXPECT_EQ(rowCount(), rows);
    }
}

TEST_F(CallSql, PermanentFailureIsNotTriedAgain)
{
    TraceWatchingHost host;
    ScopedUiHost scoped(host);
    WriteLock lock(database_.file());  // never met: the statement fails before
    // With the lock gone, the duplicate key is the sole reason left for the statement to fail.
    lock.release();
    ReleasingVariables variables(lock, 0);
    const QString statement = QStringLiteral("insert into t (id, a) values (1, ?a)");  // the key is taken

    EXPECT_FALSE(call_sql(SqlCaller{&scope_, &variables}, statement));

    // One read means one attempt: a key clash would fail the same way again, unlike a lock that
    // may be freed.
    EXPECT_EQ(variables.reads(), 1);
    EXPECT_TRUE(host.calls(Kind::Notice).isEmpty());
    EXPECT_EQ(host.messages(), QStringList{finalMessage(statement)});
    EXPECT_EQ(host.traceAtBox, QList<bool>{false});
    EXPECT_EQ(workFile(QStringLiteral("hiba.sql")), statement);
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(CallSql, ResultNameOpensTheRowsInTheCallersScope)
{
    // A set of the same name with another field is already open. Finding field a afterwards shows
    // that it was replaced, and asking for R while reading r shows that case does not matter.
    scope_.create(QStringLiteral("r"), {Field{QStringLiteral("old")}});
    EXPECT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, QStringLiteral("select id, a from t order by id"), QStringLiteral("R")));
    const auto r = scope_.set(QStringLiteral("r"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->recCount(), 2);
    EXPECT_EQ(r->value(QStringLiteral("a"))->text(), QStringLiteral("egy"));
    EXPECT_TRUE(host_.calls().isEmpty());
    // The statement file belongs to debug mode, which this test does not switch on.
    EXPECT_FALSE(workFileExists(QStringLiteral("command.sql")));
}

TEST_F(CallSql, DebugShowsAndKeepsEveryStatement)
{
    struct Case {
        const char *statement;
        const char *hova;
        bool result;
    };
    const Case cases[] = {
        {"select a from t where id = 1", "eredm", true},
        {"select a from nincs_ilyen", "", false},  // kept even when it then fails
    };
    publicVariables()._debug = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        // Drops the boxes of the previous case, so that boxes[0] is the debug box of this one.
        host_.clear();
        const QString statement = QString::fromLatin1(c.statement);
        const QString hova = QString::fromLatin1(c.hova);
        EXPECT_EQ(call_sql(SqlCaller{&scope_, nullptr}, statement, hova), c.result);
        const auto boxes = host_.calls(Kind::MessageBox);
        ASSERT_GE(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, statement + QLatin1Char('\n') + hova);
        EXPECT_EQ(boxes[0].style, 48);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Tavirka üzenő"));
        // The debug box comes first in both cases; a failing statement adds the error box after
        // it.
        EXPECT_EQ(boxes.size(), c.result ? 1 : 2);
        // The second case finds its own statement alone, so the file is overwritten and not
        // appended to.
        EXPECT_EQ(workFile(QStringLiteral("command.sql")), statement);
    }
}

TEST_F(CallSql, MarkersTakeTheCallersValues)
{
    auto src = scope_.create(QStringLiteral("src"), {Field{QStringLiteral("id"), Type::Numeric, 5}});
    src->append({Value::number(1)});
    src->append({Value::number(2)});  // current row
    publicVariables().useridm = 2;
    db::MapResolver locals{{QStringLiteral("docidm"), Value::number(1)}};

    struct Case {
        const char *statement;
        const char *a;
    };
    // The row found tells which source was read: docidm is 1 and leads to egy, while useridm and
    // the current row of src are 2 and lead to kettő. Had src been read from its first row, the
    // last two cases would give egy.
    const Case cases[] = {
        {"select a from t where id = ?docidM", "egy"},    // the caller's variable
        {"select a from t where id = ?m.DOCIDM", "egy"},  // explicitly a variable
        {"select a from t where id = ?useridm", "kettő"}, // a public variable
        {"select a from t where id = ?src.id", "kettő"},  // the current row of a result set
        {"select a from t where id = ?id", "kettő"},      // a field of the current work area
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        // Selected anew for each case, because ?id is taken from the current work area and the
        // previous round opened q.
        scope_.select(QStringLiteral("src"));
        ASSERT_TRUE(call_sql(SqlCaller{&scope_, &locals}, QString::fromLatin1(c.statement), QStringLiteral("q")));
        EXPECT_EQ(scope_.set(QStringLiteral("q"))->value(QStringLiteral("a"))->text(), QString::fromUtf8(c.a));
    }
    EXPECT_TRUE(host_.calls().isEmpty());
    // The public variables are not part of the fixture's scope, so the value is put back for later
    // tests.
    publicVariables().useridm = 0;
}

TEST_F(CallSql, MarkerAtEndOfFileReadsTheBlankValue)
{
    auto src = scope_.create(QStringLiteral("src"), {Field{QStringLiteral("a"), Type::Character, 10}});
    src->append({Value::character(QStringLiteral("egy"))});
    src->skip();  // end of file
    ASSERT_TRUE(src->eof());
    // A blank matches neither row, giving 0; if the last row's egy were still read past the end,
    // the count would be 1.
    ASSERT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, QStringLiteral("select count(*) as n from t where a = ?src.a"), QStringLiteral("q")));
    EXPECT_EQ(scope_.set(QStringLiteral("q"))->value(0).toInt(), 0);
}

TEST_F(CallSql, UnknownMarkerOrNoConnectionFailsAtOnce)
{
    const QString unknown = QStringLiteral("select a from t where id = ?nincs_ilyen");
    EXPECT_FALSE(call_sql(SqlCaller{&scope_, nullptr}, unknown, QStringLiteral("q")));
    // A statement that fails on its marker leaves no result set behind.
    EXPECT_FALSE(scope_.used(QStringLiteral("q")));

    // Comes after the marker check, which is meant to fail with the connection still open.
    sql_disconnect();
    const QString plain = QStringLiteral("select 1");
    EXPECT_FALSE(call_sql(plain));
    EXPECT_EQ(host_.messages(), (QStringList{finalMessage(unknown), finalMessage(plain)}));
    EXPECT_TRUE(host_.calls(Kind::Notice).isEmpty());
    // Both failures write the trace, and the later statement replaces the earlier one.
    EXPECT_EQ(workFile(QStringLiteral("hiba.sql")), plain);
}

}  // namespace
