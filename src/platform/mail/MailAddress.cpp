/*
 * Parses a recipient list as typed by the user into display names and addresses. splitItems cuts
 * the text at separators outside quotes and angle brackets. parseAddressList trims each piece,
 * skips empty ones, and passes the rest to parseItem. parseItem rejects control characters, splits
 * off an optional display name, and validates the address part. Parsing stops at the first bad
 * item: it is returned in invalidItem, and addresses keeps only the items accepted before it.
 */
#include "platform/mail/MailAddress.h"

#include <QStringList>

#include <algorithm>

namespace mail {

namespace {

QStringList splitItems(const QString &text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    bool bracketed = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') && !bracketed)
            quoted = !quoted;
        else if (c == QLatin1Char('<') && !quoted)
            bracketed = true;
        else if (c == QLatin1Char('>') && !quoted)
            bracketed = false;
        else if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && !quoted && !bracketed) {
            items.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last item is appended even when empty, so empty text or a trailing separator yields an
    // empty item, which the caller skips.
    items.append(current);
    return items;
}

// Non-ASCII characters pass when they are letters or digits. ASCII characters pass when they are
// letters, digits or one of the listed symbols.
bool isAtomChar(QChar c)
{
    if (c.unicode() > 127)
        return c.isLetterOrNumber();
    return c.isLetterOrNumber() || QStringLiteral("!#$%&'*+-/=?^_`{|}~.").contains(c);
}

bool isValidDomain(const QString &domain)
{
    // A bracketed literal needs at least one character inside, and each one must be a digit, a
    // dot, a colon or an ASCII letter.
    if (domain.startsWith(QLatin1Char('[')) && domain.endsWith(QLatin1Char(']')))
        return domain.size() > 2 && std::all_of(domain.begin() + 1, domain.end() - 1, [](QChar c) {
                   return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(':')
                       || (c.unicode() < 128 && c.isLetter());
               });
    // Every dot-separated label must be non-empty, so "a..b", a trailing dot and an empty domain
    // all fail.
    const QStringList labels = domain.split(QLatin1Char('.'));
    return std::all_of(labels.begin(), labels.end(), [](const QString &label) {
        return !label.isEmpty() && !label.startsWith(QLatin1Char('-'))
            && !label.endsWith(QLatin1Char('-'))
            && std::all_of(label.begin(), label.end(),
                           [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-'); });
    });
}

bool isValidAddress(const QString &address)
{
    // The last '@' splits the address, so the domain never holds one. An earlier '@' lands in the
    // local part, where isAtomChar rejects it. A result of 0 or less means there is no '@' or the
    // local part is empty.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    const QString local = address.left(at);
    return std::all_of(local.begin(), local.end(), isAtomChar)
        && isValidDomain(address.mid(at + 1));
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool parseItem(const QString &item, Address &parsed)
{
    if (hasControlCharacter(item))
        return false;
    const qsizetype open = item.lastIndexOf(QLatin1Char('<'));
    // Without '<' the whole item is the address and the display name stays empty.
    if (open < 0) {
        parsed = {{}, item};
        return isValidAddress(item);
    }
    if (!item.endsWith(QLatin1Char('>')))
        return false;
    QString name = item.left(open).trimmed();
    // One pair of surrounding quotes is removed, so `"Doe, J"` becomes `Doe, J`. Any quote or
    // bracket still left rejects the item.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('<'))
        || name.contains(QLatin1Char('>')))
        return false;
    parsed = {name, item.mid(open + 1, item.size() - open - 2).trimmed()};
    return isValidAddress(parsed.address);
}

} // namespace

AddressList parseAddressList(const QString &text)
{
    AddressList list;
    for (const QString &rawItem : splitItems(text)) {
        const QString item = rawItem.trimmed();
        if (item.isEmpty())
            continue;
        Address address;
        if (!parseItem(item, address)) {
            list.invalidItem = item;
            return list;
        }
        list.addresses.append(address);
    }
    return list;
}

} // namespace mail
