/*
 * Shows a data set in a table view whose column 0 is a check box marking rows by bookmark; the
 * other columns map to fields through DetailGridModel::fieldOf and columnOf. The model masks
 * protected fields and makes them read-only, and the delegate edits memos in a box of several
 * lines and dates as typed text. The view observes its data set and keeps its current cell on the
 * data set's current record through followDataSet. m_moving breaks the loop between the view's own
 * clicks and the record moves they cause. A popup menu and keys add copy, paste, delete and
 * select-all, each run through err::guard.
 */
#include "records/DetailGrid.h"

#include "engine/DataMod.h"
#include "engine/RecordWords.h"
#include "foundation/Include.h"
#include "platform/db/Characters.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/CharacterLimit.h"
#include "platform/widgets/TypedDate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>

namespace {

// How the grid shows a protected field; None for a field shown as it is.
enum class Mask { None, Hidden, LastFour, Stars };

// Only encrypted fields are masked by name, compared ignoring case: CardSecurityCode is hidden,
// CardNumber keeps its last four characters, and any other encrypted field shows as it is.
// Password hashes get stars whatever their name.
Mask maskOf(const db::FieldDef &def)
{
    switch (def.protection) {
    case db::Protection::None:
        return Mask::None;
    case db::Protection::PasswordHash:
        return Mask::Stars;
    case db::Protection::Encrypted:
        break;
    }
    if (def.name.compare(QLatin1String("CardSecurityCode"), Qt::CaseInsensitive) == 0)
        return Mask::Hidden;
    if (def.name.compare(QLatin1String("CardNumber"), Qt::CaseInsensitive) == 0)
        return Mask::LastFour;
    return Mask::None;
}

// With LastFour, "1234567890" becomes "******7890", and a text of four characters or fewer keeps
// all of them with no star. Stars always shows eight stars, so the length of a hash does not show,
// and an empty hash stays empty.
QString masked(Mask mask, const QString &text)
{
    switch (mask) {
    case Mask::None:
        return text;
    case Mask::Hidden:
        return {};
    case Mask::Stars:
        return text.isEmpty() ? QString() : QStringLiteral("********");
    case Mask::LastFour:
        break;
    }
    const qsizetype shown = std::min<qsizetype>(4, text.size());
    return QString(text.size() - shown, QLatin1Char('*')) + text.right(shown);
}

// Memo fields are edited in a text box of several lines, where Return starts a new line. Date
// fields are typed as text in any form a date box takes, also into an empty cell; a text that
// is no date is refused with a message and the cell keeps its date.
class MemoDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Date cells get a plain QLineEdit so any typed form can be parsed. Memos get a QPlainTextEdit
    // four rows tall. Other cells get the base editor, and for string fields of positive size it
    // takes at most that many characters.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (isDate(index))
            return new QLineEdit(parent);
        if (!isMemo(index)) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            // A text cell takes at most as many characters as its field keeps.
            const db::FieldDef *def = fieldOf(index);
            if (auto *line = qobject_cast<QLineEdit *>(editor);
                line && def && def->type == db::FieldType::String && def->size > 0)
                widgets::limitCharacters(line, def->size);
            return editor;
        }
        auto *editor = new QPlainTextEdit(parent);
        editor->setMinimumHeight(option.rect.height() * 4);
        return editor;
    }

    // A memo editor starts at the cell's corner, is at least 240 pixels wide and has its minimum
    // height, so it overlaps the rows below.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        if (!isMemo(index)) {
            QStyledItemDelegate::updateEditorGeometry(editor, option, index);
            return;
        }
        editor->setGeometry(option.rect.x(), option.rect.y(), std::max(option.rect.width(), 240),
                            editor->minimumHeight());
    }

    // A date's line editor starts from the display text, the date as the grid shows it.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            memo->setPlainText(index.data(Qt::EditRole).toString());
        else if (auto *line = qobject_cast<QLineEdit *>(editor); line && isDate(index))
            line->setText(index.data(Qt::DisplayRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            model->setData(index, memo->toPlainText(), Qt::EditRole);
        else if (auto *line = qobject_cast<QLineEdit *>(editor); line && isDate(index))
            setDateData(line->text(), model, index);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Null when the model is not a DetailGridModel, has no data set, or the column maps to no
    // existing field; the callers then treat the cell as an ordinary one.
    static const db::FieldDef *fieldOf(const QModelIndex &index)
    {
        const auto *grid = dynamic_cast<const DetailGridModel *>(index.model());
        const int field = DetailGridModel::fieldOf(index.column());
        if (!grid || !grid->dataSet() || field < 0 || field >= grid->dataSet()->fieldCount())
            return nullptr;
        return &grid->dataSet()->fieldDef(field);
    }

    static bool isMemo(const QModelIndex &index)
    {
        const db::FieldDef *def = fieldOf(index);
        return def && def->type == db::FieldType::Memo;
    }

    static bool isDate(const QModelIndex &index)
    {
        const db::FieldDef *def = fieldOf(index);
        return def && def->type == db::FieldType::Date;
    }

    // A text that is unchanged after trimming writes nothing. A blank text clears the date with a
    // null QVariant.
    static void setDateData(const QString &text, QAbstractItemModel *model,
                            const QModelIndex &index)
    {
        if (text.trimmed() == index.data(Qt::DisplayRole).toString())
            return;
        if (text.trimmed().isEmpty()) {
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        const QDate date = widgets::ParseTypedDate(text);
        if (!date.isValid()) {
            ui::dialogs().showMessage(widgets::NotADateMessage(text));
            return;
        }
        model->setData(index, date, Qt::EditRole);
    }
};

// The row indicator. The base class measures the numbers of the first and the last hundred rows
// for its width on every reload of the rows. The last row's number has the most digits, and digits
// are equally wide in interface fonts, so the first and the last row give that width.
class RowIndicator : public QHeaderView
{
public:
    // Clickable sections, highlighted for the current row.
    explicit RowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    // Rows 0 and count()-1 are measured, skipping hidden ones; an empty grid gives 0x0.
    QSize sizeHint() const override
    {
        QSize size(0, 0);
        const int last = count() - 1;
        for (int row : {0, last})
            if (row >= 0 && !isSectionHidden(row))
                size = size.expandedTo(sectionSizeFromContents(row));
        return size;
    }
};

} // namespace

// Negative bookmarks, rows with no record, are ignored. changed is true only when the set really
// changed, so marking a row twice emits nothing. rowOf may fetch more rows to find the one whose
// check box is repainted.
void DetailGridModel::setSelected(db::DataSet::Bookmark bookmark, bool selected)
{
    if (bookmark < 0)
        return;
    const bool changed
        = selected ? m_selection.insert(bookmark).second : m_selection.erase(bookmark) > 0;
    if (!changed)
        return;
    const int row = rowOf(bookmark);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

// A single dataChanged covers the check cells of all loaded rows.
void DetailGridModel::clearSelection()
{
    m_selection.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// Searches linearly from row 0. On reaching the end of the loaded rows it fetches more, and it
// returns -1 when nothing more can be fetched or a fetch brought no rows. This is why the method
// cannot be const.
int DetailGridModel::rowOf(db::DataSet::Bookmark bookmark)
{
    for (int row = 0;; ++row) {
        if (row == rowCount()) {
            if (!canFetchMore({}))
                return -1;
            fetchMore({});
            if (row == rowCount())
                return -1;
        }
        if (this->bookmark(row) == bookmark)
            return row;
    }
}

// The current record's display text, masked as the grid shows it; ExportToCsv uses the other
// overload the same way.
QString DetailGridModel::shownText(db::DataSet &set, int field)
{
    return shownText(set.fieldDef(field), set.field(field).displayText());
}

QString DetailGridModel::shownText(const db::FieldDef &def, const QString &text)
{
    return masked(maskOf(def), text);
}

// One extra column for the check box, and none at all when the data set has no fields.
int DetailGridModel::columnCount(const QModelIndex &parent) const
{
    const int fields = ui::DataSetModel::columnCount(parent);
    return fields > 0 ? fields + 1 : 0;
}

// Column 0 answers only the check state. Other columns are turned into the base model's index of
// their field. A masked field answers DisplayRole with masked text, and for stars also a tooltip;
// every other role returns empty, so an editor never receives the real value.
QVariant DetailGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == 0)
        return role == Qt::CheckStateRole
            ? QVariant(isSelected(bookmark(index.row())) ? Qt::Checked : Qt::Unchecked)
            : QVariant();
    const QModelIndex source = this->index(index.row(), fieldOf(index.column()));
    const Mask mask = maskOf(dataSet()->fieldDef(source.column()));
    if (mask == Mask::None)
        return ui::DataSetModel::data(source, role);
    if (role == Qt::ToolTipRole && mask == Mask::Stars)
        return PasswordHint();
    if (role != Qt::DisplayRole)
        return {};
    return masked(mask, ui::DataSetModel::data(source, Qt::DisplayRole).toString());
}

// The check-box column has no title; row numbers pass through unchanged.
QVariant DetailGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0)
        return {};
    return ui::DataSetModel::headerData(orientation == Qt::Horizontal ? fieldOf(section) : section,
                                        orientation, role);
}

