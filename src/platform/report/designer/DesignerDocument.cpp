/*
 * Holds the edited template as a plain value, with its last saved copy, its file path and undo and
 * redo stacks of whole template copies. Each mutating method writes its change as a lambda that
 * edit runs on a copy. edit commits the copy as one undo step only when it differs from the
 * current template, then clears redo and emits changed. replace and save reset the saved copy that
 * isModified compares against. Refs are plain band and object indexes, so inserting or deleting
 * bands or objects shifts the refs a caller holds.
 */
#include "platform/report/designer/DesignerDocument.h"

#include "platform/report/TemplateFile.h"
#include "platform/report/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace report {

namespace {

// The width of a text made for a dropped field, in millimetres.
constexpr double kDroppedFieldWidth = 30;

// The height of a box that shows one line of the text's font whole, on the grid.
double oneLineHeight(const ReportObject &text)
{
    const std::vector<TextLine> lines = layoutLines(styleOf(text), 100, QStringLiteral("X"));
    return std::ceil(lines.front().height + 2 * kTextPadding);
}

// The width between the page's side margins, where band objects print.
double printableWidth(const PageSetup &page)
{
    return page.paperWidth() - page.marginLeft - page.marginRight;
}

// A new text on a data band grows to show all of a longer value rather than cut it.
bool growsWithValue(const Band &band, ObjectKind kind)
{
    return kind == ObjectKind::Text && band.kind == BandKind::MasterData;
}

QString kindPrefix(BandKind kind)
{
    // Base of default band names, e.g. a second MasterData band is named MasterData2.
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("ReportTitle");
    case BandKind::PageHeader:
        return QStringLiteral("PageHeader");
    case BandKind::GroupHeader:
        return QStringLiteral("GroupHeader");
    case BandKind::MasterData:
        return QStringLiteral("MasterData");
    case BandKind::GroupFooter:
        return QStringLiteral("GroupFooter");
    case BandKind::ReportSummary:
        return QStringLiteral("ReportSummary");
    case BandKind::PageFooter:
        return QStringLiteral("PageFooter");
    }
    return {};
}

QString kindPrefix(ObjectKind kind)
{
    // Base of default object names, e.g. the first text is Memo1 and the first rectangle Shape1.
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Memo");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Rectangle:
        return QStringLiteral("Shape");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    case ObjectKind::Chart:
        return QStringLiteral("Chart");
    }
    return {};
}

// `prefix` followed by the smallest number from 1 that no name in `taken` has.
QString firstFreeName(const QString &prefix, const std::set<QString> &taken)
{
    // Counts up from 1 with no upper limit and stops because `taken` is finite, e.g. taken {Memo1,
    // Memo3} gives Memo2.
    for (int n = 1;; ++n) {
        QString name = prefix + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}

ReportObject *objectIn(Template &report, ObjectRef ref)
{
    // Nothing is checked here; ref must index an existing band and object of `report`.
    return &report.bands[std::size_t(ref.band)].objects[std::size_t(ref.object)];
}

} // namespace

QString fieldExpression(const QString &dataSet, const QString &field)
{
    // e.g. data set Orders and field Total give [Orders."Total"]; only the field is put in quotes.
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
}

DesignerDocument::DesignerDocument(QObject *parent) : QObject(parent) { }

bool DesignerDocument::isValid(ObjectRef ref) const
{
    // Checks against the current template, so a ref taken before an undo, redo or delete can stop
    // being valid.
    return ref.band >= 0 && std::size_t(ref.band) < m_template.bands.size() && ref.object >= 0
        && std::size_t(ref.object) < m_template.bands[std::size_t(ref.band)].objects.size();
}

const ReportObject &DesignerDocument::object(ObjectRef ref) const
{
    // Unchecked; the caller must hold a ref that isValid accepts.
    return m_template.bands[std::size_t(ref.band)].objects[std::size_t(ref.object)];
}

