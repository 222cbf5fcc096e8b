#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The rows a report reads, one at a time. The engine never asks for more than the current row,
// so a source over a large table keeps only what its own cursor keeps.
namespace report {

class DataSource
{
public:
    virtual ~DataSource() = default;

    // Field names in their order; valid after first().
    virtual QStringList fieldNames() = 0;
    // Opens the source when needed and goes to its first row.
    virtual void first() = 0;
    virtual void next() = 0;
    // True past the last row (and at once for an empty source).
    virtual bool eof() = 0;
    virtual QVariant value(int field) = 0;
    // Around work that reads the source on the report's script thread while this thread waits:
    // whatever else follows the source hears of its moves only at release(), on this thread.
    virtual void hold() { }
    virtual void release() { }
};

// The position of `name` in `names`, letter case ignored; -1 when it is not there.
int indexOfName(const QStringList &names, const QString &name);

} // namespace report
