#pragma once

#include <QString>
#include <QStringList>

class TDM;

// The rows that exist only for a student or a class (enrolments, a student's grades, attendance,
// met prerequisites, discipline and health notes): deleted with their record, and named in the
// question before it is deleted.
namespace engine {

// Makes every delete of a student or class through a table take its dependent rows with it, in
// the same transaction, from now on.
void InstallDependentRows();
// "5 enrolments and 2 grades": the rows that go with the records `keys` of `table`; empty when
// none do.
QString DependentRowsText(TDM &dm, const QString &table, const QStringList &keys);
// The same for every record of `table`.
QString AllDependentRowsText(TDM &dm, const QString &table);

} // namespace engine
