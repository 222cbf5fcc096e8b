/*
 * Shows one of three form pages beside the designer canvas: the page setup, the current band's
 * properties, or those of a single selected object. reload() fills the chosen page from the
 * document while m_loading is set, so the signals that setting widget values emits do not write
 * back. The commit methods build a changed copy of the page, band or object and hand it to the
 * document as one edit. The document's changed signal calls reload, so every edit, from this panel
 * or from the canvas, refreshes the fields; multi-line texts commit on focus loss through the
 * event filter.
 */
#include "platform/report/DesignerPropertyPanel.h"

#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Dynamic property on a colour button that holds the chosen QColor; the button's text and
// background only mirror it.
const char *const kColorProperty = "color";

// Millimetre spin boxes with one decimal; keyboard tracking is off, so typing does not produce a
// value on every keystroke.
QDoubleSpinBox *lengthBox(double maximum)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0, maximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

void setButtonColor(QPushButton *button, const QColor &color)
{
    button->setProperty(kColorProperty, color);
    // An invalid colour clears the text and style, leaving the button blank.
    button->setText(color.isValid() ? color.name() : QString());
    button->setStyleSheet(color.isValid() ? QStringLiteral("background-color: %1").arg(color.name())
                                          : QString());
}

QColor buttonColor(const QPushButton *button)
{
    // Reads back the colour stored by setButtonColor; a button never set gives an invalid colour.
    return button->property(kColorProperty).value<QColor>();
}

// A form page in a scroll area, so a short panel still reaches every field.
QWidget *scrolled(QFormLayout *form)
{
    auto *inner = new QWidget;
    inner->setLayout(form);
    auto *area = new QScrollArea;
    // Resizable so the form takes the scroll area's width.
    area->setWidgetResizable(true);
    area->setWidget(inner);
    return area;
}

} // namespace

