#include "engine/DataMod.h"

#include "engine/ClassClash.h"
#include "foundation/VelDBISAM.h"

bool TDM::MigrateStudentClasses()
{
    // Inside the upgrade the transition's transaction holds the migration together with the
    // restructure that drops the old lists; run alone it keeps a transaction of its own.
    const bool own = !DB.inTransaction();
    if (own)
        DB.startTransaction();
    try {
        OpenTable(tblStudents);
        OpenTable(tblStudentClasses);
        tblStudents.first();
        while (!tblStudents.eof()) {
            const QString student = tblStudents.fieldByName(QStringLiteral("StudentID")).asString();
            const QString classes = tblStudents.fieldByName(QStringLiteral("Classes")).asString();
            for (const QString &item : engine::splitCommaText(classes)) {
                tblStudentClasses.append();
                tblStudentClasses.fieldByName(QStringLiteral("StudentID")).setAsString(student);
                tblStudentClasses.fieldByName(QStringLiteral("Class")).setAsString(item);
                tblStudentClasses.post();
            }
            tblStudents.next();
        }
        tblStudents.close();
        tblStudentClasses.close();
        if (own)
            DB.commit();
        return true;
    } catch (...) {
        if (own)
            DB.rollback();
        tblStudentClasses.close();
        tblStudents.close();
        return false;
    }
}
