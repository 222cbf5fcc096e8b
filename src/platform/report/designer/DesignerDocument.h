#pragma once

#include "platform/report/Template.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

// The template a designer edits, with its file and its undo history. Every edit is one step
// that undo takes back whole: the template is a plain value, so each step keeps a copy of the
// template before it.
namespace report {

// An object of the template: its band's index and its index on the band.
struct ObjectRef
{
    int band = -1;
    int object = -1;
    bool operator==(const ObjectRef &) const = default;
};

// Lines up objects with the first of them.
enum class Alignment { Left, Right, Top, Bottom, HorizontalCenter, VerticalCenter };

// The expression of a data set's field, e.g. [frxDBDataset1."Mo"].
QString fieldExpression(const QString &dataSet, const QString &field);

class DesignerDocument : public QObject
{
    Q_OBJECT

public:
    explicit DesignerDocument(QObject *parent = nullptr);

    const Template &report() const { return m_template; }
    const ReportObject &object(ObjectRef ref) const;
    bool isValid(ObjectRef ref) const;
    // Empty until the template is opened from or saved to a file.
    QString filePath() const { return m_path; }
    // The template differs from the one last opened, saved or started.
    bool isModified() const { return m_template != m_saved; }

    // An empty template with no file.
    void newTemplate();
    // Raises err::FileOpenError "Cannot read report <name>: <reason>" and keeps the current
    // template, its file and its history when the file cannot be read.
    void open(const QString &path);
    // Raises err::FileCreateError when the file cannot be written.
    void save(const QString &path);

    // The new band goes after the bands that print before its kind; its index.
    int addBand(BandKind kind);
    void removeBand(int band);
    // Band properties; the band's objects stay as they are.
    void setBandProperties(int band, const Band &properties);
    void setPage(const PageSetup &page);
    void setVariables(const std::vector<Variable> &variables);

    // The band grows to hold the new object. A text on a data band grows with its value.
    ObjectRef addObject(int band, ObjectKind kind, const QRectF &geometry);
    // A text showing a data set's field at `at`, the band's data set when it had none; it lies
    // inside the band and the page's width, and grows with its value on a data band.
    ObjectRef dropField(int band, const QString &dataSet, const QString &field, const QPointF &at);
    // False (and nothing changes) when another object already has the new object's name.
    bool setObject(ObjectRef ref, const ReportObject &object);
    // One edit applying `change` to each object; names stay as they were, and a changed left
    // edge stays within the page's printable width.
    void changeObjects(const std::vector<ObjectRef> &refs,
                       const std::function<void(ReportObject &)> &change);

    // Pasted, moved, resized and aligned objects stay within what a template file holds
    // (kMaxTemplateLength from their band's left and top edges): moved objects stop at the
    // edges, resized ones are cut there.

    // Adds copies of `objects` to the band as one edit; the copies take free names and, when
    // one would lie exactly on an object of the band, all move down and right by `offset`
    // until none does. The band grows to hold them. Their references, in order.
    std::vector<ObjectRef> pasteObjects(int band, std::vector<ReportObject> objects, double offset);
    void moveObjects(const std::vector<ObjectRef> &refs, const QPointF &delta);
    void resizeObject(ObjectRef ref, const QRectF &geometry);
    void alignObjects(const std::vector<ObjectRef> &refs, Alignment alignment);
    void deleteObjects(const std::vector<ObjectRef> &refs);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    void undo();
    void redo();

signals:
    // The template, its file or its history changed.
    void changed();

private:
    template<typename F> void edit(F &&change);
    void replace(Template report, const QString &path);
    static QString newObjectName(const Template &report, ObjectKind kind);

    Template m_template;
    Template m_saved;
    QString m_path;
    std::vector<Template> m_undo;
    std::vector<Template> m_redo;
};

} // namespace report
