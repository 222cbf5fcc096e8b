/*
 * Builds the property tables for report objects, bands and the page, turns each table into the
 * rows of its own form, and keeps the three forms in a stack. The selection stored by
 * showSelection (m_objects, m_band) decides which form reload fills and shows. Row numbers match
 * property indexes, so a form's edited signal leads back to the property at that index. That
 * property's setter changes a copy or the selected objects through the document. The document's
 * changed signal then reloads the form.
 */
#include "platform/report/designer/DesignerPropertyPanel.h"

#include "platform/ui/DialogService.h"

#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// A predicate for properties that every thing has; as a template it converts to the
// std::function<bool(const T &)> each table expects.
template<typename T> bool always(const T &)
{
    return true;
}

// The list is copied into a vector held by the lambda, because an initializer_list's elements live
// only until the call returns and the predicate is used long after.
std::function<bool(const ReportObject &)> kinds(std::initializer_list<ObjectKind> list)
{
    return [set = std::vector<ObjectKind>(list)](const ReportObject &o) {
        return std::ranges::find(set, o.kind) != set.end();
    };
}

// Matches every object except those of the given kind; used for the fill and frame rows, which a
// Line object lacks.
std::function<bool(const ReportObject &)> allBut(ObjectKind kind)
{
    return [kind](const ReportObject &o) { return o.kind != kind; };
}

std::function<bool(const Band &)> bandKind(BandKind kind)
{
    return [kind](const Band &b) { return b.kind == kind; };
}

// A property kept in one member of the thing: `access` gives that member, read-only or not.
template<typename V, typename T, typename A>
Property<T> member(const QString &label, PropertyEditor editor, std::function<bool(const T &)> has,
                   A access, QStringList choices = {})
{
    // The one access lambda serves both ways: on a const thing it yields a read-only reference for
    // get, and on a mutable one a writable reference for set. V fixes the QVariant type in both
    // directions, so the value goes in as V and comes back through value<V>().
    return {label,
            editor,
            std::move(has),
            [access](const T &t) { return QVariant::fromValue(V(access(t))); },
            [access](T &t, const QVariant &v) { access(t) = v.value<V>(); },
            std::move(choices)};
}

// A property kept as an enumeration; the form shows its items in the enumeration's order.
template<typename E, typename T, typename A>
Property<T> choice(const QString &label, std::function<bool(const T &)> has, A access,
                   QStringList items)
{
    // The enumeration travels as an int that the form uses as the item index. The items must
    // therefore follow the enumerators' declared order: with Left, Center, Right, Justify, picking
    // "Center" gives 1 and sets E(1).
    return {label,
            PropertyEditor::Choice,
            std::move(has),
            [access](const T &t) { return QVariant(int(access(t))); },
            [access](T &t, const QVariant &v) { access(t) = E(v.toInt()); },
            std::move(items)};
}

// Left and Top use QRectF::moveLeft/moveTop, which keep the size. For a box at left 10 and width
// 50, setting Left to 20 gives a right edge of 70. Width and Height use setWidth/setHeight, which
// keep the left and top edges.
Property<ReportObject> geometry(const QString &label, double (QRectF::*get)() const,
                                void (QRectF::*set)(qreal))
{
    return {label, PropertyEditor::Length, always<ReportObject>,
            [get](const ReportObject &o) { return QVariant((o.geometry.*get)()); },
            [set](ReportObject &o, const QVariant &v) { (o.geometry.*set)(v.toDouble()); }};
}

