#pragma once

#include <QString>
#include <QStringList>

// One line of a bulk-enrolment file: a student (or group) ID, a comma, and the wanted class types
// as a comma list (a type holding a blank in double quotes). Problem says, translated, why a line
// cannot be used; it is empty for a usable line.
struct BulkEnrolmentLine
{
    QString StudentID;
    QStringList ClassTypes;
    QString Problem;
};

// Reads `line`. The wanted types begin after the comma that ends the first field, wherever the
// field's quotes or blanks put it. Two commas in a row give an empty wanted type, which no section
// has, so such a line can have no schedule and says so in Problem.
BulkEnrolmentLine ReadBulkEnrolmentLine(const QString &line);
