// The week as a text grid: the hidden grid behind the schedule CSV export, and the grids that the
// reports window and the candidate-schedule preview fill through the same routine.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/PlannerContents.h"
#include "engine/ScheduleGrid.h"
#include "engine/ScheduleScript.h"
#include "engine/SqlValues.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelStrings.h"
#include "mainwindow/ScheduleFillContext.h"
#include "platform/db/Characters.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/ScheduleGridModel.h"
#include "platform/widgets/StringGridWidget.h"

#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// True when the condition names one student: the exact "[StudentID] = " form that Find Next
// builds, matched with its case and spaces, or "studentid=" or "name=" in any case and without
// spaces. For example, "Name='Ann'" matches through its lowered "name=", and "[StudentID] = 'S1'"
// matches through the first test only.
bool namesStudent(const QString &condition)
{
    const QString lower = condition.toLower();
    return condition.contains(QLatin1String("[StudentID] = "))
        || lower.contains(QLatin1String("studentid=")) || lower.contains(QLatin1String("name="));
}

// Holds back the grid's signal per written cell while a fill writes thousands of cells, and
// signals one change of every cell when the fill ends, also when it ends by an error.
class BatchedCellChanges
{
public:
    // The blocker silences the grid from construction on, so even the clearing of the columns
    // sends no signal per cell.
    explicit BatchedCellChanges(widgets::ScheduleGridModel &grid) : m_grid(grid), m_quiet(&grid) { }
    ~BatchedCellChanges()
    {
        // Unblocked first, since a signal sent while still blocked would be dropped and the views
        // would never hear of the fill.
        m_quiet.unblock();
        // An empty grid has no valid corner indexes, so nothing is signalled for it.
        if (m_grid.rowCount() > 0 && m_grid.columnCount() > 0)
            emit m_grid.dataChanged(m_grid.index(0, 0),
                                    m_grid.index(m_grid.rowCount() - 1, m_grid.columnCount() - 1));
    }
    // Not copyable, since a second copy would unblock the grid and signal the change a second
    // time.
    BatchedCellChanges(const BatchedCellChanges &) = delete;
    BatchedCellChanges &operator=(const BatchedCellChanges &) = delete;

private:
    widgets::ScheduleGridModel &m_grid;
    QSignalBlocker m_quiet;
};

// Writes Classes rows into the day columns of a grid laid out for them: each row into every
// column of a day it meets on, with the layout's row starts and the class types' colours of the
// fill's context.
class ClassPlacer
{
public:
    // The placer keeps references to the context's row starts, colours and placed callback, so the
    // context must outlive it; the Classes fields are looked up once here rather than once per
    // row.
    ClassPlacer(widgets::ScheduleGridModel &grid, const std::vector<int> &columns,
                const TScheduleFillContext &context)
        : m_grid(grid), m_columns(columns), m_rowStarts(context.rowStarts),
          m_colors(context.colors), m_placed(context.placed),
          m_classField(DM->tblClasses.fieldByName(QStringLiteral("Class"))),
          m_daysField(DM->tblClasses.fieldByName(QStringLiteral("Days"))),
          m_startField(DM->tblClasses.fieldByName(QStringLiteral("StartTime"))),
          m_endField(DM->tblClasses.fieldByName(QStringLiteral("EndTime"))),
          m_typeField(DM->tblClasses.fieldByName(QStringLiteral("ClassType"))),
          m_colorField(DM->tblClasses.fieldByName(QStringLiteral("Color")))
    {
        // Each column's day is the first two characters of its header cell in row 0, kept in the
        // same order as m_columns. For example, a header "Monday" gives "Mo", which a Days value
        // "MoWe" contains.
        for (const int column : columns)
            m_days << grid.cell(column, 0).left(2);
    }

    // Places the current row of the data module's Classes table.
    void placeCurrentClass()
    {
        const QString days = m_daysField.asString();
        if (meetsAnyDay(days))
            place(m_classField.asString(), days, drawingOfCurrentRow());
    }