template<typename F> void DesignerDocument::edit(F &&change)
{
    // Working on a copy means a change that has no effect, such as a move by zero, leaves no undo
    // step and emits nothing. If `change` throws, the template and its history stay as they were.
    Template next = m_template;
    change(next);
    if (next == m_template)
        return;
    m_undo.push_back(std::move(m_template));
    m_template = std::move(next);
    // Redo steps lead away from the template before this edit, so a new edit drops them.
    m_redo.clear();
    emit changed();
}

void DesignerDocument::replace(Template report, const QString &path)
{
    m_template = std::move(report);
    // The new template counts as unmodified, and the old history is dropped so undo cannot bring
    // back another template's content.
    m_saved = m_template;
    m_path = path;
    m_undo.clear();
    m_redo.clear();
    emit changed();
}

void DesignerDocument::newTemplate()
{
    replace(Template {}, QString());
}

void DesignerDocument::open(const QString &path)
{
    replace(loadTemplate(path), path);
}

void DesignerDocument::save(const QString &path)
{
    // The file is written first, so when saveTemplate throws, m_saved and m_path keep their old
    // values; the undo history stays, so an undo after saving makes the document modified again.
    saveTemplate(m_template, path);
    m_saved = m_template;
    m_path = path;
    emit changed();
}

int DesignerDocument::addBand(BandKind kind)
{
    const auto &bands = m_template.bands;
    // Searches from the end for the last band whose kind compares at or below `kind`, and the new
    // band goes just after it. e.g. if bands 0 and 1 compare at or below and band 2 above, the
    // index is 2; if no band does, it is 0.
    const auto after = std::find_if(bands.rbegin(), bands.rend(),
                                    [kind](const Band &b) { return b.kind <= kind; });
    const int index = int(bands.rend() - after);
    edit([&](Template &t) {
        // Only band names are taken into account, so band names stay unique among bands,
        // independently of object names.
        std::set<QString> taken;
        for (const Band &b : t.bands)
            taken.insert(b.name);
        Band band;
        band.kind = kind;
        band.name = firstFreeName(kindPrefix(kind), taken);
        t.bands.insert(t.bands.begin() + index, std::move(band));
    });
    return index;
}

void DesignerDocument::removeBand(int band)
{
    // The band's objects go with it, and refs into later bands then point one band too far.
    edit([&](Template &t) { t.bands.erase(t.bands.begin() + band); });
}

void DesignerDocument::setBandProperties(int band, const Band &properties)
{
    edit([&](Template &t) {
        Band &b = t.bands[std::size_t(band)];
        // The band's own objects are moved out and back around the assignment, so any objects in
        // `properties` are ignored.
        auto objects = std::move(b.objects);
        b = properties;
        b.objects = std::move(objects);
    });
}

void DesignerDocument::setPage(const PageSetup &page)
{
    edit([&](Template &t) { t.page = page; });
}

void DesignerDocument::setVariables(const std::vector<Variable> &variables)
{
    edit([&](Template &t) { t.variables = variables; });
}

QString DesignerDocument::newObjectName(const Template &report, ObjectKind kind)
{
    // Names are gathered from every band, so object names stay unique across the template, e.g.
    // Memo1 on one band and Memo2 on another make the next text Memo3.
    std::set<QString> taken;
    for (const Band &b : report.bands)
        for (const ReportObject &o : b.objects)
            taken.insert(o.name);
    return firstFreeName(kindPrefix(kind), taken);
}

