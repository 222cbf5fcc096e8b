/*
 * Checks e-mail addresses by splitting at the first at-sign and testing each side against a small
 * character set.
 */
#include "foundation/VelNet.h"

#include <QStringList>

bool IsValidEmailPart(const QString &s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
            || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

bool IsValidEmail(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Only the first at-sign splits the address; a second one ends up in the domain, where
    // IsValidEmailPart rejects it.
    if (at < 0 || address.contains(QLatin1String("..")))
        return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty())
        return false;
    const QStringList labels = domain.split(QLatin1Char('.'));
    // Example: "x.o" fails on its one-character last label, and ".x.org" fails on its empty first
    // label.
    if (labels.size() < 2 || labels.contains(QString()) || labels.last().size() < 2)
        return false;
    // A plus sign is common in the local part ("name+tag@school.org") and never in a domain.
    QString localWithoutTags = local;
    localWithoutTags.remove(QLatin1Char('+'));
    return IsValidEmailPart(localWithoutTags) && IsValidEmailPart(domain);
}
