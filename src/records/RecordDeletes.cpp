/*
 * Builds the confirmation text for deleting the rows chosen in the grid, and deletes those rows.
 * The question reads each chosen row's key by moving the data set to its bookmark and back. It
 * therefore has to run before DeleteSelectedRows, which removes the rows at those same bookmarks.
 */
#include "records/RecordDeletes.h"

#include "engine/DataMod.h"
#include "engine/RecordWords.h"
#include "foundation/Include.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

QString DeleteSelectedQuestion(db::DataSet &set, const std::set<db::DataSet::Bookmark> &selected,
                               bool cut)
{
    // A question that names records needs a table whose unnamed index is primary over exactly one
    // field; otherwise the generic question is returned.
    const auto *table = dynamic_cast<const db::Table *>(&set);
    const db::IndexDef *primary = table ? table->definition().index(QString()) : nullptr;
    const int field = primary && primary->primary && primary->fieldList().size() == 1
        ? set.fieldIndex(primary->fieldList().front())
        : -1;
    if (field < 0)
        return TranslateText(QStringLiteral("Delete selected records?"));
    const db::DataSet::Bookmark here = set.bookmark();
    QStringList keys;
    for (db::DataSet::Bookmark bookmark : selected)
        if (set.gotoBookmark(bookmark))
            keys << set.field(field).asString();
    set.gotoBookmark(here);
    const QString &name = table->definition().name;
    const QString question = engine::DeleteQuestion(*DM, name, keys);
    // Only a cut gets the note on dependents; a plain delete gets the question alone.
    const QString dependents = cut ? engine::DeletedWithText(*DM, name, keys) : QString();
    if (dependents.isEmpty())
        return question;
    return question + QLatin1Char('\n')
        + TranslateText(QStringLiteral("Paste brings back only the records, not their %1."))
              .arg(dependents);
}

void DeleteSelectedRows(db::DataSet &set, const std::set<db::DataSet::Bookmark> &selected)
{
    // Controls stay silent while many removals run, and are told once at the end.
    set.disableControls();
    try {
        db::Transaction transaction(set.database());
        for (db::DataSet::Bookmark bookmark : selected)
            if (set.gotoBookmark(bookmark))
                set.remove();
        transaction.commit();
        set.first();
    } catch (...) {
        set.enableControls();
        throw;
    }
    set.enableControls();
}
