/*
 * Implements find and replace over the selected column of the tables form's detail grid. Find and
 * single Replace walk the grid's data set one row at a time and compare the text the grid shows,
 * upper-cased unless Match Case is set. If the walk runs off the end, they go back to a saved
 * bookmark. Replace All runs one UPDATE over the whole table, but only after two checks pass:
 * changed keys must not be named by other records, and changed references must not point at
 * nothing. ContinueSearch is cleared when a dialog opens and set after each search, so a repeated
 * search steps past its last match first.
 */
#include "records/fTables.h"

#include "engine/DataMod.h"
#include "foundation/Include.h"
#include "foundation/VelStrings.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Query.h"
#include "platform/db/Relations.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/FindDialog.h"
#include "records/DetailGrid.h"

#include <QScopeGuard>

namespace {

// Shared by find, single replace and Replace All when they end without a match.
const QString kNoMatches = QStringLiteral("No matches found");

// The text a search compares: what the grid shows, so masked values are searched as shown.
QString SearchedText(db::DataSet &set, int field, bool matchCase)
{
    const QString text = DetailGridModel::shownText(set, field);
    // Upper-casing both this text and the search text gives case-insensitive matching: a shown
    // "abc" and a find text "b" compare as "ABC" containing "B".
    return matchCase ? text : text.toUpper();
}

bool Protected(db::DataSet &set, int field)
{
    // Any protection other than None counts, so such a field is never matched or replaced.
    return set.fieldDef(field).protection != db::Protection::None;
}

// Why replacing `find` by `replacement` in field `field` of every row of `table` must not run:
// the field is the table's key and records of other tables name keys it would change. Empty
// when it may run.
QString KeysInUse(db::Table &table, int field, const QString &find, const QString &replacement)
{
    // The unnamed index is taken as the primary one. Only a single-field primary key on the edited
    // field is checked, so composite keys and other fields return empty at once.
    const db::IndexDef *primary = table.definition().index(QString());
    if (!primary || !primary->primary || primary->fieldList().size() != 1
        || table.fieldIndex(primary->fieldList().front()) != field)
        return {};
    // Double quotes make the field name an SQL identifier; the table name is quoted inside the
    // format string.
    const QString name = QLatin1Char('"') + table.fieldDef(field).name + QLatin1Char('"');
    const QString stored = db::tableNameOf(table.tableName());
    db::Query keys(DM->DB);
    // instr(...) > 0 picks only keys that contain the find text, the same rows the UPDATE in
    // ReplaceDialog1ReplaceAll changes. The find text is bound, not spliced.
    keys.setSql(QStringLiteral("SELECT %2 FROM \"%1\" WHERE instr(%2, :find) > 0 ORDER BY %2")
                    .arg(stored, name));
    keys.setParam(QStringLiteral("find"), find);
    keys.open();
    // At most ten keys get a full message; the rest are only counted.
    constexpr qsizetype kListed = 10;
    QStringList refusals;
    qsizetype inUse = 0;
    for (; !keys.eof(); keys.next()) {
        const QString key = keys.field(0).asString();
        QString changed = key;
        // QString::replace changes every occurrence, as SQL REPLACE does, so the message shows the
        // key as the update would leave it.
        changed.replace(find, replacement);
        // The counter rises only for keys in use. With 12 keys in use, ten messages are listed and
        // the line after the loop adds "2 more records are in use."
        if (db::keyInUse(DM->DB, stored, key) && ++inUse <= kListed)
            refusals << db::keyInUseMessage(DM->DB, stored, key, changed);
    }
    if (inUse > kListed)
        refusals
            << TranslateText(QStringLiteral("%1 more records are in use.")).arg(inUse - kListed);
    // An empty list joins to an empty string, which means the replace may run.
    return refusals.join(QLatin1Char('\n'));
}

// Why the replaced values of field `field` of `table` must not be stored: one of them, a
// reference, would name nothing. Empty when they may.
QString ReferencesToNothing(db::Table &table, int field, const QString &find,
                            const QString &replacement)
{
    const QString name = QLatin1Char('"') + table.fieldDef(field).name + QLatin1Char('"');
    const QString stored = db::tableNameOf(table.tableName());
    db::Query values(DM->DB);
    // The engine computes REPLACE itself, so the checked values are exactly those the UPDATE would
    // store; DISTINCT checks each of them once.
    values.setSql(QStringLiteral("SELECT DISTINCT REPLACE(%2, :find, :replacement) FROM \"%1\" "
                                 "WHERE instr(%2, :find) > 0")
                      .arg(stored, name));
    values.setParam(QStringLiteral("find"), find);
    values.setParam(QStringLiteral("replacement"), replacement);
    values.open();
    // Stops at the first value that would reference nothing; later values are not checked.
    for (; !values.eof(); values.next())
        if (const QString refusal = db::referenceRefusal(DM->DB, stored, table.fieldDef(field).name,
                                                         values.field(0).asString());
            !refusal.isEmpty())
            return refusal;
    return {};
}

} // namespace

void TfrmTables::Find1Click()
{
    if (RefuseOffDetail())
        return;
    // A fresh find tests the first row itself instead of stepping past it.
    ContinueSearch = false;
    db::DataSet *set = GridDataSet();
    if (!set)
        return;
    set->first();
    FindDialog1->show();
}

void TfrmTables::FindDialog1Find()
{
    // The find dialog honours its Match Case and direction options.
    SearchGrid(*FindDialog1, FindDialog1->MatchCase(), FindDialog1->Down());
}

void TfrmTables::ReplaceDialog1Find()
{
    // The replace dialog's Find Next always searches down and ignores case, as
    // ReplaceDialog1Replace does.
    SearchGrid(*ReplaceDialog1, false, true);
}