// Returns the whole file's bytes as a QByteArray variant, or none when the dialog is cancelled
// (empty path) or the file cannot be opened. In the second case the user has already been told
// why.
std::optional<QVariant> choosePicture()
{
    const QString path = ui::dialogs().openFileName(
        DesignerPropertyPanel::tr("Picture"), QString(),
        DesignerPropertyPanel::tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;Any File (*.*)"));
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::dialogs().showMessage(DesignerPropertyPanel::tr("Cannot read picture %1: %2")
                                      .arg(QFileInfo(path).fileName(), file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// The order of entries is the order of the object form's rows, and rowOf finds rows by these
// translated labels. A label changed here must also change where setDataSets looks it up.
std::vector<Property<ReportObject>> objectProperties()
{
    using O = ReportObject;
    const auto text = kinds({ObjectKind::Text});
    const auto chart = kinds({ObjectKind::Chart});
    const auto boxed = allBut(ObjectKind::Line);
    std::vector<Property<O>> p {
        member<QString, O>(
            DesignerPropertyPanel::tr("Name:"), PropertyEditor::Line, always<O>,
            [](auto &o) -> auto & { return o.name; }),
        geometry(DesignerPropertyPanel::tr("Left:"), &QRectF::left, &QRectF::moveLeft),
        geometry(DesignerPropertyPanel::tr("Top:"), &QRectF::top, &QRectF::moveTop),
        geometry(DesignerPropertyPanel::tr("Width:"), &QRectF::width, &QRectF::setWidth),
        geometry(DesignerPropertyPanel::tr("Height:"), &QRectF::height, &QRectF::setHeight),
        member<QString, O>(
            DesignerPropertyPanel::tr("Text:"), PropertyEditor::Lines, text,
            [](auto &o) -> auto & { return o.text; }),
        {DesignerPropertyPanel::tr("Data field:"), PropertyEditor::Choice, text,
         [](const O &o) { return QVariant(o.text); },
         [](O &o, const QVariant &v) {
             // The empty first item stands for no field; choosing it leaves the text.
             if (v.typeId() == QMetaType::QString)
                 o.text = v.toString();
         }},
        member<QString, O>(
            DesignerPropertyPanel::tr("Font:"), PropertyEditor::Font, text,
            [](auto &o) -> auto & { return o.font.family; }),
        member<double, O>(
            DesignerPropertyPanel::tr("Font size:"), PropertyEditor::Number, text,
            [](auto &o) -> auto & { return o.font.size; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Bold"), PropertyEditor::Check, text,
            [](auto &o) -> auto & { return o.font.bold; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Italic"), PropertyEditor::Check, text,
            [](auto &o) -> auto & { return o.font.italic; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Underline"), PropertyEditor::Check, text,
            [](auto &o) -> auto & { return o.font.underline; }),
        member<QColor, O>(
            DesignerPropertyPanel::tr("Text colour:"), PropertyEditor::Color, text,
            [](auto &o) -> auto & { return o.textColor; }),
        choice<HAlign, O>(DesignerPropertyPanel::tr("Horizontal alignment:"), text,
                          [](auto &o) -> auto & { return o.hAlign; },
                          {DesignerPropertyPanel::tr("Left"), DesignerPropertyPanel::tr("Center"),
                           DesignerPropertyPanel::tr("Right"),
                           DesignerPropertyPanel::tr("Justify")}),
        choice<VAlign, O>(DesignerPropertyPanel::tr("Vertical alignment:"), text,
                          [](auto &o) -> auto & { return o.vAlign; },
                          {DesignerPropertyPanel::tr("Top"), DesignerPropertyPanel::tr("Center"),
                           DesignerPropertyPanel::tr("Bottom")}),
        member<bool, O>(
            DesignerPropertyPanel::tr("Word wrap"), PropertyEditor::Check, text,
            [](auto &o) -> auto & { return o.wordWrap; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Stretch to fit"), PropertyEditor::Check, text,
            [](auto &o) -> auto & { return o.stretch; }),
        {DesignerPropertyPanel::tr("Filled"), PropertyEditor::Check, boxed,
         [](const O &o) { return QVariant(o.fill.isValid()); },
         [](O &o, const QVariant &v) {
             // Unticking stores an invalid QColor, which the getter reads as not filled. Ticking
             // keeps a colour that is already set, or else starts with white, so the Fill colour
             // row has a colour to show.
             o.fill = !v.toBool() ? QColor() : o.fill.isValid() ? o.fill : QColor(Qt::white);
         }},
        member<QColor, O>(
            DesignerPropertyPanel::tr("Fill colour:"), PropertyEditor::Color, boxed,
            [](auto &o) -> auto & { return o.fill; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Frame left"), PropertyEditor::Check, boxed,
            [](auto &o) -> auto & { return o.frame.left; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Frame top"), PropertyEditor::Check, boxed,
            [](auto &o) -> auto & { return o.frame.top; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Frame right"), PropertyEditor::Check, boxed,
            [](auto &o) -> auto & { return o.frame.right; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Frame bottom"), PropertyEditor::Check, boxed,
            [](auto &o) -> auto & { return o.frame.bottom; }),
        member<double, O>(
            DesignerPropertyPanel::tr("Line width:"), PropertyEditor::Length, always<O>,
            [](auto &o) -> auto & { return o.frame.width; }),
        member<QColor, O>(
            DesignerPropertyPanel::tr("Line colour:"), PropertyEditor::Color, always<O>,
            [](auto &o) -> auto & { return o.frame.color; }),
        {DesignerPropertyPanel::tr("Load picture..."), PropertyEditor::Button,
         kinds({ObjectKind::Picture}), [](const O &) { return QVariant(); },
         [](O &o, const QVariant &v) {
             // The value is the byte array choosePicture read, and the stored file name is cleared
             // with it.
             o.pictureData = v.toByteArray();
             o.pictureFile.clear();
         }},
        member<bool, O>(
            DesignerPropertyPanel::tr("Keep aspect ratio"), PropertyEditor::Check,
            kinds({ObjectKind::Picture}), [](auto &o) -> auto & { return o.keepAspect; }),
        choice<ChartKind, O>(DesignerPropertyPanel::tr("Chart:"), chart,
                             [](auto &o) -> auto & { return o.chart.kind; },
                             {DesignerPropertyPanel::tr("Bar"), DesignerPropertyPanel::tr("Line"),
                              DesignerPropertyPanel::tr("Pie")}),
        member<QString, O>(
            DesignerPropertyPanel::tr("Chart data set:"), PropertyEditor::EditableChoice, chart,
            [](auto &o) -> auto & { return o.chart.dataSet; }),
        member<QString, O>(
            DesignerPropertyPanel::tr("Label field:"), PropertyEditor::Line, chart,
            [](auto &o) -> auto & { return o.chart.labelField; }),
        member<QString, O>(
            DesignerPropertyPanel::tr("Value field:"), PropertyEditor::Line, chart,
            [](auto &o) -> auto & { return o.chart.valueField; }),
        member<QString, O>(
            DesignerPropertyPanel::tr("Chart title:"), PropertyEditor::Line, chart,
            [](auto &o) -> auto & { return o.chart.title; }),
        member<bool, O>(
            DesignerPropertyPanel::tr("Visible"), PropertyEditor::Check, always<O>,
            [](auto &o) -> auto & { return o.visible; }),
        member<QString, O>(
            DesignerPropertyPanel::tr("Before print:"), PropertyEditor::Lines, always<O>,
            [](auto &o) -> auto & { return o.beforePrint; }),
    };
    // Entry 0 is Name, so it is hidden while several objects are selected; this relies on Name
    // staying first in the list.
    p[0].single = true;
    // The only Button row is "Load picture...", so this gives it the file dialog as the source of
    // its value. The form's own value for a button row is ignored.
    for (Property<O> &property : p)
        if (property.editor == PropertyEditor::Button)
            property.ask = choosePicture;
    return p;
}

// Data set is offered only on MasterData bands, and the condition and paging options only on
// GroupHeader bands. Name and Height are shown for every band.
std::vector<Property<Band>> bandProperties()
{
    using B = Band;
    const auto group = bandKind(BandKind::GroupHeader);
    return {
        member<QString, B>(
            DesignerPropertyPanel::tr("Name:"), PropertyEditor::Line, always<B>,
            [](auto &b) -> auto & { return b.name; }),
        member<double, B>(
            DesignerPropertyPanel::tr("Height:"), PropertyEditor::Length, always<B>,
            [](auto &b) -> auto & { return b.height; }),
        member<QString, B>(
            DesignerPropertyPanel::tr("Data set:"), PropertyEditor::EditableChoice,
            bandKind(BandKind::MasterData), [](auto &b) -> auto & { return b.dataSet; }),
        member<QString, B>(
            DesignerPropertyPanel::tr("Group condition:"), PropertyEditor::Line, group,
            [](auto &b) -> auto & { return b.condition; }),
        member<bool, B>(
            DesignerPropertyPanel::tr("Start a new page"), PropertyEditor::Check, group,
            [](auto &b) -> auto & { return b.startNewPage; }),
        member<bool, B>(
            DesignerPropertyPanel::tr("Keep with data"), PropertyEditor::Check, group,
            [](auto &b) -> auto & { return b.keepWithData; }),
        member<bool, B>(
            DesignerPropertyPanel::tr("Reprint on new page"), PropertyEditor::Check, group,
            [](auto &b) -> auto & { return b.reprintOnNewPage; }),
    };
}

// Every page property applies to the single PageSetup, so each row shows whenever the page form is
// current.
std::vector<Property<PageSetup>> pageProperties()
{
    using P = PageSetup;
    return {
        member<double, P>(
            DesignerPropertyPanel::tr("Paper width:"), PropertyEditor::Length, always<P>,
            [](auto &p) -> auto & { return p.width; }),
        member<double, P>(
            DesignerPropertyPanel::tr("Paper height:"), PropertyEditor::Length, always<P>,
            [](auto &p) -> auto & { return p.height; }),
        member<bool, P>(
            DesignerPropertyPanel::tr("Landscape"), PropertyEditor::Check, always<P>,
            [](auto &p) -> auto & { return p.landscape; }),
        member<double, P>(
            DesignerPropertyPanel::tr("Left margin:"), PropertyEditor::Length, always<P>,
            [](auto &p) -> auto & { return p.marginLeft; }),
        member<double, P>(
            DesignerPropertyPanel::tr("Top margin:"), PropertyEditor::Length, always<P>,
            [](auto &p) -> auto & { return p.marginTop; }),
        member<double, P>(
            DesignerPropertyPanel::tr("Right margin:"), PropertyEditor::Length, always<P>,
            [](auto &p) -> auto & { return p.marginRight; }),
        member<double, P>(
            DesignerPropertyPanel::tr("Bottom margin:"), PropertyEditor::Length, always<P>,
            [](auto &p) -> auto & { return p.marginBottom; }),
    };
}

// Produces one row per property in the same order, so a row index from the form is also an index
// into the property table.
template<typename T> std::vector<PropertyRow> rowsOf(const std::vector<Property<T>> &properties)
{
    std::vector<PropertyRow> rows;
    for (const Property<T> &p : properties) {
        PropertyRow row {p.label, p.editor, p.choices};
        // Number is used only by Font size here; its lower bound becomes 1, while the other rows
        // keep PropertyRow's defaults of 0 to 2000.
        if (p.editor == PropertyEditor::Number)
            row.minimum = 1;
        rows.push_back(row);
    }
    return rows;
}

// The values of each property that all of `things` have; none for the others.
template<typename T>
std::vector<std::optional<QVariantList>> valuesOf(const std::vector<Property<T>> &properties,
                                                  const std::vector<const T *> &things)
{
    // One entry per property, aligned with the form's rows. With one Text object and one Line
    // object selected, "Text:" gets none because the Line lacks it. "Line width:" gets a list of
    // two widths, which the form shows as mixed if they differ. An empty selection hides every
    // row.
    std::vector<std::optional<QVariantList>> values;
    for (const Property<T> &p : properties) {
        const bool shown = !things.empty() && !(p.single && things.size() > 1)
            && std::ranges::all_of(things, [&p](const T *t) { return p.has(*t); });
        if (!shown) {
            values.emplace_back();
            continue;
        }
        QVariantList list;
        for (const T *t : things)
            list << p.get(*t);
        values.emplace_back(std::move(list));
    }
    return values;
}

// The value a button's property asks for, or the value the form gave.
template<typename T>
std::optional<QVariant> askedValue(const Property<T> &property, const QVariant &value)
{
    // Only properties given an ask function, which here means button rows, ignore the form's value
    // and ask the user instead; a cancelled dialog yields none.
    return property.ask ? property.ask() : std::optional<QVariant>(value);
}

} // namespace

// The forms are built from the property tables, so the tables must be initialised first; the
// header declares them before the forms for that reason. The forms are created without a parent
// and get one when added to the stack.
DesignerPropertyPanel::DesignerPropertyPanel(DesignerDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document), m_objectProperties(objectProperties()),
      m_bandProperties(bandProperties()), m_pageProperties(pageProperties()),
      m_stack(new QStackedWidget(this)),
      m_pageForm(new DesignerPropertyForm(rowsOf(m_pageProperties))),
      m_bandForm(new DesignerPropertyForm(rowsOf(m_bandProperties))),
      m_objectForm(new DesignerPropertyForm(rowsOf(m_objectProperties)))
{
    m_stack->addWidget(m_pageForm);
    m_stack->addWidget(m_bandForm);
    m_stack->addWidget(m_objectForm);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    connect(m_objectForm, &DesignerPropertyForm::edited, this,
            &DesignerPropertyPanel::objectEdited);
    connect(m_bandForm, &DesignerPropertyForm::edited, this, &DesignerPropertyPanel::bandEdited);
    connect(m_pageForm, &DesignerPropertyForm::edited, this, &DesignerPropertyPanel::pageEdited);
    // Every change to the document refills the current form from the document, including changes
    // made by these panels' own setters.
    connect(&m_document, &DesignerDocument::changed, this, &DesignerPropertyPanel::reload);
    // The first reload shows the page form, because no objects are stored yet and m_band starts at
    // -1.
    reload();
}

// The constructor puts only the three forms into the stack, so the current widget is always one of
// them.
DesignerPropertyForm *DesignerPropertyPanel::currentForm() const
{
    return static_cast<DesignerPropertyForm *>(m_stack->currentWidget());
}

// Each list starts with an empty item that stands for no choice. Field items show "set.field" and
// carry fieldExpression as their data. For a set Orders with a field Id, the item "Orders.Id"
// carries fieldExpression("Orders", "Id"). The empty item's data is an invalid QVariant, which the
// Data field setter ignores.
void DesignerPropertyPanel::setDataSets(const std::vector<DataSetFields> &dataSets)
{
    QStringList names {QString()};
    QStringList fields {QString()};
    QVariantList expressions {QVariant()};
    for (const DataSetFields &set : dataSets) {
        names << set.name;
        for (const QString &field : set.fields) {
            fields << set.name + '.' + field;
            expressions << fieldExpression(set.name, field);
        }
    }
    m_bandForm->setChoices(m_bandForm->rowOf(tr("Data set:")), names);
    m_objectForm->setChoices(m_objectForm->rowOf(tr("Chart data set:")), names);
    m_objectForm->setChoices(m_objectForm->rowOf(tr("Data field:")), fields, expressions);
    // The forms are loaded again so the new lists show the values the selection already has.
    reload();
}

void DesignerPropertyPanel::showSelection(const std::vector<ObjectRef> &objects, int band)
{
    m_objects = objects;
    m_band = band;
    reload();
}

// Objects, if any are selected, win over the band, and the band wins over the page. Object
// references the document no longer accepts are dropped first. The band index is checked against
// the current bands, because the document may have changed since showSelection.
void DesignerPropertyPanel::reload()
{
    const Template &t = m_document.report();
    std::erase_if(m_objects, [this](ObjectRef r) { return !m_document.isValid(r); });
    if (!m_objects.empty()) {
        std::vector<const ReportObject *> objects;
        for (ObjectRef ref : m_objects)
            objects.push_back(&m_document.object(ref));
        m_objectForm->load(valuesOf(m_objectProperties, objects));
        m_stack->setCurrentWidget(m_objectForm);
    } else if (m_band >= 0 && std::size_t(m_band) < t.bands.size()) {
        m_bandForm->load(valuesOf(m_bandProperties, {&t.bands[std::size_t(m_band)]}));
        m_stack->setCurrentWidget(m_bandForm);
    } else {
        m_pageForm->load(valuesOf(m_pageProperties, {&t.page}));
        m_stack->setCurrentWidget(m_pageForm);
    }
}

// The row indexes the object table directly, since rowsOf kept the order. A button row's value
// comes from askedValue, and nothing happens when the user cancels or no object is selected.
void DesignerPropertyPanel::objectEdited(int row, const QVariant &value)
{
    const Property<ReportObject> &property = m_objectProperties[std::size_t(row)];
    const auto chosen = askedValue(property, value);
    if (!chosen || m_objects.empty())
        return;
    // A single-object property such as Name is set on a copy. setDocument's setObject refuses it
    // when another object has that name, and reload then puts the stored name back into the form.
    if (property.single) {
        ReportObject o = m_document.object(m_objects.front());
        property.set(o, *chosen);
        if (!m_document.setObject(m_objects.front(), o)) {
            ui::dialogs().showMessage(tr("An object named %1 already exists.").arg(o.name));
            reload();
        }
        return;
    }
    // Every selected object gets the same value through one changeObjects call.
    m_document.changeObjects(m_objects, [&](ReportObject &o) { property.set(o, *chosen); });
}

// The stored band index may be out of range after the document changed, so the edit is dropped in
// that case. Otherwise a copy of the band is changed and handed back to the document whole.
void DesignerPropertyPanel::bandEdited(int row, const QVariant &value)
{
    const auto &bands = m_document.report().bands;
    if (m_band < 0 || std::size_t(m_band) >= bands.size())
        return;
    Band band = bands[std::size_t(m_band)];
    m_bandProperties[std::size_t(row)].set(band, value);
    m_document.setBandProperties(m_band, band);
}

// The page is changed on a copy and stored back whole; its changed signal then reloads this form.
void DesignerPropertyPanel::pageEdited(int row, const QVariant &value)
{
    PageSetup page = m_document.report().page;
    m_pageProperties[std::size_t(row)].set(page, value);
    m_document.setPage(page);
}

} // namespace report
