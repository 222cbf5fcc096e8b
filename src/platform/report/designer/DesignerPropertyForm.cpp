/*
 * Builds a scrolling form with one editor per row definition, each editor kept at its row's index.
 * load fills the editors from a list of values per row, hides rows that have none and shows
 * "(several values)" where the values differ. m_loading stops changes made while loading from
 * being reported. User changes come out as edited(row, value) when an edit ends rather than on
 * every keystroke, and the form changes no document itself.
 */
#include "platform/report/designer/DesignerPropertyForm.h"

#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace report {

namespace {

// Dynamic property on color buttons that holds the shown color, so the color dialog opens on it.
const char *const kColorProperty = "color";
// A list in a narrow panel still shows this many characters of its entry.
constexpr int kListMinimumCharacters = 6;

QString severalValues()
{
    return DesignerPropertyForm::tr("(several values)");
}

// With mixed values the button shows the text and no background; an invalid color shows a blank
// button.
void setButtonColor(QPushButton *button, const QColor &color, bool mixed)
{
    button->setProperty(kColorProperty, color);
    button->setText(mixed ? severalValues() : color.isValid() ? color.name() : QString());
    button->setStyleSheet(!mixed && color.isValid()
                              ? QStringLiteral("background-color: %1").arg(color.name())
                              : QString());
}

bool allEqual(const QVariantList &values)
{
    // An empty list counts as all equal, and front() is never read for it; load never passes one
    // because empty rows are hidden.
    return std::all_of(values.begin(), values.end(),
                       [&values](const QVariant &v) { return v == values.front(); });
}

} // namespace

DesignerPropertyForm::DesignerPropertyForm(std::vector<PropertyRow> rows, QWidget *parent)
    : QWidget(parent), m_rows(std::move(rows)), m_form(new QFormLayout), m_area(new QScrollArea)
{
    for (int row = 0; std::size_t(row) < m_rows.size(); ++row) {
        QWidget *editor = makeEditor(row);
        m_editors.push_back(editor);
        // Turning the wheel over the form scrolls it; numbers and lists take the wheel only
        // once the user has clicked or tabbed into them.
        if (qobject_cast<QAbstractSpinBox *>(editor) || qobject_cast<QComboBox *>(editor)) {
            editor->setFocusPolicy(Qt::StrongFocus);
            editor->installEventFilter(this);
        }
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(kListMinimumCharacters);
        }
        if (qobject_cast<QPushButton *>(editor) || qobject_cast<QCheckBox *>(editor))
            editor->setSizePolicy(QSizePolicy::Ignored, editor->sizePolicy().verticalPolicy());
        const PropertyRow &def = m_rows[std::size_t(row)];
        // Check boxes and buttons show the label themselves, so the form row gets none.
        const bool ownsLabel
            = def.editor == PropertyEditor::Check || def.editor == PropertyEditor::Button;
        m_form->addRow(ownsLabel ? QString() : def.label, editor);
    }
    auto *inner = new QWidget;
    inner->setLayout(m_form);
    // The form takes the dock's width: labels go above their fields when both do not fit
    // side by side, and lists shrink to show the start of their entries.
    m_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(true);
    m_area->setWidget(inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
}