    // True when a class of `days` (its Days field) meets a day of the grid's columns.
    bool meetsAnyDay(const QString &days) const
    {
        return std::any_of(m_days.begin(), m_days.end(),
                           [&days](const QString &day) { return days.contains(day); });
    }

    QString daysOfCurrentRow() const { return m_daysField.asString(); }

    // Reads the table's current row, so the caller must have positioned tblClasses on the class
    // first. The start and end times become grid rows through the context's row starts, and the
    // script's expansion becomes one text line per line break.
    TScheduledClass::Drawing drawingOfCurrentRow()
    {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        return {engine::TimeToGridRow(m_rowStarts, false, engine::FieldTimeMs(m_startField)),
                engine::TimeToGridRow(m_rowStarts, true, engine::FieldTimeMs(m_endField)),
                m_colors.of(m_typeField, m_colorField),
                m_script.expandCurrentRow().split(lineBreak)};
    }

    void place(const QString &cls, const QString &days, const TScheduledClass::Drawing &drawing)
    {
        // The placed callback runs once per class, however many of its day columns it fills.
        if (m_placed)
            m_placed(cls);
        // A class with Days "MoWe" on columns for Mo, Tu and We is written into the first and
        // third of them only.
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            if (days.contains(m_days.at(qsizetype(i))))
                engine::PlaceClassInColumn(m_grid, m_columns[i], drawing.startRow, drawing.endRow,
                                           drawing.color, drawing.lines);
    }

private:
    widgets::ScheduleGridModel &m_grid;
    const std::vector<int> &m_columns;
    const std::vector<int> &m_rowStarts;
    const engine::ClassColors &m_colors;
    const std::function<void(const QString &)> &m_placed;
    const db::Field m_classField;
    const db::Field m_daysField;
    const db::Field m_startField;
    const db::Field m_endField;
    const db::Field m_typeField;
    const db::Field m_colorField;
    engine::ScheduleScriptExpander m_script {*DM};
    QStringList m_days;
};

} // namespace

void TForm1::FillScheduleGrid(widgets::ScheduleGridModel &Grid, int Column,
                              const QString &Condition, const QString &ExtraCondition,
                              const QString &ClassList)
{
    FillScheduleColumns(Grid, {Column}, Condition, ExtraCondition, ClassList);
}

void TForm1::FillScheduleColumns(widgets::ScheduleGridModel &Grid, const std::vector<int> &Columns,
                                 const QString &Condition, const QString &ExtraCondition,
                                 const QString &ClassList)
{
    OpenTable(DM->tblClasses);
    // A fresh context is built on every call, so nothing is cached from one call to the next; the
    // overload below lets a run of fills share one context.
    TScheduleFillContext context(*DM, Grid, ExtraCondition);
    FillScheduleColumns(Grid, Columns, Condition, ClassList, context);
}