// The new row's check box cannot be ticked, since there is no record yet to mark. Masked cells can
// be selected but never edited.
Qt::ItemFlags DetailGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return index.row() == newRow() ? Qt::ItemIsEnabled
                                       : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    const QModelIndex source = this->index(index.row(), fieldOf(index.column()));
    if (maskOf(dataSet()->fieldDef(source.column())) != Mask::None)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return ui::DataSetModel::flags(source);
}

// Column 0 accepts only CheckStateRole. Other cells must be editable or checkable, which refuses
// masked cells even when written to directly, and are then written to their field.
bool DetailGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (index.column() == 0) {
        if (role != Qt::CheckStateRole)
            return false;
        setSelected(bookmark(index.row()), value.toInt() == Qt::Checked);
        return true;
    }
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    return ui::DataSetModel::setData(this->index(index.row(), fieldOf(index.column())), value,
                                     role);
}

// The check-box column cannot be sorted.
void DetailGridModel::sort(int column, Qt::SortOrder order)
{
    if (column > 0)
        ui::DataSetModel::sort(fieldOf(column), order);
}

DetailGrid::DetailGrid(QWidget *parent) : QTableView(parent), m_model(new DetailGridModel(this))
{
    setVerticalHeader(new RowIndicator(this));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, err::guard([this](int column) {
                // The header moves its marker on every click; only a sort that took moves it.
                if (m_sortColumn >= 0)
                    horizontalHeader()->setSortIndicator(m_sortColumn, Qt::AscendingOrder);
                // The sort itself is left to OnTitleClick; setSortMarker moves the marker when a
                // sort is made.
                if (column > 0 && OnTitleClick)
                    OnTitleClick(DetailGridModel::fieldOf(column));
            }));
    // A reload of the rows keeps the focused column.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (currentIndex().isValid())
            m_keptColumn = currentIndex().column();
    });
    // After a reload, the cursor goes back to the current record in the kept column.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followDataSet(); });
    setItemDelegate(new MemoDelegate(this));
    setTabKeyNavigation(true);
    buildPopupMenu();
}

