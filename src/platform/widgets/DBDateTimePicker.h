#pragma once

#include "platform/db/DataSet.h"

#include <QDateEdit>

// A date picker bound to a date field of a data set's current row. Moving to another row, or a
// change of the row by anyone but the picker, shows the field's date; the user's change of the
// date puts the data set into edit mode and writes the field. The data set must outlive the
// picker or be unbound from it first.
// Besides the picker's own sections, a date may be typed whole in any form ParseTypedDate()
// reads, also into an empty field: it is taken on Return and when the focus leaves the picker.
// A text that is no date is refused with a message and the field's date shown again; an emptied
// text empties the field. The calendar of an empty field opens on today's month.
class TDBDateTimePicker : public QDateEdit, private db::DataSetObserver
{
    Q_OBJECT

public:
    explicit TDBDateTimePicker(QWidget *parent = nullptr);
    ~TDBDateTimePicker() override;

    db::DataSet *DataSource() const { return m_dataSet; }
    void setDataSource(db::DataSet *dataSet);
    QString DataField() const { return m_dataField; }
    void setDataField(const QString &name);
    // With no field, or an empty one, the picker shows today instead of the zero date.
    bool DefaultToday() const { return m_defaultToday; }
    void setDefaultToday(bool on);

    // The date an empty or missing field shows: day 0 of the table engine's date count.
    static QDate zeroDate();

    // Takes the typed text as the date (see above); false when it was refused.
    bool commitText();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Any text may be typed; it is judged when it is taken.
    QValidator::State validate(QString &input, int &pos) const override;

private:
    void dataSetChanged(db::DataSet &) override { }
    void recordChanged(db::DataSet &set, int field) override;

    // The bound field's index, -1 while there is none (no data set, closed, no such field).
    int fieldIndex() const;
    // Reload step: shows the field's date unless the picker is writing it itself.
    void DataChange();
    // Write step: the user changed the date.
    void DateChange();
    // Puts the picker's date into the field, marking it pending until that succeeds.
    void writeDate(int index);
    void showDate(const QDate &date);
    QDate emptyDate() const;

    bool m_reload = true;
    // The picker's date is not yet in the record (its write failed); leaving retries it.
    bool m_pending = false;
    db::DataSet *m_dataSet = nullptr;
    QString m_dataField;
    bool m_defaultToday = false;
};
