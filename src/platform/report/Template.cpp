/*
 * Looks up and sets a template's variables and finds its objects and bands by name. Variables form
 * an ordered list searched linearly, so the first entry with a name wins. A miss gives an empty
 * text or a null pointer.
 */
#include "platform/report/Template.h"

namespace report {

QString Template::variable(const QString &name) const
{
    for (const Variable &v : variables) {
        if (v.name == name)
            return v.value;
    }
    return {};
}

bool Template::hasVariable(const QString &name) const
{
    for (const Variable &v : variables) {
        if (v.name == name)
            return true;
    }
    return false;
}

void Template::setVariable(const QString &name, const QString &value)
{
    for (Variable &v : variables) {
        if (v.name == name) {
            v.value = value;
            return;
        }
    }
    // An unknown name is appended, keeping earlier variables in order.
    variables.push_back({name, value});
}

bool Template::boolVariable(const QString &name, bool fallback) const
{
    // For example " TRUE " becomes "true" and gives true, "yes" gives the fallback, and a missing
    // variable gives false rather than the fallback.
    const QString text = variable(name).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text.isEmpty() || text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

ReportObject *Template::findObject(const QString &name)
{
    for (Band &band : bands) {
        for (ReportObject &object : band.objects) {
            if (object.name == name)
                return &object;
        }
    }
    return nullptr;
}

const ReportObject *Template::findObject(const QString &name) const
{
    // Reuses the non-const search, which only reads.
    return const_cast<Template *>(this)->findObject(name);
}

Band *Template::findBand(const QString &name)
{
    for (Band &band : bands) {
        if (band.name == name)
            return &band;
    }
    return nullptr;
}

} // namespace report
