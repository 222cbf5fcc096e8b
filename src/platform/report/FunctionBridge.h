#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QStringList>

#include <functional>

namespace report {

// The failure of a user function as a script sees it; called while its exception is handled.
QString userFunctionFailure(const QString &name);

// Carries the scripts' calls of user functions to the host, which runs the function with the
// given number and may throw.
class FunctionBridge : public QObject
{
    Q_OBJECT
public:
    using Host = std::function<QVariant(int index, const QVariantList &args)>;

    FunctionBridge(QJSEngine &js, const QStringList &names, Host host)
        : m_js(js), m_names(names), m_host(std::move(host))
    {
    }

    Q_INVOKABLE QJSValue call(int index, const QVariantList &args);

private:
    QJSEngine &m_js;
    QStringList m_names;
    Host m_host;
};

} // namespace report
