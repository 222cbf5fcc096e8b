#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace ini {

// The text of one profile file in memory, with the lookup rules of Windows profile files:
// section and key names match regardless of case (and of blanks around them), the first
// matching section and the first matching key in it win, lines before the first section and
// lines starting with ";" are no keys. Lines that an edit does not touch are kept byte for byte,
// so a rewrite changes only the key written.
class ProfileDocument
{
public:
    ProfileDocument() = default;
    // Reads UTF-8 text (with or without a byte-order mark, LF or CR LF line ends).
    static ProfileDocument parse(const QByteArray &bytes);
    QByteArray serialize() const;

    // The value as it stands in the file, untrimmed; nothing when the key is missing.
    std::optional<QString> rawValue(const QString &section, const QString &key) const;
    // The same as bytes, undecoded, for a value that an older program wrote in another
    // character set.
    std::optional<QByteArray> rawBytes(const QString &section, const QString &key) const;

    // The value trimmed and stripped of one pair of enclosing quotes (' or "); the default
    // when the key is missing.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // A decimal whole number; a missing key or a value that is no number reads as the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Any whole number but 0 reads as true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Edits in memory; each returns whether the text changed. The value is written as given
    // (a comma value stays one value). Section and key must be names a profile file can carry
    // and the value must hold no line break: the caller checks with cannotStore first.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool deleteKey(const QString &section, const QString &key);

    // Why section, key and value cannot be stored in a profile file; empty when they can.
    static QString cannotStore(const QString &section, const QString &key, const QString &value);

private:
    struct Line
    {
        QByteArray bytes; // without its line end
        enum class Kind { Other, Section, Key } kind = Kind::Other;
        QString name; // section or key name, trimmed
    };

    // [first, last) line indexes of the first section named `section`; nothing when missing.
    std::optional<std::pair<size_t, size_t>> sectionRange(const QString &section) const;
    std::optional<size_t> keyLine(const QString &section, const QString &key) const;
    static Line makeLine(const QByteArray &bytes);

    std::vector<Line> m_lines;
    QByteArray m_lineEnd = "\n";
    bool m_byteOrderMark = false;
    bool m_finalLineEnd = true;
};

} // namespace ini
