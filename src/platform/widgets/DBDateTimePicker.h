#pragma once

#include "platform/db/DataSet.h"

#include <QDateEdit>

class QCalendarWidget;

// A date picker bound to a date field of a data set's current row. Moving to another row, or a
// change of the row by anyone but the picker, shows the field's date; the user's change of the
// date puts the data set into edit mode and writes the field. The data set must outlive the
// picker or be unbound from it first.
// Besides the picker's own sections, a date may be typed whole in any form ParseTypedDate()
// reads, also into an empty field: the field takes it as soon as the text is a date, so the data
// set is in edit mode and a post keeps it however the picker is left; Return and leaving the
// picker show it in the picker's own form. A text that is no date is refused with a message and
// the field's date shown again; an emptied text empties the field. The calendar is made when it
// first opens; that of an empty field opens on today's month.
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
    void mousePressEvent(QMouseEvent *event) override;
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
    // The text as it is typed: a date goes into the field at once.
    void TextChange(const QString &text);
    // Makes the calendar before it first opens.
    void prepareCalendar();
    // Puts the picker's date into the field, marking it pending until that succeeds.
    void writeDate(int index);
    void showDate(const QDate &date);
    QDate emptyDate() const;

    bool m_reload = true;
    // The picker's date is not yet in the record (its write failed); leaving retries it.
    bool m_pending = false;
    // The field holds a date taken from the text as it was typed, not yet the picker's date.
    bool m_typedTaken = false;
    QCalendarWidget *m_calendar = nullptr;
    db::DataSet *m_dataSet = nullptr;
    QString m_dataField;
    bool m_defaultToday = false;
};