QWidget *DesignerPropertyForm::makeEditor(int row)
{
    const PropertyRow &def = m_rows[std::size_t(row)];
    // Every editor reports through this, so signals fired while load or setChoices fill the
    // editors are dropped.
    const auto emitValue = [this, row](const QVariant &value) {
        if (!m_loading)
            emit edited(row, value);
    };
    switch (def.editor) {
    case PropertyEditor::Check: {
        auto *box = new QCheckBox(def.label);
        connect(box, &QCheckBox::clicked, this, [box, emitValue](bool on) {
            // A box made tristate by mixed values stops being tristate after the first click, so
            // later clicks only switch it on and off.
            box->setTristate(false);
            emitValue(on);
        });
        return box;
    }
    case PropertyEditor::Length:
    case PropertyEditor::Number: {
        auto *box = new QDoubleSpinBox;
        box->setRange(def.minimum, def.maximum);
        box->setDecimals(1);
        if (def.editor == PropertyEditor::Length)
            box->setSuffix(QStringLiteral(" mm"));
        box->setKeyboardTracking(false);
        connect(box, &QDoubleSpinBox::editingFinished, this, [this, row, box, emitValue] {
            // While the values are mixed, the box sits at mixedValue and shows its special text,
            // and leaving it there emits nothing. When the values agreed, finishing emits even an
            // unchanged value.
            if (box->value() != mixedValue(row) || box->specialValueText().isEmpty())
                emitValue(box->value());
        });
        return box;
    }
    case PropertyEditor::Line: {
        auto *edit = new QLineEdit;
        connect(edit, &QLineEdit::editingFinished, this, [edit, emitValue] {
            // Only user typing sets isModified, so leaving an untouched field emits nothing.
            // Clearing the flag keeps Return followed by a focus change from emitting twice.
            if (edit->isModified()) {
                edit->setModified(false);
                emitValue(edit->text());
            }
        });
        return edit;
    }
    case PropertyEditor::Lines: {
        auto *edit = new QPlainTextEdit;
        // QPlainTextEdit has no editingFinished signal, so eventFilter reports its text when it
        // loses focus.
        edit->installEventFilter(this);
        return edit;
    }
    case PropertyEditor::Color: {
        auto *button = new QPushButton;
        connect(button, &QPushButton::clicked, this, [button, emitValue] {
            // The dialog starts from the shown color, and an invalid result emits nothing.
            const QColor color
                = ui::dialogs().colorName(button->property(kColorProperty).value<QColor>());
            if (color.isValid())
                emitValue(color);
        });
        return button;
    }
    case PropertyEditor::Choice:
    case PropertyEditor::EditableChoice: {
        auto *combo = new QComboBox;
        combo->addItems(def.choices);
        const bool editable = def.editor == PropertyEditor::EditableChoice;
        combo->setEditable(editable);
        connect(combo, &QComboBox::activated, this, [combo, editable, emitValue](int index) {
            // An editable list reports the item's text; a fixed list reports the item's data when
            // setChoices gave it some, and otherwise the index.
            const QVariant data = combo->itemData(index);
            emitValue(editable             ? QVariant(combo->itemText(index))
                          : data.isValid() ? data
                                           : QVariant(index));
        });
        if (editable)
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [combo, emitValue] {
                if (combo->lineEdit()->isModified()) {
                    combo->lineEdit()->setModified(false);
                    emitValue(combo->currentText());
                }
            });
        return combo;
    }
    case PropertyEditor::Font: {
        auto *combo = new QFontComboBox;
        connect(combo, &QComboBox::activated, this,
                [combo, emitValue](int) { emitValue(combo->currentFont().family()); });
        return combo;
    }
    case PropertyEditor::Button: {
        auto *button = new QPushButton(def.label);
        // A button has no value, so its click is reported as an invalid QVariant.
        connect(button, &QPushButton::clicked, this, [emitValue] { emitValue(QVariant()); });
        return button;
    }
    }
    return nullptr;
}

bool DesignerPropertyForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *editor = qobject_cast<QWidget *>(watched);
        // An unfocused editor hands the wheel to the scroll area's viewport and swallows it, so
        // the form scrolls and the value stays put.
        if (editor && !editor->hasFocus()) {
            QCoreApplication::sendEvent(m_area->viewport(), event);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Only plain-text editors report here. The document's modified flag, which loadRow clears,
    // tells user edits apart from loaded text.
    if (event->type() == QEvent::FocusOut && !m_loading) {
        const auto found = std::ranges::find(m_editors, watched);
        auto *edit = qobject_cast<QPlainTextEdit *>(watched);
        if (found != m_editors.end() && edit && edit->document()->isModified()) {
            edit->document()->setModified(false);
            emit edited(int(found - m_editors.begin()), edit->toPlainText());
        }
    }
    return QWidget::eventFilter(watched, event);
}

double DesignerPropertyForm::mixedValue(int row) const
{
    // One below the row's minimum, a value no user can enter, so the spin box shows its special
    // text there, e.g. minimum 0 gives -1.
    return m_rows[std::size_t(row)].minimum - 1;
}