ObjectRef DesignerDocument::addObject(int band, ObjectKind kind, const QRectF &geometry)
{
    // The new object will go at the end of the band, so its index is the band's current object
    // count; `band` must be valid.
    ObjectRef ref {band, int(m_template.bands[std::size_t(band)].objects.size())};
    edit([&](Template &t) {
        ReportObject o;
        o.kind = kind;
        o.name = newObjectName(t, kind);
        o.geometry = geometry;
        // Only rectangles start with every frame line on; other kinds keep ReportObject's default
        // frame.
        if (kind == ObjectKind::Rectangle)
            o.frame.setAll(true);
        Band &b = t.bands[std::size_t(band)];
        o.stretch = growsWithValue(b, kind);
        // The band only grows, e.g. height 20 and an object bottom of 25 give 25, while a bottom
        // of 10 leaves 20.
        b.height = std::max(b.height, geometry.bottom());
        b.objects.push_back(std::move(o));
    });
    return ref;
}

ObjectRef DesignerDocument::dropField(int band, const QString &dataSet, const QString &field,
                                      const QPointF &at)
{
    ObjectRef ref {band, int(m_template.bands[std::size_t(band)].objects.size())};
    edit([&](Template &t) {
        Band &b = t.bands[std::size_t(band)];
        // A data band already bound to a data set keeps it, even when the field comes from another
        // set.
        if (b.kind == BandKind::MasterData && b.dataSet.isEmpty())
            b.dataSet = dataSet;
        ReportObject o;
        o.name = newObjectName(t, ObjectKind::Text);
        // The text lands inside the band and the page's printable width, the band growing when
        // it is lower than a text.
        const QSizeF size(kDroppedFieldWidth, oneLineHeight(o));
        const double across = std::max(0.0, printableWidth(t.page) - size.width());
        const QPointF place(std::clamp(at.x(), 0.0, across),
                            std::clamp(at.y(), 0.0, std::max(0.0, b.height - size.height())));
        o.geometry = QRectF(place, size);
        b.height = std::max(b.height, o.geometry.bottom());
        o.text = fieldExpression(dataSet, field);
        o.stretch = growsWithValue(b, ObjectKind::Text);
        b.objects.push_back(std::move(o));
    });
    return ref;
}

bool DesignerDocument::setObject(ObjectRef ref, const ReportObject &object)
{
    // The name is looked up in the current template; finding the object at `ref` itself is
    // allowed, so keeping a name succeeds while taking another object's name fails.
    const ReportObject *named = m_template.findObject(object.name);
    if (named && named != &this->object(ref))
        return false;
    edit([&](Template &t) { *objectIn(t, ref) = object; });
    return true;
}

void DesignerDocument::changeObjects(const std::vector<ObjectRef> &refs,
                                     const std::function<void(ReportObject &)> &change)
{
    edit([&](Template &t) {
        for (ObjectRef ref : refs) {
            ReportObject &o = *objectIn(t, ref);
            // The name is put back after `change`, so a change can never rename an object or break
            // the uniqueness of names.
            const QString name = o.name;
            // Only a left edge that `change` moved is clamped, e.g. printable width 190 and width
            // 40 turn a left of 200 into 150; an untouched left edge stays where it was.
            const double left = o.geometry.left();
            change(o);
            o.name = name;
            // A left edge typed past the page puts the object at the page's right edge, as far
            // as its width allows, rather than where no page shows it.
            if (o.geometry.left() != left)
                o.geometry.moveLeft(
                    std::clamp(o.geometry.left(), 0.0,
                               std::max(0.0, printableWidth(t.page) - o.geometry.width())));
        }
    });
}