DesignerPropertyPanel::DesignerPropertyPanel(DesignerDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document), m_stack(new QStackedWidget(this))
{
    // The order in the stack does not matter: reload selects pages by widget.
    m_pagePage = makePagePage();
    m_bandPage = makeBandPage();
    m_objectPage = makeObjectPage();
    m_stack->addWidget(m_pagePage);
    m_stack->addWidget(m_bandPage);
    m_stack->addWidget(m_objectPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    connect(&m_document, &DesignerDocument::changed, this, &DesignerPropertyPanel::reload);
    // Initial fill from the document; showSelection later picks the band or object page.
    reload();
}

QWidget *DesignerPropertyPanel::makePagePage()
{
    auto *form = new QFormLayout;
    // Paper sides up to 2000 mm, margins up to 500 mm.
    m_pageWidth = lengthBox(2000);
    m_pageHeight = lengthBox(2000);
    m_landscape = new QCheckBox(tr("Landscape"));
    m_marginLeft = lengthBox(500);
    m_marginTop = lengthBox(500);
    m_marginRight = lengthBox(500);
    m_marginBottom = lengthBox(500);
    form->addRow(tr("Paper width:"), m_pageWidth);
    form->addRow(tr("Paper height:"), m_pageHeight);
    form->addRow(QString(), m_landscape);
    form->addRow(tr("Left margin:"), m_marginLeft);
    form->addRow(tr("Top margin:"), m_marginTop);
    form->addRow(tr("Right margin:"), m_marginRight);
    form->addRow(tr("Bottom margin:"), m_marginBottom);
    // editingFinished fires on Enter or focus loss, so an edited field commits once rather than
    // per keystroke.
    for (auto *box :
         {m_pageWidth, m_pageHeight, m_marginLeft, m_marginTop, m_marginRight, m_marginBottom})
        connect(box, &QDoubleSpinBox::editingFinished, this, &DesignerPropertyPanel::commitPage);
    // toggled also fires when reload sets the check box; commitPage returns early then, because
    // m_loading is set.
    connect(m_landscape, &QCheckBox::toggled, this, &DesignerPropertyPanel::commitPage);
    return scrolled(form);
}

QWidget *DesignerPropertyPanel::makeBandPage()
{
    auto *form = new QFormLayout;
    m_bandName = new QLineEdit;
    m_bandHeight = lengthBox(2000);
    m_bandDataSet = new QComboBox;
    // Editable, so a data set name that is not in the list can be typed.
    m_bandDataSet->setEditable(true);
    m_bandCondition = new QLineEdit;
    m_startNewPage = new QCheckBox(tr("Start a new page"));
    m_keepWithData = new QCheckBox(tr("Keep with data"));
    m_reprintOnNewPage = new QCheckBox(tr("Reprint on new page"));
    form->addRow(tr("Name:"), m_bandName);
    form->addRow(tr("Height:"), m_bandHeight);
    form->addRow(tr("Data set:"), m_bandDataSet);
    form->addRow(tr("Group condition:"), m_bandCondition);
    form->addRow(QString(), m_startNewPage);
    form->addRow(QString(), m_keepWithData);
    form->addRow(QString(), m_reprintOnNewPage);
    connect(m_bandName, &QLineEdit::editingFinished, this, &DesignerPropertyPanel::commitBand);
    connect(m_bandHeight, &QDoubleSpinBox::editingFinished, this,
            &DesignerPropertyPanel::commitBand);
    // Typed names commit through the line edit; picks from the list commit through activated,
    // which fires only on a user choice.
    connect(m_bandDataSet->lineEdit(), &QLineEdit::editingFinished, this,
            &DesignerPropertyPanel::commitBand);
    connect(m_bandDataSet, &QComboBox::activated, this, &DesignerPropertyPanel::commitBand);
    connect(m_bandCondition, &QLineEdit::editingFinished, this, &DesignerPropertyPanel::commitBand);
    for (QCheckBox *flag : {m_startNewPage, m_keepWithData, m_reprintOnNewPage})
        connect(flag, &QCheckBox::toggled, this, &DesignerPropertyPanel::commitBand);
    return scrolled(form);
}

QWidget *DesignerPropertyPanel::makeObjectPage()
{
    auto *form = new QFormLayout;
    m_name = new QLineEdit;
    m_left = lengthBox(2000);
    m_top = lengthBox(2000);
    m_width = lengthBox(2000);
    m_height = lengthBox(2000);
    // The plain-text edits have no editingFinished signal; they commit on focus loss through
    // eventFilter.
    m_text = new QPlainTextEdit;
    m_dataField = new QComboBox;
    m_fontFamily = new QFontComboBox;
    m_fontSize = new QDoubleSpinBox;
    // Font size in points, from 1 to 200.
    m_fontSize->setRange(1, 200);
    m_fontSize->setKeyboardTracking(false);
    m_bold = new QCheckBox(tr("Bold"));
    m_italic = new QCheckBox(tr("Italic"));
    m_underline = new QCheckBox(tr("Underline"));
    m_textColor = new QPushButton;
    m_filled = new QCheckBox(tr("Filled"));
    m_fillColor = new QPushButton;
    m_frameLeft = new QCheckBox(tr("Left"));
    m_frameTop = new QCheckBox(tr("Top"));
    m_frameRight = new QCheckBox(tr("Right"));
    m_frameBottom = new QCheckBox(tr("Bottom"));
    m_frameWidth = lengthBox(20);
    m_frameColor = new QPushButton;
    m_hAlign = new QComboBox;
    // Item order must follow the HAlign values, since indexes and enum values are cast into each
    // other in loadObject and commitObject; the same holds for the vertical and chart lists.
    m_hAlign->addItems({tr("Left"), tr("Center"), tr("Right"), tr("Justify")});
    m_vAlign = new QComboBox;
    m_vAlign->addItems({tr("Top"), tr("Center"), tr("Bottom")});
    m_wordWrap = new QCheckBox(tr("Word wrap"));
    m_stretch = new QCheckBox(tr("Stretch to fit"));
    m_visible = new QCheckBox(tr("Visible"));
    m_picture = new QPushButton(tr("Load picture..."));
    m_chartKind = new QComboBox;
    m_chartKind->addItems({tr("Bar"), tr("Line"), tr("Pie")});
    m_chartDataSet = new QLineEdit;
    m_chartLabel = new QLineEdit;
    m_chartValue = new QLineEdit;
    m_chartTitle = new QLineEdit;
    m_script = new QPlainTextEdit;

    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Left:"), m_left);
    form->addRow(tr("Top:"), m_top);
    form->addRow(tr("Width:"), m_width);
    form->addRow(tr("Height:"), m_height);
    form->addRow(tr("Text:"), m_text);
    form->addRow(tr("Data field:"), m_dataField);
    form->addRow(tr("Font:"), m_fontFamily);
    form->addRow(tr("Font size:"), m_fontSize);
    form->addRow(QString(), m_bold);
    form->addRow(QString(), m_italic);
    form->addRow(QString(), m_underline);
    form->addRow(tr("Text colour:"), m_textColor);
    // The Filled check box serves as the label of the fill colour row.
    form->addRow(m_filled, m_fillColor);
    form->addRow(tr("Frame:"), m_frameLeft);
    form->addRow(QString(), m_frameTop);
    form->addRow(QString(), m_frameRight);
    form->addRow(QString(), m_frameBottom);
    form->addRow(tr("Frame width:"), m_frameWidth);
    form->addRow(tr("Frame colour:"), m_frameColor);
    form->addRow(tr("Horizontal alignment:"), m_hAlign);
    form->addRow(tr("Vertical alignment:"), m_vAlign);
    form->addRow(QString(), m_wordWrap);
    form->addRow(QString(), m_stretch);
    form->addRow(QString(), m_visible);
    form->addRow(tr("Picture:"), m_picture);
    form->addRow(tr("Chart:"), m_chartKind);
    form->addRow(tr("Chart data set:"), m_chartDataSet);
    form->addRow(tr("Label field:"), m_chartLabel);
    form->addRow(tr("Value field:"), m_chartValue);
    form->addRow(tr("Chart title:"), m_chartTitle);
    form->addRow(tr("Before print:"), m_script);

    const auto commit = [this] { commitObject(); };
    for (auto *edit : {m_name, m_chartDataSet, m_chartLabel, m_chartValue, m_chartTitle})
        connect(edit, &QLineEdit::editingFinished, this, commit);
    for (auto *box : {m_left, m_top, m_width, m_height, m_fontSize, m_frameWidth})
        connect(box, &QDoubleSpinBox::editingFinished, this, commit);
    for (auto *check : {m_bold, m_italic, m_underline, m_filled, m_frameLeft, m_frameTop,
                        m_frameRight, m_frameBottom, m_wordWrap, m_stretch, m_visible})
        connect(check, &QCheckBox::toggled, this, commit);
    for (auto *combo : {m_hAlign, m_vAlign, m_chartKind})
        connect(combo, &QComboBox::activated, this, commit);
    // Only a user choice of font commits; setCurrentFont in loadObject does not emit activated.
    connect(m_fontFamily, &QComboBox::activated, this, commit);
    // A colour button commits only when the dialog returns a valid colour, so cancelling leaves
    // the object unchanged.
    for (auto *button : {m_textColor, m_fillColor, m_frameColor})
        connect(button, &QPushButton::clicked, this, [this, button] {
            if (pickColor(button))
                commitObject();
        });
    connect(m_picture, &QPushButton::clicked, this, &DesignerPropertyPanel::choosePicture);
    // Choosing a field replaces the text with that field's expression and commits it.
    connect(m_dataField, &QComboBox::activated, this, &DesignerPropertyPanel::chooseDataField);
    m_text->installEventFilter(this);
    m_script->installEventFilter(this);
    return scrolled(form);
}

bool DesignerPropertyPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_text || watched == m_script))
        commitObject();
    // The event is passed on, so the edits still receive their focus-out.
    return QWidget::eventFilter(watched, event);
}

