#pragma once

#include "engine/DataMod.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

// The two logins a test sets through a way of storing passwords: "clerk" with a password longer
// than the ten characters passwords were once cut to, and "clerk10" with one of exactly ten.
inline const char *const kClerkPasswordsCsv = "clerk,Clerk-Long-2027\nclerk10,Clerk10abc\n";

// Each of the two logins opens with its whole password, and with nothing shorter or longer; none
// is kept in the clear.
inline void ExpectClerksOpenOnlyWithWholePasswords(db::Database &database)
{
    const struct
    {
        const char *login;
        const char *typed;
        bool opens;
    } cases[] = {
        {"clerk", "Clerk-Long-2027", true},  {"clerk", "Clerk-Long", false},
        {"clerk", "Clerk-Long-20", false},   {"clerk10", "Clerk10abc", true},
        {"clerk10", "Clerk10abcXYZ", false}, {"clerk10", "Clerk10ab", false},
    };
    db::Query query(database);
    query.setSql(QStringLiteral("SELECT Password FROM Security WHERE LoginID = :login"));
    for (const auto &c : cases) {
        query.setParam(QStringLiteral("login"), QString::fromLatin1(c.login));
        query.open();
        const QString stored = query.eof() ? QString() : query.field(0).asString();
        query.close();
        EXPECT_NE(stored, QString::fromLatin1(c.typed)) << "kept in the clear";
        EXPECT_EQ(LoginPasswordMatches(stored, QString::fromLatin1(c.typed)), c.opens)
            << c.login << " " << c.typed;
    }
}
