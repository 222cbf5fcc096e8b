#pragma once

#include "platform/db/DataSet.h"

#include <QWidget>

#include <array>
#include <functional>

class QToolButton;

namespace widgets {

// A bar of record buttons bound to one data set: first, prior, next, last, insert, delete, edit,
// post, cancel and refresh. Each button is enabled only when its action makes sense in the data
// set's state. An engine error of a button's action goes to the program's error handling. The
// data set must outlive the navigator or be unbound from it first.
class DataNavigator : public QWidget, private db::DataSetObserver
{
    Q_OBJECT

public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, Count };

    explicit DataNavigator(QWidget *parent = nullptr);
    ~DataNavigator() override;

    db::DataSet *DataSource() const { return m_dataSet; }
    void setDataSource(db::DataSet *dataSet);
    QToolButton *button(Button which) const { return m_buttons[size_t(which)]; }
    // Runs a button's action as a click does.
    void BtnClick(Button which);

    // The question before Delete removes the current record; "Delete record?" when unset.
    std::function<QString()> DeleteQuestion;

private:
    void dataSetChanged(db::DataSet &) override { updateButtons(); }
    void recordChanged(db::DataSet &, int) override { updateButtons(); }
    void updateButtons();

    db::DataSet *m_dataSet = nullptr;
    std::array<QToolButton *, Count> m_buttons {};
};

} // namespace widgets
