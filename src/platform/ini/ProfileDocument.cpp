/*
 * Holds a profile file as a list of lines, each with its raw bytes plus a kind and a trimmed name
 * that makeLine decides. Lookups compare names, while serialize writes the bytes back unchanged.
 * parse records the byte-order mark, the line-end style and whether the text ended with a line
 * end, and serialize restores all three. Lookups narrow from sectionRange to keyLine to the read
 * methods. Each edit rebuilds only the line it touches through makeLine, so a line's kind and name
 * stay in step with its bytes.
 */
#include "platform/ini/ProfileDocument.h"

#include <QList>

namespace ini {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// Example: " Main " and "MAIN" name the same section.
bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &s)
{
    // A NUL counts too, so cannotStore refuses it in names and values.
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0));
}

} // namespace

ProfileDocument::Line ProfileDocument::makeLine(const QByteArray &bytes)
{
    // Blank lines, comments and text without '=' stay kind Other, which no lookup matches.
    Line line {bytes, Line::Kind::Other, {}};
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        line.kind = Line::Kind::Section;
        // A header without ']' takes the rest of the line as its name: "[Main" names Main, and
        // "[Main] x" also names Main.
        line.name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else if (!text.startsWith(QLatin1Char(';'))) {
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        // equals > 0 rejects a line that starts with '=': "=x" has no key name and stays Other.
        if (equals > 0) {
            line.kind = Line::Kind::Key;
            line.name = text.left(equals).trimmed();
        }
    }
    return line;
}

ProfileDocument ProfileDocument::parse(const QByteArray &bytes)
{
    ProfileDocument doc;
    QByteArray text = bytes;
    if (text.startsWith(kByteOrderMark)) {
        doc.m_byteOrderMark = true;
        text.remove(0, kByteOrderMark.size());
    }
    // A single CR LF anywhere makes the whole document write CR LF line ends.
    if (text.contains("\r\n"))
        doc.m_lineEnd = "\r\n";
    doc.m_finalLineEnd = text.isEmpty() || text.endsWith('\n');
    if (text.isEmpty())
        return doc;
    QList<QByteArray> lines = text.split('\n');
    // split leaves an empty piece after a final '\n'. Example: "a\nb\n" splits into "a", "b" and
    // "", and only two lines are kept.
    if (doc.m_finalLineEnd)
        lines.removeLast();
    for (QByteArray &bytes : lines) {
        // The split was on LF alone, so the CR of a CR LF end is cut here.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        doc.m_lines.push_back(makeLine(bytes));
    }
    return doc;
}

QByteArray ProfileDocument::serialize() const
{
    QByteArray out;
    if (m_byteOrderMark)
        out += kByteOrderMark;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].bytes;
        // Every line but the last gets a line end. The last gets one only when the parsed text had
        // one.
        if (i + 1 < m_lines.size() || m_finalLineEnd)
            out += m_lineEnd;
    }
    return out;
}

std::optional<std::pair<size_t, size_t>> ProfileDocument::sectionRange(const QString &section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Line::Kind::Section || !sameName(m_lines[i].name, section))
            continue;
        // The range ends at the next header or at the end of the file, so trailing blank and
        // comment lines belong to the section.
        size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Line::Kind::Section)
            ++end;
        // Only the first section of that name is ever searched; a later duplicate is never read or
        // written.
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<size_t> ProfileDocument::keyLine(const QString &section, const QString &key) const
{
    const auto range = sectionRange(section);
    if (!range)
        return std::nullopt;
    for (size_t i = range->first; i < range->second; ++i)
        if (m_lines[i].kind == Line::Kind::Key && sameName(m_lines[i].name, key))
            return i;
    return std::nullopt;
}

std::optional<QByteArray> ProfileDocument::rawBytes(const QString &section,
                                                    const QString &key) const
{
    const auto line = keyLine(section, key);
    if (!line)
        return std::nullopt;
    const QByteArray &bytes = m_lines[*line].bytes;
    // A Key line always holds '=', so this takes everything after the first '='. Example: "a = b "
    // gives " b ".
    return bytes.mid(bytes.indexOf('=') + 1);
}

std::optional<QString> ProfileDocument::rawValue(const QString &section, const QString &key) const
{
    const auto bytes = rawBytes(section, key);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

QString ProfileDocument::readString(const QString &section, const QString &key,
                                    const QString &defaultValue) const
{
    const auto raw = rawValue(section, key);
    if (!raw)
        return defaultValue;
    QString value = raw->trimmed();
    // Example: ' "x" ' trims to '"x"' and gives x, while '"x' keeps its quote because the ends
    // differ.
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

int ProfileDocument::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // The empty string used for a missing key fails toInt, so the default applies. " 12 " reads as
    // 12, but "0x10" or "12a" give the default.
    const int value = readString(section, key, {}).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool ProfileDocument::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default passes through as 1 or 0, so a missing key or a value like "abc" returns it
    // unchanged.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool ProfileDocument::valueExists(const QString &section, const QString &key) const
{
    return keyLine(section, key).has_value();
}

QString ProfileDocument::cannotStore(const QString &section, const QString &key,
                                     const QString &value)
{
    // A ']' or a line break would keep the header from reading back as written.
    if (section.trimmed().isEmpty() || section.contains(QLatin1Char(']')) || hasLineBreak(section))
        return QStringLiteral("invalid section name \"%1\"").arg(section);
    const QString k = key.trimmed();
    // Such a key would read back as another key, a section header or a comment.
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
        || k.startsWith(QLatin1Char(';')) || hasLineBreak(k))
        return QStringLiteral("invalid key name \"%1\"").arg(key);
    if (hasLineBreak(value))
        return QStringLiteral("the value of key \"%1\" holds a line break").arg(key);
    return {};
}

bool ProfileDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    // The key is trimmed and the value is kept as given: " a " with "x " writes "a=x ".
    const QByteArray bytes = (key.trimmed() + QLatin1Char('=') + value).toUtf8();
    if (const auto line = keyLine(section, key)) {
        // An identical line counts as no change, so the file is not rewritten.
        if (m_lines[*line].bytes == bytes)
            return false;
        m_lines[*line] = makeLine(bytes);
        return true;
    }
    if (const auto range = sectionRange(section)) {
        // New keys go after the section's last non-blank line, before the gap to the next one.
        size_t at = range->second;
        // Example: with lines [S], a=1, blank, [T], the range is 1 to 3. The index steps back over
        // the blank line to 2, so the new key follows a=1.
        while (at > range->first && m_lines[at - 1].bytes.trimmed().isEmpty())
            --at;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), makeLine(bytes));
        return true;
    }
    // A missing section is appended with its key. Setting the flag ends the new last line with a
    // line end.
    m_lines.push_back(makeLine(('[' + section.trimmed() + ']').toUtf8()));
    m_lines.push_back(makeLine(bytes));
    m_finalLineEnd = true;
    return true;
}

bool ProfileDocument::deleteKey(const QString &section, const QString &key)
{
    bool changed = false;
    // Each erase shifts the indexes after it, so the key is looked up again until no duplicate is
    // left in the first matching section.
    while (const auto line = keyLine(section, key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*line));
        changed = true;
    }
    return changed;
}

} // namespace ini
