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
};

} // namespace report
