/*
 * Forwards each DataSource call to the borrowed data set, throwing DataSetError when none is
 * connected; hold and release bracket a script run by disabling and then re-enabling the set's
 * controls.
 */
#include "platform/report/DbDataSource.h"

#include "platform/db/DataSet.h"
#include "platform/errors/Exceptions.h"

#include <utility>

namespace report {
namespace {

db::DataSet &checked(db::DataSet *set)
{
    if (!set)
        throw err::DataSetError(QStringLiteral("The report's data set is not connected"));
    return *set;
}

} // namespace

QStringList DbDataSource::fieldNames()
{
    return checked(m_set).fieldNames();
}

void DbDataSource::first()
{
    db::DataSet &set = checked(m_set);
    // An inactive set is opened here, so the host need not open it before a run.
    if (!set.active())
        set.open();
    set.first();
}

void DbDataSource::next()
{
    checked(m_set).next();
}

bool DbDataSource::eof()
{
    return checked(m_set).eof();
}

QVariant DbDataSource::value(int field)
{
    return checked(m_set).value(field);
}

void DbDataSource::hold()
{
    // Remembers the set that was held, so release() re-enables that one even if setDataSet()
    // points elsewhere meanwhile.
    m_held = m_set;
    if (m_held)
        m_held->disableControls();
}

void DbDataSource::release()
{
    // exchange clears m_held first, so a second release() does nothing.
    if (m_held)
        std::exchange(m_held, nullptr)->enableControls();
}

} // namespace report
