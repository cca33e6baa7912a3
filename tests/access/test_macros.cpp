// Macro collection and the text work of the SQL templates that needs no
// server: the default templates, ParseSQL, MacroDel and ExpandSQL with the
// condition insertion. (Expansions that read values are in test_editing.)

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"

#include <gtest/gtest.h>

namespace {

// A record set on an unconnected server component: names are not quoted
// (version 3.21) and nothing is sent.
struct Templates : ::testing::Test
{
    TMySQLServer server;
    TMySQLDataset ds;
    // users is what $TABLENAME expands to in every template below.
    Templates()
    {
        ds.SetServer(&server);
        ds.SetTableName(QStringLiteral("users"));
    }
};

} // namespace

TEST_F(Templates, NewInstanceHasTheDefaultTemplatesAndTheirMacroNames)
{
    EXPECT_EQ(ds.SQL().join('\n'),
              "select [$FIELDS] from [$TABLENAME] [JOIN] [WHERE] [GROUPBY] [ORDER] [LIMIT]");
    EXPECT_EQ(ds.SQLUpdate().join('\n'),
              "update [$TABLENAME] set [$MODIFIED$FIELDS&VALUES] where [$PRIMARYFIELDS&VALUES]");
    EXPECT_EQ(ds.SQLInsert().join('\n'), "insert into [$TABLENAME] set [$MODIFIED$FIELDS&VALUES]");
    EXPECT_EQ(ds.SQLDelete().join('\n'), "delete from [$TABLENAME] where [$PRIMARYFIELDS&VALUES]");
    EXPECT_TRUE(ds.SQLBatch().isEmpty());
    // The start and end markers are stored as one text, joined by a comma.
    EXPECT_EQ(ds.MacroDel(), "[,]");
    EXPECT_TRUE(ds.MacrosEnabled());
    // The names come from the select, update, insert and delete templates in order of first use,
    // each only once. $TABLENAME, $MODIFIED$FIELDS&VALUES and $PRIMARYFIELDS&VALUES appear in
    // several templates but count as single items, nine in all.
    EXPECT_EQ(ds.Macros().Names(),
              QStringList({"$FIELDS", "$TABLENAME", "JOIN", "WHERE", "GROUPBY", "ORDER", "LIMIT",
                           "$MODIFIED$FIELDS&VALUES", "$PRIMARYFIELDS&VALUES"}));
}

TEST_F(Templates, MacroItemsAreFoundWithoutRegardToCaseAndClearedOnTemplateChange)
{
    // The value is set through the lower-case name and read back through the upper-case one.
    ds.MacroByName(QStringLiteral("order")).SetAsString(QStringLiteral("ORDER BY name"));
    EXPECT_EQ(ds.MacroByName(QStringLiteral("ORDER")).AsString(), "ORDER BY name");
    EXPECT_THROW(ds.MacroByName(QStringLiteral("NOSUCH")), EDatabaseError);

    // Setting a template to its own text changes nothing.
    ds.SetSQL(ds.SQL());
    EXPECT_EQ(ds.MacroByName(QStringLiteral("ORDER")).AsString(), "ORDER BY name");

    // ClearMacros empties the values but keeps the items, so ORDER is still found.
    ds.ClearMacros();
    EXPECT_EQ(ds.MacroByName(QStringLiteral("ORDER")).AsString(), "");

    ds.MacroByName(QStringLiteral("ORDER")).SetAsString(QStringLiteral("x"));
    // A new template text rebuilds the collection. The old ORDER value is lost, and T comes first
    // because it is referenced first.
    ds.SetSQL(QStringLiteral("select * from [T] [ORDER]"));
    EXPECT_EQ(ds.MacroByName(QStringLiteral("ORDER")).AsString(), "");
    EXPECT_EQ(ds.Macros().Names().mid(0, 2), QStringList({"T", "ORDER"}));

    // The batch template is collected too; nothing executes it.
    ds.SetSQLBatch({QStringLiteral("flush [WHAT]")});
    EXPECT_NO_THROW(ds.MacroByName(QStringLiteral("WHAT")));

    // Copying a collection copies values by name only.
    TMySQLDataset other;
    other.SetSQL(QStringLiteral("select [ORDER] [ELSE]"));
    other.MacroByName(QStringLiteral("ORDER")).SetAsString(QStringLiteral("o"));
    other.MacroByName(QStringLiteral("ELSE")).SetAsString(QStringLiteral("e"));
    // ELSE is not in ds's templates, so it is not added; only ORDER, which both collections hold,
    // takes the other value.
    ds.SetMacros(other.Macros());
    EXPECT_EQ(ds.MacroByName(QStringLiteral("ORDER")).AsString(), "o");
    EXPECT_EQ(ds.Macros().FindMacro(QStringLiteral("ELSE")), nullptr);
}

