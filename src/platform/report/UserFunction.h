#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

// A function the host offers to the expressions and scripts of its templates. The call may
// throw (an err::KesError or a std::exception); the report then stops with that message, naming
// the object and expression that called it.
namespace report {

struct UserFunction
{
    QString name; // matched without regard to case
    QString category; // e.g. "Userfunctions"
    QString declaration; // e.g. "function DIV(iVall1, iVal2: integer): integer"
    QString description;
    std::function<QVariant(const QVariantList &)> call;
    // True when `call` may run on the report's script thread while the host's thread waits: it
    // touches no window and nothing that thread changes meanwhile. Such a call costs no hand-over
    // between threads; any other runs on the thread that prepares the report.
    bool anyThread = false;
};

} // namespace report