void DesignerPropertyPanel::setDataSets(const std::vector<DataSetFields> &dataSets)
{
    m_dataSets = dataSets;
    // Refills the data set and field lists from the new names.
    reload();
}

void DesignerPropertyPanel::showSelection(const std::vector<ObjectRef> &objects, int band)
{
    // Several objects or none leave m_object without an object, so reload falls back to the band
    // or the page.
    m_object = objects.size() == 1 ? objects.front() : ObjectRef {};
    m_band = band;
    reload();
}

void DesignerPropertyPanel::reload()
{
    // m_loading blocks the commit methods for the whole fill, since setting widget values emits
    // toggled and similar signals.
    m_loading = true;
    const Template &t = m_document.report();
    // Priority: a valid single object, then a band in range, otherwise the page setup.
    if (m_document.isValid(m_object)) {
        loadObject(m_document.object(m_object));
        m_stack->setCurrentWidget(m_objectPage);
    } else if (m_band >= 0 && std::size_t(m_band) < t.bands.size()) {
        const Band &band = t.bands[std::size_t(m_band)];
        m_bandName->setText(band.name);
        m_bandHeight->setValue(band.height);
        // The list is rebuilt on each reload with an empty first entry for no data set;
        // setEditText shows the band's value even when it is not in the list.
        m_bandDataSet->clear();
        m_bandDataSet->addItem(QString());
        for (const DataSetFields &set : m_dataSets)
            m_bandDataSet->addItem(set.name);
        m_bandDataSet->setEditText(band.dataSet);
        m_bandCondition->setText(band.condition);
        m_startNewPage->setChecked(band.startNewPage);
        m_keepWithData->setChecked(band.keepWithData);
        m_reprintOnNewPage->setChecked(band.reprintOnNewPage);
        m_stack->setCurrentWidget(m_bandPage);
    } else {
        m_pageWidth->setValue(t.page.width);
        m_pageHeight->setValue(t.page.height);
        m_landscape->setChecked(t.page.landscape);
        m_marginLeft->setValue(t.page.marginLeft);
        m_marginTop->setValue(t.page.marginTop);
        m_marginRight->setValue(t.page.marginRight);
        m_marginBottom->setValue(t.page.marginBottom);
        m_stack->setCurrentWidget(m_pagePage);
    }
    m_loading = false;
}