std::vector<ObjectRef> DesignerDocument::pasteObjects(int band, std::vector<ReportObject> objects,
                                                      double offset)
{
    // Pasted copies are compared with the band's objects from before the paste, rectangle for
    // rectangle and exactly. Every copy shifts together, keeping their layout, e.g. pasting back
    // onto the source band shifts them once, or twice when that spot is also taken.
    const auto &existing = m_template.bands[std::size_t(band)].objects;
    const auto covered = [&existing](const ReportObject &pasted) {
        return std::ranges::any_of(
            existing, [&pasted](const ReportObject &o) { return o.geometry == pasted.geometry; });
    };
    while (std::ranges::any_of(objects, covered))
        for (ReportObject &o : objects)
            o.geometry.translate(offset, offset);
    // The template limits apply after the shift, so copies pushed past an edge stop there.
    for (ReportObject &o : objects)
        o.geometry = movedWithinTemplateLimits(o.geometry);
    std::vector<ObjectRef> refs;
    edit([&](Template &t) {
        Band &b = t.bands[std::size_t(band)];
        for (ReportObject &o : objects) {
            // Names are checked against `t` as copies are added, so two copies with the same name
            // end up with different names; an empty name also gets a new one.
            if (t.findObject(o.name) || o.name.isEmpty())
                o.name = newObjectName(t, o.kind);
            b.height = std::max(b.height, o.geometry.bottom());
            // The index is read before push_back, so it is the new object's position.
            refs.push_back({band, int(b.objects.size())});
            b.objects.push_back(std::move(o));
        }
    });
    return refs;
}

void DesignerDocument::moveObjects(const std::vector<ObjectRef> &refs, const QPointF &delta)
{
    edit([&](Template &t) {
        for (ObjectRef ref : refs) {
            QRectF &g = objectIn(t, ref)->geometry;
            g = movedWithinTemplateLimits(g.translated(delta));
        }
    });
}

void DesignerDocument::resizeObject(ObjectRef ref, const QRectF &geometry)
{
    edit([&](Template &t) {
        // normalized turns a drag past the opposite edge, which gives a negative width or height,
        // into a positive rectangle before it is cut.
        objectIn(t, ref)->geometry = cutToTemplateLimits(geometry.normalized());
    });
}

void DesignerDocument::alignObjects(const std::vector<ObjectRef> &refs, Alignment alignment)
{
    if (refs.size() < 2)
        return;
    // The anchor is read before anything moves, so every object lines up with the first object's
    // original rectangle; the first object itself is only kept within the limits.
    const QRectF first = object(refs.front()).geometry;
    edit([&](Template &t) {
        for (ObjectRef ref : refs) {
            QRectF &g = objectIn(t, ref)->geometry;
            switch (alignment) {
            case Alignment::Left:
                g.moveLeft(first.left());
                break;
            case Alignment::Right:
                g.moveRight(first.right());
                break;
            case Alignment::Top:
                g.moveTop(first.top());
                break;
            case Alignment::Bottom:
                g.moveBottom(first.bottom());
                break;
            case Alignment::HorizontalCenter:
                // Only the x of the centre changes, e.g. an anchor centred at x 50 moves a 20 wide
                // object to left 40.
                g.moveCenter(QPointF(first.center().x(), g.center().y()));
                break;
            case Alignment::VerticalCenter:
                g.moveCenter(QPointF(g.center().x(), first.center().y()));
                break;
            }
            g = movedWithinTemplateLimits(g);
        }
    });
}

void DesignerDocument::deleteObjects(const std::vector<ObjectRef> &refs)
{
    auto sorted = refs;
    // Later objects of a band go first, so the indexes of the others stay right.
    std::sort(sorted.begin(), sorted.end(), [](ObjectRef a, ObjectRef b) {
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
    // After sorting, unique removes repeated refs; a repeated ref would otherwise erase a second,
    // different object or run past the band's end.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    edit([&](Template &t) {
        for (ObjectRef ref : sorted) {
            auto &objects = t.bands[std::size_t(ref.band)].objects;
            objects.erase(objects.begin() + ref.object);
        }
    });
}

void DesignerDocument::undo()
{
    if (m_undo.empty())
        return;
    // The current template goes onto redo whole, so redo restores it exactly; m_saved is
    // untouched, so isModified reports whether the restored template equals the saved one.
    m_redo.push_back(std::move(m_template));
    m_template = std::move(m_undo.back());
    m_undo.pop_back();
    emit changed();
}

void DesignerDocument::redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back(std::move(m_template));
    m_template = std::move(m_redo.back());
    m_redo.pop_back();
    emit changed();
}

} // namespace report
