#pragma once

#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"

#include <QTableView>

#include <functional>
#include <set>

// The data manager's Detail grid: a table view over a data set whose first column holds the
// check boxes that select rows; the other columns are the data set's fields. The view's current
// row follows the data set's current row and the other way round. Password hashes show masked,
// card numbers only by their last four characters, card security codes not at all; those
// columns are not edited in the grid.
class QMenu;
class QAction;

// The question before the current record of `set` is deleted: it names the record and what
// still uses it ("Room R101 is used by 8 classes. Delete it?"); "Delete record?" for a record
// without a name.
QString DeleteRecordQuestion(db::DataSet &set);

// How a login's password is set, since the grid does not take one typed: the Password cells'
// hint, and what a try to type one or to post a login without one is told.
QString PasswordHint();

// Why `value` cannot become a login's password in field `def`: it is the grid's mask of a
// password (what a copied row or an exported file holds), or longer than a login takes. Empty
// when it can.
QString PasswordRefusal(const db::FieldDef &def, const QString &value);

// Why `value` cannot be stored in field `def` as it stands ("Description takes at most 30
// characters"), translated; empty when it can. Pasted text is refused rather than cut.
QString TooLongForField(const db::FieldDef &def, const QString &value);

class DetailGridModel : public ui::DataSetModel
{
public:
    explicit DetailGridModel(QObject *parent = nullptr) : ui::DataSetModel(nullptr, parent) { }

    // The column of field `field`, and the field of a column (-1 for the selection column).
    static int columnOf(int field) { return field + 1; }
    static int fieldOf(int column) { return column - 1; }

    // Selected rows by bookmark, in bookmark order.
    const std::set<db::DataSet::Bookmark> &selection() const { return m_selection; }
    bool isSelected(db::DataSet::Bookmark bookmark) const { return m_selection.count(bookmark); }
    void setSelected(db::DataSet::Bookmark bookmark, bool selected);
    void clearSelection();
    // The model row of a bookmark, fetching further pages as needed; -1 when it is not there.
    int rowOf(db::DataSet::Bookmark bookmark);

    // The text the grid shows for field `field` of the current row (masked where it must be).
    static QString shownText(db::DataSet &set, int field);
    // `text`, a value of a field of `def`, as the grid shows it: what is copied or exported.
    static QString shownText(const db::FieldDef &def, const QString &text);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::set<db::DataSet::Bookmark> m_selection;
};

// The Detail grid: moves on Return like Tab, deletes the current record on Ctrl+Delete after
// asking, offers its pop-up menu and edits memo fields in a text box of several lines.
class DetailGrid : public QTableView, private db::DataSetObserver
{
    Q_OBJECT

public:
    explicit DetailGrid(QWidget *parent = nullptr);
    ~DetailGrid() override;
    using QTableView::edit;

    // Binds the grid to a data set (nullptr unbinds it); the selection is emptied.
    void setDataSet(db::DataSet *set);
    db::DataSet *dataSet() const { return m_model->dataSet(); }
    DetailGridModel *gridModel() const { return m_model; }
    // The field of the focused cell; -1 without one.
    int selectedField() const;
    void setSelectedField(int field);

    // Shift-click range selection: every row from the row of the previous click to `row` is
    // marked, and the data set rests on the row of the previous click. Without Shift the data
    // set goes to the clicked row. Either way the click is remembered.
    void rowClicked(int row, bool shift);

    // Ctrl+Delete: after the confirmation (OK and Cancel, Cancel the default) naming the record
    // and what uses it, the record of the focused row is deleted; nothing happens on a data set
    // that cannot be changed.
    void DeleteCurrentRecord();

    // Shows the sort marker on the column of `field`; a click on a title moves the marker only
    // through this.
    void setSortMarker(int field);

    // A click on a column title.
    std::function<void(int field)> OnTitleClick;

    // The pop-up menu: copy the focused cell, paste into it, delete the record, check or
    // uncheck every row.
    QMenu *PopupMenu;
    QAction *CopyCell;
    QAction *PasteCell;
    QAction *DeleteRecord;
    QAction *SelectAll;
    QAction *UnselectAll;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Return in a cell editor ends the edit and goes on to the next cell, as Tab does.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void dataSetChanged(db::DataSet &) override { }
    void recordChanged(db::DataSet &set, int field) override;
    // A login without a password is refused with how to set one.
    void beforePost(db::DataSet &set) override;
    bool isPasswordCell(const QModelIndex &index) const;
    void followDataSet();
    void buildPopupMenu();
    // Every loaded row checked or unchecked.
    void selectAllRows(bool selected);

    DetailGridModel *m_model;
    db::DataSet *m_observed = nullptr;
    bool m_moving = false;
    // The data set's row at the previous click; -1 before any click.
    db::DataSet::Bookmark m_lastClick = -1;
    // The column of the sort marker; -1 while none is shown.
    int m_sortColumn = -1;
    int m_keptColumn = 1;
};
