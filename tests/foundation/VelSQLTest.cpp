/*
 * Checks AddCondition and AddWhereCondition. AddCondition joins two conditions with AND, or
 * returns the new one alone when the first is empty. AddWhereCondition extends an existing WHERE,
 * or inserts one before GROUP BY, HAVING or ORDER BY.
 */
#include "foundation/VelSQL.h"

#include <gtest/gtest.h>

namespace {

TEST(VelSQL, AddConditionJoinsWithAnd)
{
    EXPECT_EQ(AddCondition("", "A = 1"), "A = 1");
    EXPECT_EQ(AddCondition("A = 1", "B = 2"), "A = 1 AND B = 2");
}

struct WhereCase
{
    const char *sql;
    const char *condition;
    const char *expected;
};

TEST(VelSQL, AddWhereConditionPlacesTheCondition)
{
    // The expected strings fix the exact blanks each placement leaves. A lowercase 'where' is
    // still found, but a WHERE followed by a newline is not, so a second WHERE is added. An empty
    // condition leaves the query as it was.
    const WhereCase cases[] = {
        {"SELECT * FROM Classes", "Term = 'F'", "SELECT * FROM Classes WHERE Term = 'F'"},
        {"SELECT * FROM Classes WHERE Room = '1' ORDER BY Class", "Term = 'F'",
         "SELECT * FROM Classes WHERE Room = '1'  AND Term = 'F' ORDER BY Class"},
        {"SELECT Room FROM Classes GROUP BY Room ORDER BY Room", "Term = 'F'",
         "SELECT Room FROM Classes  WHERE Term = 'F' GROUP BY Room ORDER BY Room"},
        {"select * from classes where a = 1", "b = 2",
         "select * from classes where a = 1 AND b = 2 "},
        {"SELECT * FROM Classes WHERE\nA = 1", "B = 2",
         "SELECT * FROM Classes WHERE\nA = 1 WHERE B = 2"},
        {"SELECT * FROM Classes", "", "SELECT * FROM Classes"},
        {"SELECT * FROM Classes HAVING X ORDER BY Y", "B",
         "SELECT * FROM Classes  WHERE B HAVING X ORDER BY Y"},
    };
    for (const WhereCase &c : cases)
        EXPECT_EQ(AddWhereCondition(c.sql, c.condition), QString::fromUtf8(c.expected)) << c.sql;
}

} // namespace