void TForm1::FillScheduleColumns(widgets::ScheduleGridModel &Grid, const std::vector<int> &Columns,
                                 const QString &Condition, const QString &ClassList,
                                 TScheduleFillContext &Context)
{
    db::Table &tbl = DM->tblClasses;
    OpenTable(tbl);
    // Declared before the clearing, so that one change signal covers the whole fill and is also
    // sent on the early return of the student path or on an exception.
    const BatchedCellChanges batch(Grid);
    const std::vector<engine::ClassPeriod> &periods = Context.periods;
    // The day columns are cleared before placing, so a class that no longer qualifies leaves no
    // trace from an earlier fill.
    for (const int column : Columns)
        engine::ClearDayColumn(Grid, column, periods);
    ui::WaitCursor wait;
    ClassPlacer placer(Grid, Columns, Context);
    if (namesStudent(Condition)) {
        QString condition = Condition;
        // Everything after "name=" with its apostrophes removed is taken as the student's name.
        // For example, "Name='Ann Lee'" becomes "StudentID=" followed by the quoted ID of "Ann
        // Lee", and that rewritten condition is also the key of the context's cache.
        const qsizetype name = condition.toLower().indexOf(QLatin1String("name="));
        if (name >= 0) {
            const QString studentName = condition.mid(name + 5).remove(QLatin1Char('\''));
            condition = QStringLiteral("StudentID=")
                + engine::QuotedSql(DM->GetStudentIDByName(studentName));
        }
        QStringList classes;
        const auto known = Context.studentClasses.constFind(condition);
        // An explicit class list wins over the cached classes, and the cached classes win over a
        // new query.
        if (!ClassList.isEmpty())
            classes = ClassList.split(QLatin1Char(','));
        else if (known != Context.studentClasses.constEnd())
            classes = *known;
        else if (!engine::StudentClassesBy(*DM, condition, *ScheduleFilter, classes))
            ReportRefusedCondition(condition);
        // Only the classes that also pass the context's extra condition are drawn.
        const QSet<QString> passing = Context.passing.of(classes);
        // Selecting the primary index again would read the current row again and tell the
        // table's observers, once for every week a report fills.
        if (!tbl.indexName().isEmpty() || !tbl.indexFieldNames().isEmpty() || tbl.hasRange())
            tbl.setIndexName(QString());
        const db::Field key = tbl.fieldByName(QStringLiteral("Class"));
        for (const QString &cls : classes) {
            // Each class is sought once per context, as the table engine seeks it.
            const QString sought = db::leftCharacters(cls, engine::kKeyWidth);
            auto known = Context.classes.find(sought);
            // When true, findKey has just run, so the table's current row is this class; a cached
            // entry must be sought again before it is drawn.
            const bool current = known == Context.classes.end();
            if (current) {
                std::optional<TScheduledClass> row;
                if (tbl.findKey({cls}))
                    row = TScheduledClass {key.asString(), placer.daysOfCurrentRow(), {}};
                known = Context.classes.insert(sought, row);
            }
            std::optional<TScheduledClass> &row = *known;
            // The test is against the Class value stored in the table, not against the list entry,
            // which may differ from it beyond the key width.
            if (!row || !passing.contains(row->key) || !placer.meetsAnyDay(row->days))
                continue;
            // The drawing is made only for a class that is actually placed, and it is kept in the
            // context, so later weeks of a report reuse it.
            if (!row->drawing) {
                if (!current)
                    tbl.findKey({cls});
                row->drawing = placer.drawingOfCurrentRow();
            }
            placer.place(row->key, row->days, *row->drawing);
        }
        return;
    }
    // For any other condition each passing class is placed as it is visited; the second callback
    // clears the day columns again whenever ForEachClassPassing calls it.
    if (!engine::ForEachClassPassing(
            tbl, Condition, Context.passing.extraCondition(), *ScheduleFilter, true,
            [&] { placer.placeCurrentClass(); },
            [&] {
                for (const int column : Columns)
                    engine::ClearDayColumn(Grid, column, periods);
            }))
        ReportRefusedCondition(Condition);
}

// Converts against the hidden grid's own layout, not against a fill context.
int TForm1::TimeToGridRow(bool IsEnd, int Time)
{
    return engine::TimeToGridRow(StringAlignGrid1->grid(), IsEnd, Time);
}

void TForm1::RefreshScheduleGrid()
{
    ui::WaitCursor wait;
    const QString termCondition = engine::TermCondition(*ScheduleFilter);
    // Day k goes to column k+1. For example, DaysOfWeek "Mon,Tue,Wed" gives columns 2, 3 and 4,
    // and columns 0 and 1 are left untouched.
    const int days = CountFields(AppConfig->DaysOfWeek, QLatin1Char(','));
    std::vector<int> columns;
    for (int k = 1; k <= days; ++k)
        columns.push_back(k + 1);
    // The term condition serves as the extra condition; the class list is empty, so a student
    // condition reads that student's classes itself.
    FillScheduleColumns(StringAlignGrid1->grid(), columns, ScheduleFilter->Filter, termCondition,
                        QString());
    ShowFilterStatus();
}