void DetailGrid::buildPopupMenu()
{
    PopupMenu = new QMenu(this);
    CopyCell = PopupMenu->addAction(TranslateText(QStringLiteral("&Copy")));
    PasteCell = PopupMenu->addAction(TranslateText(QStringLiteral("&Paste")));
    DeleteRecord = PopupMenu->addAction(TranslateText(QStringLiteral("&Delete Record")));
    PopupMenu->addSeparator();
    SelectAll = PopupMenu->addAction(TranslateText(QStringLiteral("Select &All")));
    UnselectAll = PopupMenu->addAction(TranslateText(QStringLiteral("&Unselect All")));
    // Copies the display text, so a masked cell copies its mask and not its value.
    connect(CopyCell, &QAction::triggered, this, err::guard([this](bool) {
                const QModelIndex cell = currentIndex();
                if (cell.isValid() && cell.column() > 0)
                    QGuiApplication::clipboard()->setText(cell.data().toString());
            }));
    // Only editable cells take a paste, which excludes masked and check-box cells. A text too long
    // for a string field is refused with a message before anything is written.
    connect(PasteCell, &QAction::triggered, this, err::guard([this](bool) {
                const QModelIndex cell = currentIndex();
                if (!cell.isValid() || !(m_model->flags(cell) & Qt::ItemIsEditable))
                    return;
                const QString text = QGuiApplication::clipboard()->text();
                const QString refusal = TooLongForField(
                    m_model->dataSet()->fieldDef(DetailGridModel::fieldOf(cell.column())), text);
                if (!refusal.isEmpty()) {
                    ui::dialogs().showMessage(refusal);
                    return;
                }
                m_model->setData(cell, text, Qt::EditRole);
            }));
    connect(DeleteRecord, &QAction::triggered, this,
            err::guard([this](bool) { DeleteCurrentRecord(); }));
    connect(SelectAll, &QAction::triggered, this,
            err::guard([this](bool) { selectAllRows(true); }));
    connect(UnselectAll, &QAction::triggered, this,
            err::guard([this](bool) { selectAllRows(false); }));
}

