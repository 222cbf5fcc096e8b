#include "platform/report/FunctionBridge.h"

#include "platform/errors/Exceptions.h"

#include <exception>

namespace report {

QString userFunctionFailure(const QString &name)
{
    try {
        throw;
    } catch (const err::KesError &e) {
        return QStringLiteral("%1: %2").arg(name, e.message());
    } catch (const std::exception &e) {
        return QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("%1 failed").arg(name);
    }
}

QJSValue FunctionBridge::call(int index, const QVariantList &args)
{
    // Whatever goes wrong here becomes a script exception, which ends the report with the usual
    // message naming the object and expression.
    if (index < 0 || index >= m_names.size()) {
        m_js.throwError(QStringLiteral("no user function number %1").arg(index));
        return {};
    }
    try {
        return m_js.toScriptValue(m_host(index, args));
    } catch (...) {
        m_js.throwError(userFunctionFailure(m_names[index]));
    }
    return {};
}

} // namespace report