void TfrmTables::SearchGrid(const widgets::FindDialog &Dialog, bool MatchCase, bool Down)
{
    db::DataSet *set = GridDataSet();
    const int field = DBGrid1->selectedField();
    if (!set || !set->active() || field < 0)
        return;
    // Disabling controls keeps the grid from repainting at each row visited; the bookmark lets a
    // failed search put the cursor back where it began.
    set->disableControls();
    SavedBookmark = set->bookmark();
    // Runs on every exit, including an exception. It drops the bookmark, re-enables the grid and
    // sets ContinueSearch, so the next search starts past the row this one stopped on.
    const auto resume = qScopeGuard([&] {
        SavedBookmark.reset();
        set->enableControls();
        ContinueSearch = true;
    });
    // After an earlier search the current row is the last match; without this step the same row
    // would be found again.
    if (ContinueSearch) {
        if (Down)
            set->next();
        else
            set->prior();
    }
    const QString find = MatchCase ? Dialog.FindText() : Dialog.FindText().toUpper();
    bool found = false;
    // Stops at eof when walking down and at bof when walking up.
    while (!found && !(Down && set->eof()) && !(!Down && set->bof())) {
        // Empty find text never matches, so the walk runs to the end and reports no matches.
        found = !find.isEmpty() && SearchedText(*set, field, MatchCase).contains(find);
        if (found)
            break;
        if (Down)
            set->next();
        else
            set->prior();
    }
    // Only a walk that reached an end without a match returns the cursor to the saved row.
    if (!found && (set->eof() || set->bof())) {
        ui::dialogs().showMessage(TranslateText(kNoMatches));
        set->gotoBookmark(*SavedBookmark);
    }
}

void TfrmTables::Replace1Click()
{
    if (RefuseOffDetail())
        return;
    // Reset so the first search after the dialog opens tests the first row itself.
    ContinueSearch = false;
    MakeBackup();
    if (db::DataSet *set = GridDataSet())
        set->first();
    ReplaceDialog1->show();
}

void TfrmTables::ReplaceDialog1ReplaceAll()
{
    db::Table *table = GridTable();
    const int field = DBGrid1->selectedField();
    if (!table || field < 0)
        return;
    // Replace All uses the find text as typed, so its match is case-sensitive, unlike the single
    // Replace's search.
    const QString find = ReplaceDialog1->FindText();
    qint64 changed = 0;
    // Hashed and encrypted values hold no text that a replace could change.
    if (!find.isEmpty() && !Protected(*table, field)) {
        // The key check runs first and the reference check only if keys are free; either refusal
        // stops everything.
        QString refusal = KeysInUse(*table, field, find, ReplaceDialog1->ReplaceText());
        if (refusal.isEmpty())
            refusal = ReferencesToNothing(*table, field, find, ReplaceDialog1->ReplaceText());
        if (!refusal.isEmpty()) {
            ui::dialogs().showMessage(refusal + QLatin1Char('\n')
                                      + TranslateText(QStringLiteral("Nothing was replaced.")));
            return;
        }
        const QString name = QLatin1Char('"') + table->fieldDef(field).name + QLatin1Char('"');
        // The shared query is closed and its parameters cleared so no earlier SQL or values carry
        // into this UPDATE.
        db::Query &qry = DM->qry;
        qry.close();
        qry.setSql(QStringLiteral("UPDATE \"%1\" SET %2 = REPLACE(%2, :find, :replacement) "
                                  "WHERE instr(%2, :find) > 0")
                       .arg(db::tableNameOf(table->tableName()), name));
        qry.clearParams();
        qry.setParam(QStringLiteral("find"), find);
        qry.setParam(QStringLiteral("replacement"), ReplaceDialog1->ReplaceText());
        qry.execSql();
        // The count of changed rows decides the outcome: zero, which includes empty find text and
        // protected fields, shows the no-matches message.
        changed = qry.rowsAffected();
        qry.clearParams();
    }
    if (changed > 0)
        ContinueSearch = true;
    else
        ui::dialogs().showMessage(TranslateText(kNoMatches));
    // Refreshing shows the new values in the grid; it runs even when nothing changed.
    table->refresh();
}

void TfrmTables::ReplaceDialog1Replace()
{
    db::Table *table = GridTable();
    const int field = DBGrid1->selectedField();
    if (!table || !table->active() || field < 0)
        return;
    db::DataSet &set = *table;
    set.disableControls();
    SavedBookmark = set.bookmark();
    const auto resume = qScopeGuard([&] {
        SavedBookmark.reset();
        set.enableControls();
    });
    // Single Replace tests the current row itself, so the match a Find Next stopped on is the one
    // replaced.
    ContinueSearch = false;
    // Upper-cased only for the comparison; the replace itself is given the text as typed.
    const QString find = ReplaceDialog1->FindText().toUpper();
    bool found = false;
    while (!found && !set.eof()) {
        found = !find.isEmpty() && !Protected(set, field)
            && SearchedText(set, field, false).contains(find);
        if (!found)
            set.next();
    }
    if (found) {
        ContinueSearch = true;
        try {
            // A failed edit shows its message and leaves the row unchanged; the guard still
            // restores the grid.
            set.edit();
        } catch (const err::KesError &e) {
            ui::dialogs().messageBox(e.message(), QStringLiteral("Error"), ui::Icon::Error,
                                     ui::Buttons::Ok);
            return;
        }
        db::Field target = set.field(field);
        target.setAsString(ReplaceTextFrom(target.asString(), ReplaceDialog1->FindText(),
                                           ReplaceDialog1->ReplaceText(), 1));
        set.post();
    } else if (set.eof()) {
        ui::dialogs().showMessage(TranslateText(kNoMatches));
        set.gotoBookmark(*SavedBookmark);
    } else {
        set.flushBuffers();
    }
}
