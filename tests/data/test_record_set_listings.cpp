// A SELECT shown in the data window, from the content command or from the
// SQL window, sends no listing of the database's tables after it, and its
// ENUM columns still come with their value lists.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "data/TFDaten.h"
#include "data/sql/TFSQL.h"

namespace {

class RecordSetListingsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        execOrFail(other, {"CREATE TABLE " + kDbA + ".en (id INT PRIMARY KEY, c ENUM('x','y') DEFAULT 'y')",
                           "INSERT INTO " + kDbA + ".en VALUES (1, 'x')"});
        Connect();
    }

    // What the data window holds while it shows: the value list of column c.
    std::function<int(QObject *)> ReadValueList(QStringList &values)
    {
        return [this, &values](QObject *form) {
            EXPECT_EQ(form, main->Windows().Find<TFDaten>());
            if (const TField *c = main->Q_2().FindField(QStringLiteral("c")))
                values = c->ValueList();
            return 1;
        };
    }
};

TEST_F(RecordSetListingsTest, ASelectInTheDataWindowSendsNoTableListing)
{
    struct Case
    {
        const char *what;
        std::function<void(QStringList &)> run;
    };
    const Case cases[] = {
        {"content command",
         [this](QStringList &values) {
             Click(kDbA, QStringLiteral("en"));
             Form().M_Monitor->clear();
             shell.prompts.answerModal(ReadValueList(values));
             main->Commands().Run(Form().M_Inhalt);
         }},
        {"SQL window",
         [this](QStringList &values) {
             Click(kDbA);
             Form().M_Monitor->clear();
             shell.prompts.answerModal([](QObject *form) {
                 static_cast<TFSQL *>(form)->SetText(QStringLiteral("SELECT * FROM en"));
                 return 1;
             });
             shell.prompts.answerModal(ReadValueList(values));
             main->Commands().Run(Form().M_SQL);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList values;
        c.run(values);
        EXPECT_EQ(values, QStringList({"x", "y"}));
        const QStringList sent = MonitorLines();
        EXPECT_FALSE(sent.filter(QStringLiteral("select"), Qt::CaseInsensitive).isEmpty());
        EXPECT_TRUE(sent.filter(QStringLiteral("show tables"), Qt::CaseInsensitive).isEmpty())
            << sent.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