void DesignerPropertyPanel::loadObject(const ReportObject &o)
{
    m_name->setText(o.name);
    m_left->setValue(o.geometry.left());
    m_top->setValue(o.geometry.top());
    m_width->setValue(o.geometry.width());
    m_height->setValue(o.geometry.height());
    m_text->setPlainText(o.text);
    m_dataField->clear();
    m_dataField->addItem(QString());
    for (const DataSetFields &set : m_dataSets)
        for (const QString &field : set.fields)
            m_dataField->addItem(set.name + '.' + field, fieldExpression(set.name, field));
    // Selects the field whose expression equals the text; findData gives -1 when none matches,
    // which max turns into the empty entry at 0.
    m_dataField->setCurrentIndex(std::max(0, m_dataField->findData(o.text)));
    m_fontFamily->setCurrentFont(QFont(o.font.family));
    // Remembers the family the box actually shows, which may be a substitute when the template's
    // font is not installed; commitObject compares against it.
    m_shownFamily = m_fontFamily->currentFont().family();
    m_fontSize->setValue(o.font.size);
    m_bold->setChecked(o.font.bold);
    m_italic->setChecked(o.font.italic);
    m_underline->setChecked(o.font.underline);
    setButtonColor(m_textColor, o.textColor);
    m_filled->setChecked(o.fill.isValid());
    // With no fill the button still holds white, so ticking Filled without picking a colour fills
    // with white.
    setButtonColor(m_fillColor, o.fill.isValid() ? o.fill : QColor(Qt::white));
    m_frameLeft->setChecked(o.frame.left);
    m_frameTop->setChecked(o.frame.top);
    m_frameRight->setChecked(o.frame.right);
    m_frameBottom->setChecked(o.frame.bottom);
    m_frameWidth->setValue(o.frame.width);
    setButtonColor(m_frameColor, o.frame.color);
    // Enum values are used as list indexes; see the item order in makeObjectPage.
    m_hAlign->setCurrentIndex(int(o.hAlign));
    m_vAlign->setCurrentIndex(int(o.vAlign));
    m_wordWrap->setChecked(o.wordWrap);
    m_stretch->setChecked(o.stretch);
    m_visible->setChecked(o.visible);
    m_chartKind->setCurrentIndex(int(o.chart.kind));
    m_chartDataSet->setText(o.chart.dataSet);
    m_chartLabel->setText(o.chart.labelField);
    m_chartValue->setText(o.chart.valueField);
    m_chartTitle->setText(o.chart.title);
    m_script->setPlainText(o.beforePrint);
    // The picture button and chart fields are enabled only for their own kind; the other fields
    // stay enabled for every kind.
    m_picture->setEnabled(o.kind == ObjectKind::Picture);
    const QList<QWidget *> chartFields {m_chartKind, m_chartDataSet, m_chartLabel, m_chartValue,
                                        m_chartTitle};
    for (QWidget *field : chartFields)
        field->setEnabled(o.kind == ObjectKind::Chart);
}

void DesignerPropertyPanel::commitPage()
{
    if (m_loading)
        return;
    // The page is built from the form fields alone rather than copied from the document.
    PageSetup page;
    page.width = m_pageWidth->value();
    page.height = m_pageHeight->value();
    page.landscape = m_landscape->isChecked();
    page.marginLeft = m_marginLeft->value();
    page.marginTop = m_marginTop->value();
    page.marginRight = m_marginRight->value();
    page.marginBottom = m_marginBottom->value();
    m_document.setPage(page);
}

