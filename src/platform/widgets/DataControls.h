#pragma once

#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>

class QButtonGroup;

// Controls bound to one field of a data set's current row. Moving to another row, or a change of
// the row by anyone else, shows the field's value; the user's change puts the data set into edit
// mode and writes the field. A value the field cannot take (letters in a number field) is kept
// in the control and written again when the control loses the focus, where its error is shown.
// The data set must outlive the control or be unbound from it first.
namespace widgets {

// The binding that every data control holds.
class FieldLink : private db::DataSetObserver
{
public:
    explicit FieldLink(std::function<void()> show) : m_show(std::move(show)) { }
    ~FieldLink() override;
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;

    db::DataSet *dataSource() const { return m_dataSet; }
    void setDataSource(db::DataSet *dataSet);
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &name);
    // The bound field's index, -1 while there is none (no data set, closed, no such field).
    int fieldIndex() const;
    // The field's value; a null QVariant without a field.
    QVariant value() const;
    // Writes the user's value (beginning an edit first). False when the field refused it; the
    // value then stays pending for writePending().
    bool write(const QVariant &value);
    // Writes a refused value again; its error passes to the caller. Also done before the data
    // set posts, so a post never stores the field without the user's value.
    void writePending();
    // writePending() that keeps the value pending, unreported, when the field refuses it again:
    // the post reports it, once.
    void tryWritePending();

private:
    void dataSetChanged(db::DataSet &) override { }
    void recordChanged(db::DataSet &set, int field) override;
    void beforePost(db::DataSet &) override { writePending(); }
    void store(const QVariant &value);
    void reload();

    std::function<void()> m_show;
    db::DataSet *m_dataSet = nullptr;
    QString m_dataField;
    bool m_writing = false;
    bool m_pending = false;
    QVariant m_pendingValue;
};

// Takes at most as many characters as its string field keeps.
class DataEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DataEdit(QWidget *parent = nullptr);
    FieldLink &link() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    FieldLink m_link;
};

class DataCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DataCheckBox(const QString &caption, QWidget *parent = nullptr);
    FieldLink &link() { return m_link; }

private:
    FieldLink m_link;
};

// A combo box whose fixed items are offered; any text typed, up to the field's size, may be
// stored in a text field. A number field stores the position of the chosen item.
class DataComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DataComboBox(const QStringList &items, QWidget *parent = nullptr);
    FieldLink &link() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool numeric();
    void showValue();
    void writeText(const QString &text);

    FieldLink m_link;
};

// A combo box listing the rows of another data set: it stores the key field's value and shows
// the list fields ("A;B") of each row. The list is read when the control is bound or refilled.
class DataLookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DataLookupComboBox(QWidget *parent = nullptr);
    FieldLink &link() { return m_link; }
    void setListSource(db::DataSet *list, const QString &keyField, const QString &listFields);
    // Reads the list data set's rows again (it must be open), keeping its current row. Until the
    // list is opened, stepped through or wheeled, only the current value's row is read.
    void refill();
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void showValue();
    // Reads every row of the list once after refill().
    void fillList();
    QString itemTextOf(const db::DataSet::Row &row) const;

    FieldLink m_link;
    db::DataSet *m_list = nullptr;
    QString m_keyField;
    QString m_listFields;
    int m_key = -1;
    std::vector<int> m_shown;
    bool m_filled = false;
};

// A group of radio buttons, one per item; the field holds the chosen item's text, or the item's
// value when values are given (a Boolean field takes true for the first item, false for the
// second).
class DataRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    DataRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);
    FieldLink &link() { return m_link; }
    void setValues(const QVariantList &values);

private:
    void showValue();

    FieldLink m_link;
    QButtonGroup *m_buttons;
    QVariantList m_values;
};

} // namespace widgets
