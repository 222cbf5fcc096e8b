#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <vector>

class QFormLayout;
class QScrollArea;

// A form of property rows, each with the editor its kind of value needs. The form shows the
// rows it is given values for and hides the others; several values that differ show as mixed (an
// empty field, a half-ticked box) until the user sets one. A change the user makes is signalled
// at once for boxes, buttons and lists, and when the field is left for texts and numbers.
namespace report {

enum class PropertyEditor {
    Check, // a tick box whose text is the row's label; the value is a bool
    Length, // millimetres, a double
    Number, // a double without a unit
    Line, // a one-line text
    Lines, // a text of several lines
    Color, // a button that opens the colour dialog; a QColor
    Choice, // a list: the chosen item's data, or its index when the items carry none
    EditableChoice, // a list whose text may also be typed; the text
    Font, // a font family's name
    Button, // a button whose label is the row's label; its value comes from elsewhere
};

struct PropertyRow
{
    QString label;
    PropertyEditor editor = PropertyEditor::Line;
    QStringList choices;
    double minimum = 0;
    double maximum = 2000;
};

class DesignerPropertyForm : public QWidget
{
    Q_OBJECT

public:
    explicit DesignerPropertyForm(std::vector<PropertyRow> rows, QWidget *parent = nullptr);

    // One entry per row: the values of the selected things, or none to hide the row.
    void load(const std::vector<std::optional<QVariantList>> &values);
    // The items of a Choice or EditableChoice row, with the data each stands for.
    void setChoices(int row, const QStringList &texts, const QVariantList &data = {});
    QWidget *editor(int row) const { return m_editors[std::size_t(row)]; }
    // The row with that label; -1 for none.
    int rowOf(const QString &label) const;
    bool isRowShown(int row) const;

signals:
    void edited(int row, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeEditor(int row);
    void loadRow(int row, const QVariantList &values);
    // The value of a number row while it shows a mixed value.
    double mixedValue(int row) const;

    std::vector<PropertyRow> m_rows;
    std::vector<QWidget *> m_editors;
    QFormLayout *m_form;
    QScrollArea *m_area;
    bool m_loading = false;
};

} // namespace report
