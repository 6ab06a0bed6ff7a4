#include "launcher/tav_leiras.h"

#include "connected_demo_fixture.h"
#include "platform/core/file_paths.h"

#include <QFile>
#include <QTableWidget>
#include <memory>

using namespace tav;
using tav::test::ConnectedDemo;
using Kind = ScriptedUiHost::Kind;

namespace {

const QDateTime kStamp(QDate(2026, 5, 10), QTime(12, 30));

class DocumentationViewer : public ConnectedDemo {
protected:
    void SetUp() override
    {
        ConnectedDemo::SetUp();
        sqlite(QStringLiteral("delete from ebdocok;"));
    }
    void store(const QString &neve, const QString &docneve, const char *bytesHex) const
    {
        sqlite(QStringLiteral("insert into ebdocok (neve, docneve, docfiletxt) values ('%1', '%2', %3);")
                   .arg(neve, docneve, QLatin1String(bytesHex)));
    }
    void stamp(const QDateTime &when) const
    {
        sqlite(QStringLiteral("update tablak set valtozott = '%1' where tablanev = 'EBDOCOK';")
                   .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    tav_leiras *open()
    {
        form_.reset(a_form::create(new tav_leiras({})));
        return form_.get();
    }
    void writeCopy(const QString &name, const QByteArray &bytes, const QDateTime &modified) const
    {
        QDir(folder_).mkpath(QStringLiteral("Common"));
        QFile f(workFile(QStringLiteral("Common/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(setFileModified(f.fileName(), modified).ok());
    }
    QByteArray copy(const QString &name) const
    {
        QFile f(workFile(QStringLiteral("Common/") + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nincs>");
    }

    std::unique_ptr<tav_leiras> form_;
};

TEST_F(DocumentationViewer, FetchesTheDocumentWhenTheCopyIsMissingOrOlderThanTheStamp)
{
    // Bytes of no known type: no program is associated with them, so none starts.
    const QByteArray stored = QByteArray::fromHex("0001"), old = QByteArray::fromHex("ff00");
    store(QStringLiteral("Kézikönyv"), QStringLiteral("kezikonyv.tavdoc"), "X'0001'");
    const struct {
        const char *what;
        bool copyThere;
        QDateTime copyTime;
        bool stamped;
        QByteArray expected;
    } cases[] = {
        {"no copy", false, {}, true, stored},
        {"copy a day older", true, kStamp.addDays(-1), true, stored},
        {"copy a minute older", true, kStamp.addSecs(-60), true, stored},
        {"copy of the same minute", true, kStamp.addSecs(20), true, old},
        {"copy newer", true, kStamp.addSecs(3600), true, old},
        {"no stamp of the documents", true, kStamp.addDays(-100), false, old},
    };
    for (const auto &c : cases) {
        QFile::remove(workFile(QStringLiteral("Common/kezikonyv.tavdoc")));
        if (c.copyThere)
            writeCopy(QStringLiteral("kezikonyv.tavdoc"), old, c.copyTime);
        if (c.stamped)
            stamp(kStamp);
        else
            sqlite(QStringLiteral("delete from tablak where tablanev = 'EBDOCOK';"));
        host_.clear();
        ASSERT_NE(open(), nullptr) << host_.messages().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(form_->List1->rowCount(), 1);
        EXPECT_EQ(form_->List1->item(0, 0)->text(), QStringLiteral("Kézikönyv"));
        EXPECT_EQ(publicVariables().handle, -1);
        form_->ok();
        EXPECT_EQ(copy(QStringLiteral("kezikonyv.tavdoc")), c.expected) << c.what;
        EXPECT_TRUE(host_.messages().isEmpty()) << c.what << host_.messages().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(host_.calls(Kind::Notice).size(), 1) << c.what;
        EXPECT_EQ(host_.calls(Kind::Notice).first().text, QStringLiteral("Acrobat Reader betöltése"));
        EXPECT_EQ(publicVariables().handle, -1) << c.what;
        if (!c.stamped)
            sqlite(QStringLiteral("insert into tablak (tablanev) values ('EBDOCOK');"));
    }
}

TEST_F(DocumentationViewer, ADocumentWithoutBytesAndNoCopyIsNotFound)
{
    store(QStringLiteral("Üres"), QStringLiteral("ures.tavdoc"), "null");
    ASSERT_NE(open(), nullptr);
    form_->ok();
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Sajnos nem találom a ") + workFile(QStringLiteral("Common/ures.tavdoc"))
                                            + QStringLiteral(" leírást!")});
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("Common/ures.tavdoc"))));
}

TEST_F(DocumentationViewer, AStoredNameWithFoldersLandsInTheCacheFolderUnderItsFileName)
{
    store(QStringLiteral("Kifelé"), QStringLiteral("..\\..\\kifele.tavdoc"), "X'0002'");
    ASSERT_NE(open(), nullptr);
    form_->ok();
    EXPECT_EQ(copy(QStringLiteral("kifele.tavdoc")), QByteArray::fromHex("0002"));
    EXPECT_FALSE(QFile::exists(QDir(folder_).filePath(QStringLiteral("../../kifele.tavdoc"))));
    EXPECT_FALSE(QFile::exists(QDir(folder_).filePath(QStringLiteral("../kifele.tavdoc"))));
}

TEST_F(DocumentationViewer, DoesNotOpenWhenTheSettingsCannotBeRead)
{
    sqlite(QStringLiteral("drop table usetupert;"));
    EXPECT_EQ(open(), nullptr);
    EXPECT_FALSE(host_.messages().isEmpty());
    EXPECT_EQ(publicVariables().handle, -1);
}

}  // namespace
