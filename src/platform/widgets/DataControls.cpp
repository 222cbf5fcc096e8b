/*
 * Binds edit controls to one field of a data set's current row through FieldLink. Each control
 * gives its link a callback that shows the field; the link runs it when the source or field is set
 * or the data set reports a change to that field, and the control sends the user's edits back
 * through write(). A write that fails stays pending, and DataEdit and DataComboBox retry it when
 * they lose the focus. The lookup combo box reads its whole list only when its popup opens, a key
 * is pressed or the wheel turns; until then it holds just the current value's row.
 */
#include "platform/widgets/DataControls.h"

#include "platform/errors/Guard.h"
#include "platform/widgets/CharacterLimit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace widgets {

FieldLink::~FieldLink()
{
    db::switchObserved(*this, m_dataSet, nullptr);
}

void FieldLink::setDataSource(db::DataSet *dataSet)
{
    if (db::switchObserved(*this, m_dataSet, dataSet))
        reload();
}

void FieldLink::setDataField(const QString &name)
{
    m_dataField = name;
    reload();
}

int FieldLink::fieldIndex() const
{
    if (!m_dataSet || !m_dataSet->active() || m_dataField.isEmpty())
        return -1;
    return m_dataSet->fieldIndex(m_dataField);
}

QVariant FieldLink::value() const
{
    const int index = fieldIndex();
    // An empty data set in browse mode has no row to read, so the control shows a null value.
    if (index < 0 || (m_dataSet->isEmpty() && m_dataSet->state() == db::DataSetState::Browse))
        return {};
    return m_dataSet->value(index);
}

void FieldLink::recordChanged(db::DataSet &, int field)
{
    // m_writing keeps the link's own write from reloading the control while the user edits it.
    if (!m_writing && (field < 0 || field == fieldIndex()))
        reload();
}

void FieldLink::reload()
{
    // A reload shows the record again, so an earlier failed value is dropped rather than retried.
    m_pending = false;
    try {
        m_show();
    } catch (...) {
        // A row that cannot be read leaves the control as it was; the data set reports its own
        // errors where it is used.
    }
}

void FieldLink::store(const QVariant &value)
{
    const int index = fieldIndex();
    if (index < 0)
        return;
    // m_writing stays set through edit() and setValue(), so any change they report to
    // recordChanged is ignored; it is cleared on both exits.
    m_writing = true;
    const auto resume = [this] { m_writing = false; };
    try {
        const db::DataSetState state = m_dataSet->state();
        if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
            m_dataSet->edit();
        // Set before setValue(), so a throw from it leaves the value to retry; a throw from edit()
        // leaves the pending state as it was.
        m_pending = true;
        m_pendingValue = value;
        m_dataSet->field(index).setValue(value);
        m_pending = false;
    } catch (...) {
        resume();
        throw;
    }
    resume();
}

bool FieldLink::write(const QVariant &value)
{
    // write() turns a failure into false and leaves the value pending; store() and writePending()
    // let it through.
    try {
        store(value);
        return true;
    } catch (...) {
        return false;
    }
}

void FieldLink::writePending()
{
    if (m_pending)
        store(m_pendingValue);
}

void FieldLink::tryWritePending()
{
    if (m_pending)
        write(m_pendingValue);
}

namespace {

// The most characters a control may take for field `index` of `set`: a string field's size, else
// 0 (no limit).
int maxLengthOf(const db::DataSet *set, int index)
{
    if (!set || index < 0)
        return 0;
    const db::FieldDef &def = set->fieldDef(index);
    // e.g. a string field of size 30 allows 30 characters; size 0 or another type gives no limit.
    return def.type == db::FieldType::String && def.size > 0 ? def.size : 0;
}

} // namespace

DataEdit::DataEdit(QWidget *parent)
    : QLineEdit(parent), m_link([this] {
          const QVariant v = m_link.value();
          const QSignalBlocker quiet(this);
          const int index = m_link.fieldIndex();
          // Set again on each show, since the bound field and so its size may have changed.
          limitCharacters(this, maxLengthOf(m_link.dataSource(), index));
          setText(index < 0 || v.isNull() ? QString()
                                          : m_link.dataSource()->field(index).displayText());
      })
{
    connect(this, &QLineEdit::textEdited, this,
            err::guard([this](const QString &text) { m_link.write(text); }));
}

void DataEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_link.tryWritePending();
}

DataCheckBox::DataCheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent), m_link([this] {
          const QSignalBlocker quiet(this);
          setChecked(m_link.value().toBool());
      })
{
    // clicked comes only from the user, not from setChecked(), so a reload never writes back.
    connect(this, &QCheckBox::clicked, this,
            err::guard([this](bool checked) { m_link.write(checked); }));
}

DataComboBox::DataComboBox(const QStringList &items, QWidget *parent)
    : QComboBox(parent), m_link([this] { showValue(); })
{
    setEditable(true);
    addItems(items);
    connect(this, &QComboBox::currentTextChanged, this,
            err::guard([this](const QString &text) { writeText(text); }));
}

bool DataComboBox::numeric()
{
    const int index = m_link.fieldIndex();
    if (index < 0)
        return false;
    const db::FieldType type = m_link.dataSource()->fieldDef(index).type;
    // Integer and Word fields store the item's position in the list instead of its text.
    return type == db::FieldType::Integer || type == db::FieldType::Word;
}

