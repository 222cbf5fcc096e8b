#include "records/fTables.h"

#include "engine/DataMod.h"
#include "engine/RecordWords.h"
#include "foundation/Include.h"
#include "foundation/VelData.h"
#include "foundation/VelStrings.h"
#include "platform/db/Database.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/ColorNumber.h"
#include "records/DetailGrid.h"
#include "records/RecordDeletes.h"
#include "records/fDaySelect.h"
#include "records/fSelector.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// One copied row: every field as text, quoted, with inner quotes doubled, joined by ",". Card
// numbers, card security codes and password hashes are copied as the grid shows them.
QString RowAsCsv(db::DataSet &set)
{
    QStringList values;
    for (int i = 0; i < set.fieldCount(); ++i) {
        QString text = DetailGridModel::shownText(set.fieldDef(i), set.field(i).asString());
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        values << QLatin1Char('"') + text + QLatin1Char('"');
    }
    return values.join(QLatin1Char(','));
}

// Why the pasted `value` cannot go into field `def` as it stands; empty when it can.
QString PasteRefusal(const db::FieldDef &def, const QString &value)
{
    return def.protection == db::Protection::PasswordHash ? PasswordRefusal(def, value)
                                                          : TooLongForField(def, value);
}

// The text field `def` is given for the pasted `value`: a login password in the form every
// password is kept in.
QString PastedValue(const db::FieldDef &def, const QString &value)
{
    return def.protection == db::Protection::PasswordHash && !value.isEmpty()
        ? StoredPasswordText(value)
        : value;
}

} // namespace

void TfrmTables::InsertRecord1Click()
{
    db::DataSet *set = NavigatorDataSet();
    if (!set)
        return;
    set->insert();
    // The keyboard goes to the new record, so that what is typed next fills it.
    if (OnDetailTab()) {
        DBGrid1->setSelectedField(0);
        DBGrid1->setFocus();
        return;
    }
    for (QWidget *control : PageControl1->currentWidget()->findChildren<QWidget *>())
        if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)
            && control->isVisibleTo(PageControl1->currentWidget())) {
            control->setFocus();
            return;
        }
}

void TfrmTables::DeleteSelectedRecords1Click()
{
    if (RefuseOffDetail())
        return;
    DeleteSelection(false);
}

bool TfrmTables::DeleteSelection(bool Cut)
{
    db::DataSet *set = GridDataSet();
    DetailGridModel &grid = *DBGrid1->gridModel();
    if (!set || grid.selection().empty()) {
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("No records are selected. Select records by checking to "
                                         "box to the left of the desired records.")));
        return false;
    }
    const std::set<db::DataSet::Bookmark> selected = grid.selection();
    if (ui::dialogs().confirmDestructive(DeleteSelectedQuestion(*set, selected, Cut),
                                         ui::Buttons::OkCancel)
        != ui::Answer::Ok)
        return false;
    DeleteSelectedRows(*set, selected);
    grid.clearSelection();
    return true;
}

