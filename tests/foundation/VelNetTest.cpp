/*
 * Runs IsValidEmail over a table of addresses with their expected verdicts, and checks
 * IsValidEmailPart on single strings: the empty string passes, while '@' or a non-ASCII letter
 * fails.
 */
#include "foundation/VelNet.h"

#include <gtest/gtest.h>

namespace {

struct EmailCase
{
    const char *address;
    bool valid;
};

TEST(IsValidEmail, AcceptsTheUsualFormAndNothingElse)
{
    // The rows require exactly one '@', a non-empty name, a dot in the host, a final label of at
    // least two characters and no doubled dots; '+' passes before the '@' but not after it.
    const std::vector<EmailCase> cases = {
        {"office@school.org", true},
        {"x@school.de", true},
        {"a@b.de", true},
        {"first.last@mail.x-y.co.uk", true},
        {"under_score@sub.school.edu", true},
        {"x@school.d", false},
        {"x@de", false},
        {"x@school.", false},
        {"x@.de", false},
        {"a@b@school.de", false},
        {"first..last@school.de", false},
        {"x@school..de", false},
        {"a+b@school.de", true},
        {"ab@sch+ool.de", false},
        {"@school.de", false},
        {"school.de", false},
        {"", false},
        {"jörg@school.de", false},
        {"a b@school.de", false},
    };
    for (const EmailCase &c : cases)
        EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(IsValidEmailPart, AllowsLettersDigitsAndThreeMarks)
{
    EXPECT_TRUE(IsValidEmailPart(QString()));
    EXPECT_TRUE(IsValidEmailPart(QStringLiteral("Az09-._")));
    EXPECT_FALSE(IsValidEmailPart(QStringLiteral("a@b")));
    EXPECT_FALSE(IsValidEmailPart(QStringLiteral("ä")));
}

} // namespace