TEST_F(Templates, ParseSqlSkipsStringsAndComments)
{
    TMySQLMacros m;
    // '[A]' is inside a string, [C] and [D] are inside comments, and `[F]` is inside backquotes,
    // so only B, E and G count. E and G stop before the ',x' and ';y' that follow them.
    const QStringList names =
        m.ParseSQL(QStringLiteral("select '[A]', [B] -- [C]\n/* [D] */ from [E,x] where `[F]`=[G;y]"),
                   QStringLiteral("[,;]"), true);
    EXPECT_EQ(names, QStringList({"B", "E", "G"}));
    EXPECT_EQ(m.Names(), QStringList({"B", "E", "G"}));
    // With false as the last argument the collection stays at three names: neither b nor H is
    // added.
    m.ParseSQL(QStringLiteral("[b] [H]"), QStringLiteral("[,]"), false);
    EXPECT_EQ(m.Count(), 3);
}

TEST_F(Templates, ExpandSqlTexts)
{
    struct Case
    {
        const char *what;
        QString sql;
        QString where, order, filter;
        QString expected;
    };
    const QString def = ds.SQL().join('\n');
    // With every clause macro empty, the blank before each of the five remains, leaving five
    // trailing blanks after users.
    const Case cases[] = {
        {"default query, clause macros empty", def, {}, {}, {}, "select * from users     "},
        {"filter inserted at the end", def, {}, {}, "age>3", "select * from users  WHERE (age>3) "},
        {"filter joined to an existing WHERE",
         def,
         "WHERE a=1",
         {},
         "age>3",
         "select * from users  WHERE (age>3) AND a=1 "},
        {"filter before ORDER",
         def,
         {},
         "ORDER BY name",
         "age>3",
         "select * from users  WHERE (age>3) ORDER BY name "},
        {"WHERE item without filter", def, "WHERE a=1", {}, {}, "select * from users  WHERE a=1   "},
        {"no condition for a statement that is no select",
         "update users set a=1 [WHERE]",
         {},
         {},
         "age>3",
         "update users set a=1 "},
        {"condition before GROUP",
         "select a from users group by a",
         {},
         {},
         "b<2",
         "select a from users  WHERE (b<2) group by a"},
        {"a macro reference ends at a blank",
         "select a from t [GROUP BY] x",
         {},
         {},
         {},
         "select a from t BY x"},
        {"strings, comments and operators kept",
         "select 'x]' , a<=1 from t # c",
         {},
         {},
         {},
         "select 'x]' , a<=1 from t # c"},
        {"an unknown name expands to nothing", "select [NOSUCH]1", {}, {}, {}, "select 1"},
    };
    for (const Case &c : cases) {
        // Setting the text rebuilds the macros. WHERE and ORDER are set only when the text has
        // them, since MacroByName throws for a missing name.
        ds.SetSQL(c.sql);
        if (ds.Macros().FindMacro(QStringLiteral("WHERE")))
            ds.MacroByName(QStringLiteral("WHERE")).SetAsString(c.where);
        if (ds.Macros().FindMacro(QStringLiteral("ORDER")))
            ds.MacroByName(QStringLiteral("ORDER")).SetAsString(c.order);
        ds.SetFilter(c.filter);
        // The filter applies only with Filtered on, and an empty filter also switches Filtered
        // off.
        ds.SetFiltered(!c.filter.isEmpty());
        EXPECT_EQ(ds.ExpandSQL(c.sql), c.expected) << c.what;
    }
}

TEST_F(Templates, FilterNeedsFilteredAndConditionMacros)
{
    ds.SetFilter(QStringLiteral("x=1"));
    // Without Filtered, ConditionText and $WHERE ignore the filter text.
    EXPECT_EQ(ds.ConditionText(), "");
    EXPECT_EQ(ds.ExpandMacro(QStringLiteral("$WHERE")), "");
    ds.SetFiltered(true);
    // With Filtered on, the condition is the filter in parentheses, and $WHERE puts WHERE in front
    // of it.
    EXPECT_EQ(ds.ConditionText(), "(x=1)");
    EXPECT_EQ(ds.ExpandMacro(QStringLiteral("$WHERE")), "WHERE (x=1)");
    EXPECT_EQ(ds.ExpandMacro(QStringLiteral("$FIELDS")), "*");
    ds.SetFieldName(QStringLiteral("a;b"));
    // $FIELDNAME takes the first entry of the ';'-separated list.
    EXPECT_EQ(ds.ExpandMacro(QStringLiteral("$FIELDNAME")), "a");
    // Without a current record the value macros are empty.
    EXPECT_EQ(ds.ExpandMacro(QStringLiteral("$MODIFIED$FIELDS&VALUES")), "");
    EXPECT_EQ(ds.ExpandMacro(QStringLiteral("$PRIMARYFIELDS&VALUES")), "");
}

TEST_F(Templates, MacroDelChangesTheMarkers)
{
    ds.SetMacroDel(QStringLiteral("<<;>>"));
    // A ';' between the markers is accepted and stored as a comma.
    EXPECT_EQ(ds.MacroDel(), "<<,>>");
    ds.SetSQL(QStringLiteral("select * from <<$TABLENAME>> [$TABLENAME]"));
    ds.SetMacroDel(QStringLiteral("<<;>>"));
    // Under the new markers only <<$TABLENAME>> is a reference; the bracketed text stays as
    // written.
    EXPECT_EQ(ds.ExpandSQL(ds.SQL().join('\n')), "select * from users [$TABLENAME]");
}
