#include "platform/report/FunctionBridge.h"

#include "platform/errors/Exceptions.h"

#include <exception>

namespace report {

QJSValue FunctionBridge::call(int index, const QVariantList &args)
{
    const UserFunction &f = m_functions.at(std::size_t(index));
    try {
        return m_js.toScriptValue(f.call(args));
    } catch (const err::KesError &e) {
        m_js.throwError(QStringLiteral("%1: %2").arg(f.name, e.message()));
    } catch (const std::exception &e) {
        m_js.throwError(QStringLiteral("%1: %2").arg(f.name, QString::fromLocal8Bit(e.what())));
    }
    return {};
}

} // namespace report