void DesignerPropertyPanel::commitBand()
{
    const auto &bands = m_document.report().bands;
    // m_band is checked against the current band count, which may have shrunk since showSelection.
    if (m_loading || m_band < 0 || std::size_t(m_band) >= bands.size())
        return;
    // Starts from a copy of the band, so members without a field here, such as its objects, are
    // kept.
    Band band = bands[std::size_t(m_band)];
    band.name = m_bandName->text();
    band.height = m_bandHeight->value();
    // The current text of an editable combo box is its edit text, so a typed name is stored.
    band.dataSet = m_bandDataSet->currentText();
    band.condition = m_bandCondition->text();
    band.startNewPage = m_startNewPage->isChecked();
    band.keepWithData = m_keepWithData->isChecked();
    band.reprintOnNewPage = m_reprintOnNewPage->isChecked();
    m_document.setBandProperties(m_band, band);
}

void DesignerPropertyPanel::commitObject()
{
    if (m_loading || !m_document.isValid(m_object))
        return;
    // Starts from the stored object, so its kind, picture and other members without a field are
    // kept.
    ReportObject o = m_document.object(m_object);
    o.name = m_name->text();
    // Geometry fields are millimetres relative to the band.
    o.geometry = QRectF(m_left->value(), m_top->value(), m_width->value(), m_height->value());
    o.text = m_text->toPlainText();
    // The box shows the nearest installed font; the template keeps its own family until the
    // user picks another.
    if (m_fontFamily->currentFont().family() != m_shownFamily)
        o.font.family = m_fontFamily->currentFont().family();
    o.font.size = m_fontSize->value();
    o.font.bold = m_bold->isChecked();
    o.font.italic = m_italic->isChecked();
    o.font.underline = m_underline->isChecked();
    o.textColor = buttonColor(m_textColor);
    // An unticked Filled stores an invalid colour, which means no fill.
    o.fill = m_filled->isChecked() ? buttonColor(m_fillColor) : QColor();
    o.frame.left = m_frameLeft->isChecked();
    o.frame.top = m_frameTop->isChecked();
    o.frame.right = m_frameRight->isChecked();
    o.frame.bottom = m_frameBottom->isChecked();
    o.frame.width = m_frameWidth->value();
    o.frame.color = buttonColor(m_frameColor);
    o.hAlign = HAlign(m_hAlign->currentIndex());
    o.vAlign = VAlign(m_vAlign->currentIndex());
    o.wordWrap = m_wordWrap->isChecked();
    o.stretch = m_stretch->isChecked();
    o.visible = m_visible->isChecked();
    o.chart.kind = ChartKind(m_chartKind->currentIndex());
    o.chart.dataSet = m_chartDataSet->text();
    o.chart.labelField = m_chartLabel->text();
    o.chart.valueField = m_chartValue->text();
    o.chart.title = m_chartTitle->text();
    o.beforePrint = m_script->toPlainText();
    // A false result is reported as a duplicate name, and reload puts the stored values back in
    // the fields.
    if (!m_document.setObject(m_object, o)) {
        ui::dialogs().showMessage(tr("An object named %1 already exists.").arg(o.name));
        reload();
    }
}

bool DesignerPropertyPanel::pickColor(QPushButton *button)
{
    // The dialog starts from the button's colour; an invalid result means it was cancelled.
    const QColor color = ui::dialogs().colorName(buttonColor(button));
    if (!color.isValid())
        return false;
    setButtonColor(button, color);
    // Picking a fill colour also ticks Filled, so the fill takes effect.
    if (button == m_fillColor)
        m_filled->setChecked(true);
    return true;
}

void DesignerPropertyPanel::choosePicture()
{
    if (!m_document.isValid(m_object))
        return;
    const QString path = ui::dialogs().openFileName(
        tr("Picture"), QString(), tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;Any File (*.*)"));
    // A cancelled dialog gives an empty path.
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::dialogs().showMessage(
            tr("Cannot read picture %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
        return;
    }
    ReportObject o = m_document.object(m_object);
    // The picture is embedded as raw bytes and the path cleared, so the template no longer depends
    // on the file.
    o.pictureData = file.readAll();
    o.pictureFile.clear();
    m_document.setObject(m_object, o);
}

void DesignerPropertyPanel::chooseDataField(int index)
{
    const QString expression = m_dataField->itemData(index).toString();
    // The empty first entry carries no data, so choosing it leaves the text as it is.
    if (expression.isEmpty())
        return;
    m_text->setPlainText(expression);
    commitObject();
}

} // namespace report
