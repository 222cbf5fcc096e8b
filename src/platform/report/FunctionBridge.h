#pragma once

#include "platform/report/UserFunction.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>

#include <vector>

namespace report {

// The failure of a user function as a script sees it; called while its exception is handled.
QString userFunctionFailure(const QString &name);

// Carries the scripts' calls of user functions to the host's callables.
class FunctionBridge : public QObject
{
    Q_OBJECT
public:
    FunctionBridge(QJSEngine &js, const std::vector<UserFunction> &functions)
        : m_js(js), m_functions(functions)
    {
    }

    Q_INVOKABLE QJSValue call(int index, const QVariantList &args);

private:
    QJSEngine &m_js;
    std::vector<UserFunction> m_functions;
};

} // namespace report