// Covers only the rows loaded now; rows not yet fetched keep their marks.
void DetailGrid::selectAllRows(bool selected)
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->setSelected(m_model->bookmark(row), selected);
}

// The column is remembered so that a later header click puts the marker back.
void DetailGrid::setSortMarker(int field)
{
    m_sortColumn = DetailGridModel::columnOf(field);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(m_sortColumn, Qt::AscendingOrder);
}

// Empty when the value fits. Only string fields with a positive size are checked, counted with
// db::characterCount: a size of 10 and a value of 12 characters gives "<name> takes at most 10
// characters".
QString TooLongForField(const db::FieldDef &def, const QString &value)
{
    if (def.type != db::FieldType::String || def.size <= 0 || db::characterCount(value) <= def.size)
        return {};
    return TranslateText(QStringLiteral("%1 takes at most %2 characters"))
        .arg(def.name)
        .arg(def.size);
}

QString PasswordHint()
{
    return TranslateText(QStringLiteral(
        "A password cannot be typed into the grid. Set it by pasting a line such as "
        "\"clerk\",\"password\" with Records > Paste, or by importing a CSV file; a user changes "
        "their own password with File > Change Password."));
}

// For a password-hash field, a value equal to its own masked form, the eight stars, is the mask
// pasted back and is refused by name. Any other value goes on to PasswordTooLongMessage.
QString PasswordRefusal(const db::FieldDef &def, const QString &value)
{
    if (!value.isEmpty() && value == DetailGridModel::shownText(def, value))
        return TranslateText(QStringLiteral("%1 is a hidden password, not one to set; type the "
                                            "password in its place"))
            .arg(value);
    return PasswordTooLongMessage(value);
}

// For a table while DM exists, the first primary index on a single existing field supplies the key
// value for engine::DeleteQuestion. Any other data set gets the plain question.
QString DeleteRecordQuestion(db::DataSet &set)
{
    const auto *table = dynamic_cast<const db::Table *>(&set);
    if (table && DM) {
        for (const db::IndexDef &index : table->definition().indexes) {
            if (!index.primary || index.fieldList().size() != 1)
                continue;
            const int field = set.fieldIndex(index.fieldList().front());
            if (field >= 0)
                return engine::DeleteQuestion(*DM, table->definition().name,
                                              {set.field(field).asString()});
        }
    }
    return TranslateText(QStringLiteral("Delete record?"));
}