void DataComboBox::showValue()
{
    const QSignalBlocker quiet(this);
    limitCharacters(lineEdit(), maxLengthOf(m_link.dataSource(), m_link.fieldIndex()));
    const QVariant value = m_link.value();
    // e.g. a stored 2 shows the third item's text; a position past the list shows an empty text.
    if (numeric())
        setEditText(value.isNull() ? QString() : itemText(value.toInt()));
    else
        setEditText(value.toString());
}

void DataComboBox::writeText(const QString &text)
{
    if (!numeric()) {
        m_link.write(text);
        return;
    }
    const int item = findText(text);
    // A text that matches no item writes null; e.g. the text of item 1 writes 1.
    m_link.write(item >= 0 ? QVariant(item) : QVariant());
}

void DataComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    m_link.tryWritePending();
}

DataLookupComboBox::DataLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_link([this] { showValue(); })
{
    connect(this, &QComboBox::activated, this, err::guard([this](int index) {
                // activated comes only from the user's choice; the item's data, its key from the
                // list, is written.
                if (index >= 0)
                    m_link.write(itemData(index));
            }));
}

void DataLookupComboBox::setListSource(db::DataSet *list, const QString &keyField,
                                       const QString &listFields)
{
    m_list = list;
    m_keyField = keyField;
    m_listFields = listFields;
    refill();
}

void DataLookupComboBox::refill()
{
    const QSignalBlocker quiet(this);
    clear();
    // The list is read again when next needed; key and shown field indexes are looked up anew, -1
    // for an unknown name.
    m_filled = false;
    m_key = -1;
    m_shown.clear();
    if (m_list && m_list->active()) {
        m_key = m_list->fieldIndex(m_keyField);
        // e.g. "Name; City" shows two fields; names are trimmed and empty parts skipped.
        for (const QString &name : m_listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_shown.push_back(m_list->fieldIndex(name.trimmed()));
    }
    showValue();
}

QString DataLookupComboBox::itemTextOf(const db::DataSet::Row &row) const
{
    QStringList texts;
    for (int field : m_shown)
        if (field >= 0)
            texts << m_list->rowValue(row, field).toString();
    return texts.join(QStringLiteral("  "));
}

void DataLookupComboBox::fillList()
{
    if (m_filled || !m_list || !m_list->active())
        return;
    const QSignalBlocker quiet(this);
    clear();
    QList<QStandardItem *> items;
    const db::DataSet::Row *after = nullptr;
    std::vector<db::DataSet::Row> page;
    // Pages of 256 rows, each after the last row of the one before; a short page ends the loop, so
    // 512 rows take a third, empty read.
    do {
        page = m_list->rowsAfter(after, 256);
        for (const db::DataSet::Row &row : page) {
            auto *item = new QStandardItem(itemTextOf(row));
            item->setData(m_key >= 0 ? m_list->rowValue(row, m_key) : QVariant(), Qt::UserRole);
            items.append(item);
        }
        after = page.empty() ? nullptr : &page.back();
    } while (page.size() == 256);
    if (auto *list = qobject_cast<QStandardItemModel *>(model()))
        list->invisibleRootItem()->appendRows(items);
    m_filled = true;
    showValue();
}

void DataLookupComboBox::showPopup()
{
    // A failed read is caught by the guard and the popup opens anyway.
    err::guarded([this] { fillList(); });
    QComboBox::showPopup();
}

void DataLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    err::guarded([this] { fillList(); });
    QComboBox::keyPressEvent(event);
}

void DataLookupComboBox::wheelEvent(QWheelEvent *event)
{
    err::guarded([this] { fillList(); });
    QComboBox::wheelEvent(event);
}

void DataLookupComboBox::showValue()
{
    const QSignalBlocker quiet(this);
    const QVariant value = m_link.value();
    if (m_filled) {
        // A value not in the list leaves no item chosen, as findData() gives -1.
        setCurrentIndex(value.isNull() ? -1 : findData(value));
        return;
    }
    // Only the current value's row is shown until the whole list is read.
    clear();
    if (value.isNull() || !m_list || !m_list->active() || m_key < 0)
        return;
    db::DataSet::Row row;
    try {
        // The row must hold exactly the value, not only be the row findRow() reached.
        if (!m_list->findRow(m_keyField, value, row) || m_list->rowValue(row, m_key) != value)
            return;
    } catch (...) {
        // A value the key field cannot hold is in no row of the list.
        return;
    }
    addItem(itemTextOf(row), value);
    setCurrentIndex(0);
}

DataRadioGroup::DataRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), m_link([this] { showValue(); }), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // Button ids are list positions: id i writes m_values[i], by default the caption itself.
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    for (const QString &item : items)
        m_values << item;
    // An id past the values list writes a null value.
    connect(m_buttons, &QButtonGroup::idClicked, this,
            err::guard([this](int id) { m_link.write(m_values.value(id)); }));
}

void DataRadioGroup::setValues(const QVariantList &values)
{
    // e.g. {1, 2, 3} makes three buttons write numbers instead of their captions.
    m_values = values;
    showValue();
}

void DataRadioGroup::showValue()
{
    const QVariant value = m_link.value();
    const int chosen = value.isNull() ? -1 : int(m_values.indexOf(value));
    // Exclusivity is lifted while the buttons are set so that all may be unchecked when the value
    // matches none.
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(m_buttons->id(button) == chosen);
    m_buttons->setExclusive(true);
}

} // namespace widgets