void TfrmTables::DeleteAllRecords1Click()
{
    db::DataSet *set = NavigatorDataSet();
    if (!set)
        return;
    const QString name = OnDetailTab() ? ViewCaption(ViewIndex())
                                       : PageControl1->tabText(PageControl1->currentIndex());
    const auto *table = dynamic_cast<const db::Table *>(set);
    const QString question = table ? engine::DeleteAllQuestion(*DM, table->definition().name, name)
                                   : TranslateText(QStringLiteral("Delete all records in the"))
            + QLatin1Char(' ') + name + QLatin1Char(' ') + TranslateText(QStringLiteral("table?"));
    if (ui::dialogs().confirmDestructive(question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    // A failed backup has been reported and does not stop the deletion.
    MakeBackup();
    const ui::WaitCursor wait;
    DeleteAllRecords(*set);
}

void TfrmTables::CopySelectedRows(bool Cut)
{
    QStringList lines;
    if (db::DataSet *set = GridDataSet())
        for (db::DataSet::Bookmark bookmark : DBGrid1->gridModel()->selection())
            if (set->gotoBookmark(bookmark))
                lines << RowAsCsv(*set);
    // A cut is a copy followed by Delete Selected Records, its question included: the clipboard
    // takes the rows only once they are gone, and nothing is taken when the question is not
    // answered OK.
    if (Cut && !lines.isEmpty() && !DeleteSelection(true))
        return;
    QGuiApplication::clipboard()->setText(
        lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TfrmTables::Paste1Click()
{
    db::Table *table = GridTable();
    if (!table)
        return;
    QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    // A text ending in a line break has no line after it.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    const auto refuse = [](const QStringList &refusals) {
        ui::dialogs().showMessage(
            refusals.join(QLatin1Char('\n')) + QLatin1Char('\n')
            + TranslateText(QStringLiteral("Nothing of the clipboard was pasted.")));
    };
    const auto lineRefusal = [](qsizetype n, const QString &why) {
        return TranslateText(QStringLiteral("Line %1: %2")).arg(n + 1).arg(why);
    };
    // A value that cannot be stored as it stands refuses the whole paste: nothing is cut quietly.
    QStringList refusals;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        for (int i = 0; i < table->fieldCount(); ++i) {
            const QString why
                = PasteRefusal(table->fieldDef(i), GetCsvField(lines[n], QLatin1Char(','), i));
            if (!why.isEmpty())
                refusals << lineRefusal(n, why);
        }
    }
    if (!refusals.isEmpty()) {
        refuse(refusals);
        return;
    }
    // The rows are posted in one transaction: a row the table refuses (a key another row has, a
    // required field left empty) takes the lines before it back with it.
    QString refusal;
    {
        db::Transaction transaction(table->database());
        qsizetype n = 0;
        try {
            for (; n < lines.size(); ++n) {
                table->append();
                if (!lines[n].trimmed().isEmpty())
                    for (int i = 0; i < table->fieldCount(); ++i)
                        table->field(i).setAsString(PastedValue(
                            table->fieldDef(i), GetCsvField(lines[n], QLatin1Char(','), i)));
                table->post();
            }
            transaction.commit();
        } catch (const err::KesError &e) {
            table->cancel();
            const auto *duplicate = dynamic_cast<const db::KeyViolationError *>(&e);
            refusal = lineRefusal(n, duplicate ? duplicate->phrase() : e.message());
        }
    }
    if (!refusal.isEmpty())
        refuse({refusal});
    else
        table->flushBuffers();
}

void TfrmTables::DBGrid1TitleClick(int Field)
{
    auto *table = dynamic_cast<db::Table *>(GridDataSet());
    if (!table || ViewIndex() >= vSecurity || Field < 0)
        return;
    try {
        table->setIndexFieldNames(table->fieldDef(Field).name);
        DBGrid1->setSortMarker(Field);
    } catch (const err::KesError &) {
        // A column without an index keeps the order and the markers it has.
    }
}

void TfrmTables::SetListField(const QString &Field, const QString &Text)
{
    db::DataSet *set = NavigatorDataSet();
    const db::DataSetState state = set->state();
    if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
        set->edit();
    set->fieldByName(Field).setAsString(Text);
}

void TfrmTables::btnClassDaysClick()
{
    db::DataSet *set = NavigatorDataSet();
    set->edit();
    SetListField(QStringLiteral("Days"),
                 SelectDays(set->fieldByName(QStringLiteral("Days")).asString()));
}

void TfrmTables::btnRequirementDaysClick()
{
    btnClassDaysClick();
}

void TfrmTables::btnPreReqsClick()
{
    db::DataSet *set = NavigatorDataSet();
    const db::DataSet::Bookmark here = set->bookmark();
    const QString list = SelectClassTypes(set->fieldByName(QStringLiteral("PreReqs")).asString());
    SetListField(QStringLiteral("PreReqs"), list);
    set->post();
    set->gotoBookmark(here);
}

void TfrmTables::btnQualificationsClick()
{
    db::DataSet *set = NavigatorDataSet();
    SetListField(
        QStringLiteral("ClassQualifications"),
        SelectClassTypes(set->fieldByName(QStringLiteral("ClassQualifications")).asString()));
}

namespace {

void PickColor(db::DataSet &set)
{
    const db::Field field = set.fieldByName(QStringLiteral("Color"));
    const QColor chosen
        = ui::dialogs().colorName(widgets::toQColor(widgets::ColorNumber(field.asInteger())));
    if (!chosen.isValid())
        return;
    const db::DataSetState state = set.state();
    if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
        set.edit();
    set.fieldByName(QStringLiteral("Color")).setAsInteger(widgets::toColorNumber(chosen));
}

} // namespace

void TfrmTables::btnClassColorClick()
{
    PickColor(*NavigatorDataSet());
}

void TfrmTables::btnClassTypeColorClick()
{
    PickColor(*NavigatorDataSet());
}

void TfrmTables::DataViews1Click()
{
    ui::help().showContext(HelpContext);
}

void TfrmTables::DBEngineManual1Click()
{
    ui::help().showIndex();
}

QString SelectDays(const QString &CurrentDays)
{
    TfrmDaySelect dialog;
    for (int i = 0; i < dialog.lboxDays->count(); ++i) {
        QListWidgetItem *item = dialog.lboxDays->item(i);
        item->setSelected(CurrentDays.contains(item->text()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return CurrentDays;
    return dialog.SelectedItems().join(QLatin1Char(','));
}

QString SelectClassTypes(const QString &CurrentList)
{
    TfrmSelector dialog;
    frmSelector = &dialog;
    const auto release = qScopeGuard([] { frmSelector = nullptr; });
    dialog.LoadClassTypes();
    QStringList current;
    for (int i = 0; i < CountFields(CurrentList, QLatin1Char(',')); ++i)
        current << GetCsvField(CurrentList, QLatin1Char(','), i);
    for (int i = 0; i < dialog.lbSelections->count(); ++i) {
        QListWidgetItem *item = dialog.lbSelections->item(i);
        item->setSelected(current.contains(item->text()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return CurrentList;
    return dialog.SelectedItems().join(QLatin1Char(','));
}
