#include "platform/widgets/DBDateTimePicker.h"

#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/TypedDate.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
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
    // A typed text is taken whole when it is committed, not read as it grows.
    setKeyboardTracking(false);
    connect(this, &QDateEdit::dateChanged, this,
            err::guard([this](const QDate &) { DateChange(); }));
    connect(lineEdit(), &QLineEdit::textEdited, this,
            err::guard([this](const QString &text) { TextChange(text); }));
}

void TDBDateTimePicker::prepareCalendar()
{
    if (m_calendar)
        return;
    // Asking for the calendar makes it; a form full of pickers would otherwise make one each.
    m_calendar = calendarWidget();
    m_calendar->installEventFilter(this);
}

void TDBDateTimePicker::mousePressEvent(QMouseEvent *event)
{
    prepareCalendar();
    QDateEdit::mousePressEvent(event);
}

bool TDBDateTimePicker::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar shows the picker's date; for an empty field, that of 1899 would help nobody.
    if (event->type() == QEvent::Show && watched == m_calendar && date() == zeroDate()) {
        const QDate today = QDate::currentDate();
        m_calendar->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

QValidator::State TDBDateTimePicker::validate(QString &input, int &pos) const
{
    const QValidator::State state = QDateEdit::validate(input, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

bool TDBDateTimePicker::commitText()
{
    // Whatever the text was, the field now takes the picker's date or the text as a whole.
    m_typedTaken = false;
    const QString text = lineEdit()->text().trimmed();
    const bool empty = date() == zeroDate();
    if (text == (empty ? specialValueText().trimmed() : textFromDateTime(dateTime()).trimmed()))
        return true;
    if (text.isEmpty()) {
        setDate(zeroDate());
        return true;
    }
    const QDate typed = widgets::ParseTypedDate(text);
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate()) {
        // The field keeps its date; the picker shows it again.
        const QDate shown = date();
        showDate(shown == zeroDate() ? maximumDate() : zeroDate());
        showDate(shown);
        ui::dialogs().showMessage(widgets::NotADateMessage(text));
        return false;
    }
    setDate(typed);
    return true;
}

void TDBDateTimePicker::keyPressEvent(QKeyEvent *event)
{
    // Characters go into the text as typed, blanks included; the picker's sections would take
    // a blank or a letter as a step to the next section.
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.front().isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing) {
        QCoreApplication::sendEvent(lineEdit(), event);
        return;
    }
    const bool opening = event->key() == Qt::Key_F4
        || ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
            && (event->modifiers() & Qt::AltModifier));
    if (opening)
        prepareCalendar();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bool taken = false;
        err::guarded([&] { taken = commitText(); });
        // A refused text keeps Return from reaching the window's default button.
        if (!taken)
            return;
    }
    QDateEdit::keyPressEvent(event);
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
        m_typedTaken = false;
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

void TDBDateTimePicker::TextChange(const QString &text)
{
    const int index = fieldIndex();
    // A data set that cannot be changed refuses the date once, when it is committed.
    if (index < 0 || !m_dataSet->canModify())
        return;
    const QDate typed = widgets::ParseTypedDate(text);
    const bool isDate = typed.isValid() && typed > zeroDate() && typed <= maximumDate();
    // Until the text is a date the field keeps the picker's date, which a text taken before may
    // have replaced.
    if (!isDate && !m_typedTaken)
        return;
    const ReloadPause pause(m_reload);
    const db::DataSetState state = m_dataSet->state();
    if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
        m_dataSet->edit();
    if (!isDate) {
        writeDate(index);
        m_typedTaken = false;
        return;
    }
    m_dataSet->field(index).setAsDate(typed);
    m_typedTaken = true;
}

void TDBDateTimePicker::writeDate(int index)
{
    m_pending = true;
    // The zero date is the picker's empty field, never a date to store.
    if (date() == zeroDate())
        m_dataSet->field(index).clear();
    else
        m_dataSet->field(index).setAsDate(date());
    m_pending = false;
}

void TDBDateTimePicker::focusOutEvent(QFocusEvent *event)
{
    err::guarded([this] { commitText(); });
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
