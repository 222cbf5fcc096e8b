/*
 * Checks how UserNameFromLogon maps a logon result. Names are trimmed and pass at 29 characters;
 * 30 characters or no result give Error, and an empty or blank name gives Blank. The live
 * GetWindowsUserName must be non-empty and already trimmed.
 */
#include "foundation/Velkor.h"

#include <gtest/gtest.h>

namespace {

TEST(GetWindowsUserName, KeepsTheErrorAndBlankRules)
{
    const QString longest(29, QLatin1Char('a'));
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {QStringLiteral("mrossi"), QStringLiteral("mrossi")},
        {QStringLiteral("  mrossi "), QStringLiteral("mrossi")},
        {longest, longest},
        {QString(30, QLatin1Char('a')), QStringLiteral("Error")},
        {std::nullopt, QStringLiteral("Error")},
        {QStringLiteral("   "), QStringLiteral("Blank")},
        {QString(), QStringLiteral("Blank")},
    };
    for (const auto &[logon, expected] : cases)
        EXPECT_EQ(UserNameFromLogon(logon), expected) << logon.value_or("(none)").toStdString();

    const QString actual = GetWindowsUserName();
    EXPECT_FALSE(actual.isEmpty());
    EXPECT_EQ(actual, actual.trimmed());
}

} // namespace
