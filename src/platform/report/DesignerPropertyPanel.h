#pragma once

#include "platform/report/DesignerDataTree.h"
#include "platform/report/DesignerDocument.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The properties of what the designer's canvas has selected: one object, a band, or (with
// nothing selected) the page. Each change is one edit of the document: at once for boxes and
// buttons, when the field loses the focus for the texts and numbers.
namespace report {

class DesignerPropertyPanel : public QWidget
{
    Q_OBJECT

public:
    DesignerPropertyPanel(DesignerDocument &document, QWidget *parent = nullptr);

    // The data sets offered for a band and the fields offered as an object's data field.
    void setDataSets(const std::vector<DataSetFields> &dataSets);
    // Shows the object when exactly one is selected, else the band, else the page.
    void showSelection(const std::vector<ObjectRef> &objects, int band);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makePagePage();
    QWidget *makeBandPage();
    QWidget *makeObjectPage();
    void reload();
    void loadObject(const ReportObject &object);
    void commitPage();
    void commitBand();
    void commitObject();
    // The colour dialog on a colour button; true when a colour was chosen.
    bool pickColor(QPushButton *button);
    void choosePicture();
    void chooseDataField(int index);

    DesignerDocument &m_document;
    std::vector<DataSetFields> m_dataSets;
    ObjectRef m_object;
    int m_band = -1;
    bool m_loading = false;
    QString m_shownFamily;

    QStackedWidget *m_stack;
    QWidget *m_pagePage;
    QWidget *m_bandPage;
    QWidget *m_objectPage;

    QDoubleSpinBox *m_pageWidth, *m_pageHeight, *m_marginLeft, *m_marginTop, *m_marginRight,
        *m_marginBottom;
    QCheckBox *m_landscape;

    QLineEdit *m_bandName;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_bandDataSet;
    QLineEdit *m_bandCondition;
    QCheckBox *m_startNewPage;
    QCheckBox *m_keepWithData;
    QCheckBox *m_reprintOnNewPage;

    QLineEdit *m_name;
    QDoubleSpinBox *m_left, *m_top, *m_width, *m_height;
    QPlainTextEdit *m_text;
    QComboBox *m_dataField;
    QFontComboBox *m_fontFamily;
    QDoubleSpinBox *m_fontSize;
    QCheckBox *m_bold, *m_italic, *m_underline;
    QPushButton *m_textColor;
    QCheckBox *m_filled;
    QPushButton *m_fillColor;
    QCheckBox *m_frameLeft, *m_frameTop, *m_frameRight, *m_frameBottom;
    QDoubleSpinBox *m_frameWidth;
    QPushButton *m_frameColor;
    QComboBox *m_hAlign, *m_vAlign;
    QCheckBox *m_wordWrap, *m_stretch, *m_visible;
    QPushButton *m_picture;
    QComboBox *m_chartKind;
    QLineEdit *m_chartDataSet, *m_chartLabel, *m_chartValue, *m_chartTitle;
    QPlainTextEdit *m_script;
};

} // namespace report
