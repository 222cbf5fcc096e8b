#include "platform/widgets/DBDateTimePicker.h"

#include "platform/errors/Guard.h"

#include <QSignalBlocker>

namespace {

// Keeps the reload step from showing the field while the picker writes it, also when the write
// fails.
class ReloadPause
{
public:
    explicit ReloadPause(bool &reload) : m_reload(reload) { m_reload = false; }
    ~ReloadPause() { m_reload = true; }
    ReloadPause(const ReloadPause &) = delete;
    ReloadPause &operator=(const ReloadPause &) = delete;

private:
    bool &m_reload;
};

} // namespace

TDBDateTimePicker::TDBDateTimePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    // The zero date stands for an empty field: it shows blank, not as a day of 1899.
    setMinimumDate(zeroDate());
    setSpecialValueText(QStringLiteral(" "));
    showDate(emptyDate());
    connect(this, &QDateEdit::dateChanged, this,
            err::guard([this](const QDate &) { DateChange(); }));
}

TDBDateTimePicker::~TDBDateTimePicker()
{
    db::switchObserved(*this, m_dataSet, nullptr);
}

QDate TDBDateTimePicker::zeroDate()
{
    return {1899, 12, 30};
}

void TDBDateTimePicker::setDataSource(db::DataSet *dataSet)
{
    if (db::switchObserved(*this, m_dataSet, dataSet))
        DataChange();
}

void TDBDateTimePicker::setDataField(const QString &name)
{
    m_dataField = name;
    DataChange();
}

void TDBDateTimePicker::setDefaultToday(bool on)
{
    m_defaultToday = on;
    DataChange();
}

int TDBDateTimePicker::fieldIndex() const
{
    if (!m_dataSet || !m_dataSet->active() || m_dataField.isEmpty())
        return -1;
    return m_dataSet->fieldIndex(m_dataField);
}

QDate TDBDateTimePicker::emptyDate() const
{
    return m_defaultToday ? QDate::currentDate() : zeroDate();
}

void TDBDateTimePicker::showDate(const QDate &date)
{
    // The program's own setting of the date is no change by the user.
    const QSignalBlocker quiet(this);
    setDate(date);
}

void TDBDateTimePicker::recordChanged(db::DataSet &, int field)
{
    if (field < 0 || field == fieldIndex())
        DataChange();
}

void TDBDateTimePicker::DataChange()
{
    try {
        const int index = fieldIndex();
        if (index < 0) {
            showDate(emptyDate());
            m_pending = false;
            return;
        }
        if (!m_reload)
            return;
        const db::Field field = m_dataSet->field(index);
        showDate(field.isNull() ? emptyDate() : field.asDate());
        m_pending = false;
    } catch (...) {
        // A row that cannot be read leaves the picker as it was; the data set reports its own
        // errors where it is used.
    }
}

void TDBDateTimePicker::DateChange()
{
    const int index = fieldIndex();
    if (index < 0)
        return;
    const ReloadPause pause(m_reload);
    // Beginning the edit reads the row again; the paused reload keeps the user's date shown.
    const db::DataSetState state = m_dataSet->state();
    if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
        m_dataSet->edit();
    try {
        writeDate(index);
    } catch (...) {
        // Kept as pending: leaving the picker writes it again and keeps the focus if that fails.
    }
}

void TDBDateTimePicker::writeDate(int index)
{
    m_pending = true;
    m_dataSet->field(index).setAsDate(date());
    m_pending = false;
}

void TDBDateTimePicker::focusOutEvent(QFocusEvent *event)
{
    const int index = fieldIndex();
    if (m_pending && index >= 0) {
        const ReloadPause pause(m_reload);
        try {
            writeDate(index);
        } catch (...) {
            setFocus();
        }
    }
    QDateEdit::focusOutEvent(event);
}