// Nothing happens for a missing, inactive, read-only or empty set, or when the focused row's
// record cannot be reached.
void DetailGrid::DeleteCurrentRecord()
{
    db::DataSet *set = dataSet();
    if (!set || !set->active() || !set->canModify() || set->isEmpty())
        return;
    // The record of the focused row, wherever the keyboard has taken it.
    if (currentIndex().isValid() && !set->gotoBookmark(m_model->bookmark(currentIndex().row())))
        return;
    if (ui::dialogs().confirmDestructive(DeleteRecordQuestion(*set), ui::Buttons::OkCancel)
        != ui::Answer::Ok)
        return;
    set->remove();
}

// Plain Enter outside editing moves to the next cell as Tab does; Enter with a modifier goes to
// the base view. Ctrl+Delete deletes the current record.
void DetailGrid::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && state() != EditingState) {
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        err::guarded([this] { DeleteCurrentRecord(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

// False for the check-box column, for an inactive set and for fields out of range.
bool DetailGrid::isPasswordCell(const QModelIndex &index) const
{
    const db::DataSet *set = dataSet();
    const int field = index.isValid() ? DetailGridModel::fieldOf(index.column()) : -1;
    return set && set->active() && field >= 0 && field < set->fieldCount()
        && set->fieldDef(field).protection == db::Protection::PasswordHash;
}

bool DetailGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A try to type a password is told how to set one rather than ignored.
    if ((trigger & (DoubleClicked | EditKeyPressed | AnyKeyPressed)) && isPasswordCell(index)) {
        ui::dialogs().showMessage(PasswordHint());
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

// A required password cannot be typed into the grid, so an empty one stops the post with a message
// that says how to set it.
void DetailGrid::beforePost(db::DataSet &set)
{
    for (int i = 0; i < set.fieldCount(); ++i) {
        const db::FieldDef &def = set.fieldDef(i);
        if (def.protection == db::Protection::PasswordHash && def.required
            && set.field(i).asString().isEmpty())
            throw err::DataSetError(QStringLiteral("Field '%1' must have a value.").arg(def.name)
                                    + QLatin1Char(' ') + PasswordHint());
    }
}

// Enables the entries for the current cell, not for the cell under the mouse.
void DetailGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex cell = currentIndex();
    const bool changeable = dataSet() && dataSet()->active() && dataSet()->canModify();
    CopyCell->setEnabled(cell.isValid() && cell.column() > 0);
    PasteCell->setEnabled(cell.isValid() && (m_model->flags(cell) & Qt::ItemIsEditable));
    DeleteRecord->setEnabled(changeable && !dataSet()->isEmpty());
    PopupMenu->popup(event->globalPos());
}

// Return ends a line edit with SubmitModelCache; turning that into EditNextItem moves to the next
// cell and opens its editor, as Tab does.
void DetailGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor,
                            hint == QAbstractItemDelegate::SubmitModelCache
                                ? QAbstractItemDelegate::EditNextItem
                                : hint);
}

// Unregisters, so the data set does not call a destroyed grid.
DetailGrid::~DetailGrid()
{
    if (m_observed)
        m_observed->removeObserver(this);
}

// The old set's observer is removed and its bookmarks in the selection and m_lastClick are dropped
// before the model switches, since they mean nothing in the new set. The kept column goes back to
// the first field column. The sort marker is shown only when the table's index field names resolve
// to a field.
void DetailGrid::setDataSet(db::DataSet *set)
{
    if (m_observed)
        m_observed->removeObserver(this);
    m_observed = set;
    m_lastClick = -1;
    m_keptColumn = 1;
    m_model->clearSelection();
    m_model->setDataSet(set);
    if (m_observed)
        m_observed->addObserver(this);
    // The marker shows the order of the table now shown, if a title click gave it one.
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    const auto *table = dynamic_cast<const db::Table *>(set);
    if (table && table->active() && !table->indexFieldNames().isEmpty()) {
        const int field = table->fieldIndex(table->indexFieldNames());
        if (field >= 0)
            setSortMarker(field);
    }
    followDataSet();
}

// Falls back to field 0 when no field cell is current, or -1 when there is no active set with
// fields.
int DetailGrid::selectedField() const
{
    const QModelIndex current = currentIndex();
    const int field = current.isValid() ? DetailGridModel::fieldOf(current.column()) : -1;
    if (field >= 0)
        return field;
    return dataSet() && dataSet()->active() && dataSet()->fieldCount() > 0 ? 0 : -1;
}

// Stays on the current row, or row 0 when none is current.
void DetailGrid::setSelectedField(int field)
{
    const int row = std::max(0, currentIndex().row());
    setCurrentIndex(m_model->index(row, DetailGridModel::columnOf(field)));
}

// Only a change reported with a negative field moves the cursor; a change to one field leaves it
// where it is.
void DetailGrid::recordChanged(db::DataSet &, int field)
{
    if (field < 0)
        followDataSet();
}

// Puts the view's current cell on the data set's current row, keeping the column; on the new
// record's row while one is made, so that what is typed goes into it.
void DetailGrid::followDataSet()
{
    db::DataSet *set = dataSet();
    if (m_moving || !set || !set->active())
        return;
    // While a record is being inserted and the model shows its new row, the cursor goes there.
    // Otherwise it moves only while browsing a set that has rows.
    const bool making = set->state() == db::DataSetState::Insert && m_model->newRow() >= 0;
    if (!making && (set->isEmpty() || set->state() != db::DataSetState::Browse))
        return;
    const int row = making ? m_model->newRow() : m_model->rowOf(set->bookmark());
    if (row < 0)
        return;
    // Never the check-box column: a current column of 0 becomes 1.
    const int column
        = std::max(1, currentIndex().isValid() ? currentIndex().column() : m_keptColumn);
    // Any call back into followDataSet during the move returns at once.
    m_moving = true;
    setCurrentIndex(m_model->index(row, column));
    m_moving = false;
}

// A Shift-click after an earlier click marks every row between the two and moves the record back
// to the earlier one. m_lastClick stays as it was, so clicking row 3 and then Shift-clicking row 7
// marks rows 3 to 7, and a further Shift-click ranges from row 3 again.
void DetailGrid::rowClicked(int row, bool shift)
{
    db::DataSet *set = dataSet();
    if (!set || !set->active())
        return;
    const db::DataSet::Bookmark clicked = m_model->bookmark(row);
    if (clicked < 0)
        return;
    if (shift && m_lastClick >= 0) {
        const int from = m_model->rowOf(m_lastClick);
        if (from >= 0) {
            for (int r = std::min(from, row); r <= std::max(from, row); ++r)
                m_model->setSelected(m_model->bookmark(r), true);
            set->gotoBookmark(m_lastClick);
            return;
        }
    }
    set->gotoBookmark(clicked);
    m_lastClick = clicked;
}

// m_moving stays set while rowClicked moves the record, so followDataSet does not move the view's
// cell again; the scope guard clears it however rowClicked ends.
void DetailGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // The range is marked by the grid itself; the view's own handling of Shift would only
    // select cells.
    if (index.isValid() && !(shift && index.column() > 0))
        QTableView::mousePressEvent(event);
    if (!index.isValid())
        return;
    m_moving = true;
    const auto resume = qScopeGuard([this] { m_moving = false; });
    err::guarded([&] { rowClicked(index.row(), shift); });
}