int DesignerPropertyForm::rowOf(const QString &label) const
{
    const auto found = std::ranges::find_if(
        m_rows, [&label](const PropertyRow &row) { return row.label == label; });
    // The first row whose label matches exactly, or -1 when no row matches.
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

bool DesignerPropertyForm::isRowShown(int row) const
{
    // Reflects rows hidden by load, not whether the form itself is on screen.
    return m_editors[std::size_t(row)]->isVisibleTo(this);
}

void DesignerPropertyForm::setChoices(int row, const QStringList &texts, const QVariantList &data)
{
    auto *combo = qobject_cast<QComboBox *>(m_editors[std::size_t(row)]);
    // An editable list keeps its typed text. A fixed list comes out on its first item until load
    // selects one, and entries beyond `data`'s length get no data, so they report their index.
    m_loading = true;
    const QString text = combo->currentText();
    combo->clear();
    for (qsizetype i = 0; i < texts.size(); ++i)
        combo->addItem(texts[i], data.value(i));
    if (combo->isEditable())
        combo->setEditText(text);
    m_loading = false;
}

void DesignerPropertyForm::load(const std::vector<std::optional<QVariantList>> &values)
{
    m_loading = true;
    for (int row = 0; std::size_t(row) < m_rows.size(); ++row) {
        const auto &rowValues = values[std::size_t(row)];
        // A row with no values, whether nullopt or an empty list, is hidden and its editor keeps
        // its old content; `values` needs one entry per row.
        const bool shown = rowValues && !rowValues->isEmpty();
        m_form->setRowVisible(m_editors[std::size_t(row)], shown);
        if (shown)
            loadRow(row, *rowValues);
    }
    m_loading = false;
}

void DesignerPropertyForm::loadRow(int row, const QVariantList &values)
{
    const PropertyRow &def = m_rows[std::size_t(row)];
    QWidget *editor = m_editors[std::size_t(row)];
    const bool mixed = !allEqual(values);
    const QVariant &value = values.front();
    switch (def.editor) {
    case PropertyEditor::Check: {
        auto *box = static_cast<QCheckBox *>(editor);
        box->setTristate(mixed);
        box->setCheckState(mixed                ? Qt::PartiallyChecked
                               : value.toBool() ? Qt::Checked
                                                : Qt::Unchecked);
        break;
    }
    case PropertyEditor::Length:
    case PropertyEditor::Number: {
        auto *box = static_cast<QDoubleSpinBox *>(editor);
        // The minimum drops to mixedValue only while the values are mixed, and the row's own
        // minimum comes back on the next load that agrees.
        box->setMinimum(mixed ? mixedValue(row) : def.minimum);
        box->setSpecialValueText(mixed ? severalValues() : QString());
        box->setValue(mixed ? mixedValue(row) : value.toDouble());
        break;
    }
    case PropertyEditor::Line: {
        auto *edit = static_cast<QLineEdit *>(editor);
        edit->setText(mixed ? QString() : value.toString());
        edit->setPlaceholderText(mixed ? severalValues() : QString());
        // Clearing the flag keeps the loaded text from being reported when editing ends.
        edit->setModified(false);
        break;
    }
    case PropertyEditor::Lines: {
        auto *edit = static_cast<QPlainTextEdit *>(editor);
        edit->setPlainText(mixed ? QString() : value.toString());
        edit->setPlaceholderText(mixed ? severalValues() : QString());
        edit->document()->setModified(false);
        break;
    }
    case PropertyEditor::Color:
        setButtonColor(static_cast<QPushButton *>(editor), value.value<QColor>(), mixed);
        break;
    case PropertyEditor::Choice: {
        auto *combo = static_cast<QComboBox *>(editor);
        const int byData = combo->findData(value);
        // The value is first looked up as item data and then used as an index, e.g. 2 with no item
        // holding data 2 selects the third item; mixed values select nothing.
        combo->setCurrentIndex(mixed ? -1 : byData >= 0 ? byData : value.toInt());
        break;
    }
    case PropertyEditor::EditableChoice:
        static_cast<QComboBox *>(editor)->setEditText(mixed ? QString() : value.toString());
        break;
    case PropertyEditor::Font: {
        auto *combo = static_cast<QFontComboBox *>(editor);
        // Mixed values leave no font selected.
        if (mixed)
            combo->setCurrentIndex(-1);
        else
            combo->setCurrentFont(QFont(value.toString()));
        break;
    }
    case PropertyEditor::Button:
        break;
    }
}

} // namespace report
