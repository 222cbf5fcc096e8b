#include "platform/db/ValueRules.h"

#include "platform/db/Database.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Value.h"
#include "platform/db/detail/Connection.h"
#include "platform/errors/Exceptions.h"

#include <QChar>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace db {

namespace {

ValueRules &rules()
{
    static ValueRules current;
    return current;
}

// Every code point that folds to the same letter as `c`, in ascending order ("k": "K", "k" and
// the Kelvin sign).
std::vector<char32_t> caseVariantsOf(char32_t c)
{
    static const std::unordered_map<char32_t, std::vector<char32_t>> variants = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> byFold;
        for (char32_t x = 0; x <= QChar::LastValidCodePoint; ++x)
            if (const char32_t f = QChar::toCaseFolded(x); f != x)
                byFold[f].push_back(x);
        for (auto &[f, members] : byFold) {
            members.push_back(f);
            std::sort(members.begin(), members.end());
        }
        return byFold;
    }();
    const auto found = variants.find(QChar::toCaseFolded(c));
    return found == variants.end() ? std::vector<char32_t> {c} : found->second;
}

std::u32string textOf(const SqlValue &value)
{
    return QString::fromUtf8(value.bytes).toStdU32String();
}

std::u32string folded(const SqlValue &value)
{
    std::u32string text = textOf(value);
    for (char32_t &c : text)
        c = QChar::toCaseFolded(c);
    return text;
}

// The texts that differ from `value` at most in letter case and that begin a key of the first
// key field `column` of the table `from`. The index is walked letter by letter: of the cases of
// each letter only those that begin a stored key are followed, so a check costs a few seeks per
// letter, however many rows share the key's beginning.
std::vector<SqlValue> storedCasesOf(detail::Connection &conn, const QString &from,
                                    const QString &column, const SqlValue &value)
{
    if (value.kind != SqlValue::Text)
        return {value};
    detail::Stmt next = conn.prepare(
        QStringLiteral("SELECT %2 FROM %1 WHERE %2 >= ? ORDER BY %2 LIMIT 1").arg(from, column));
    const auto begunBy = [&next](const QByteArray &prefix) {
        next.bind(1, SqlValue {SqlValue::Text, 0, 0, prefix});
        const bool found = next.step() && next.column(0).bytes.startsWith(prefix);
        next.reset();
        return found;
    };
    std::vector<QByteArray> prefixes {QByteArray("", 0)};
    for (const char32_t c : textOf(value)) {
        const std::vector<char32_t> cases = caseVariantsOf(c);
        std::vector<QByteArray> longer;
        for (const QByteArray &prefix : prefixes)
            for (const char32_t variant : cases) {
                const QByteArray text
                    = prefix + QString::fromStdU32String(std::u32string(1, variant)).toUtf8();
                // A letter of one case only leaves the prefixes as they are.
                if (cases.size() == 1 || begunBy(text))
                    longer.push_back(text);
            }
        prefixes.swap(longer);
        if (prefixes.empty())
            return {};
    }
    std::vector<SqlValue> texts;
    for (const QByteArray &text : prefixes)
        texts.push_back({SqlValue::Text, 0, 0, text});
    return texts;
}

void checkNotNegative(const QString &table, const QStringList &columns,
                      const std::vector<SqlValue> &values, const std::vector<bool> *modified)
{
    if (!rules().notNegative)
        return;
    for (const QString &field : rules().notNegative(table)) {
        const qsizetype i = columns.indexOf(field, Qt::CaseInsensitive);
        if (i < 0 || (modified && !(*modified)[size_t(i)]))
            continue;
        const SqlValue &value = values[size_t(i)];
        if ((value.kind == SqlValue::Int && value.i < 0)
            || (value.kind == SqlValue::Real && value.d < 0))
            throw err::ConversionError(
                rules().negativeMessage
                    ? rules().negativeMessage(table, columns[i])
                    : QStringLiteral("%1 must not be negative.").arg(columns[i]));
    }
}

void checkKeyCase(Database &db, const QString &schema, const QString &table,
                  const QStringList &columns, const std::vector<SqlValue> &values,
                  const std::vector<bool> *modified, qint64 rowid)
{
    if (!rules().keyFields)
        return;
    const QStringList keys = rules().keyFields(table);
    detail::Connection &conn = db.connection();
    const QStringList secret = conn.secretColumns.value(table.toLower());
    std::vector<size_t> positions;
    bool changed = !modified;
    for (const QString &key : keys) {
        const qsizetype i = columns.indexOf(key, Qt::CaseInsensitive);
        // Encrypted keys are not ordered by their texts; nothing here can compare them.
        if (i < 0 || secret.contains(key, Qt::CaseInsensitive))
            return;
        positions.push_back(size_t(i));
        changed = changed || (*modified)[size_t(i)];
    }
    if (positions.empty() || !changed)
        return;
    QStringList names;
    for (const size_t p : positions)
        names << detail::quoted(columns[qsizetype(p)]);
    const QString from = detail::quoted(schema) + QLatin1Char('.') + detail::quoted(table);
    detail::Stmt stmt = conn.prepare(QStringLiteral("SELECT rowid, %2 FROM %1 WHERE %3 = ?")
                                         .arg(from, names.join(QLatin1Char(',')), names.front()));
    for (const SqlValue &first : storedCasesOf(conn, from, names.front(), values[positions[0]])) {
        stmt.bind(1, first);
        while (stmt.step()) {
            if (stmt.columnInt(0) == rowid)
                continue;
            bool same = true;
            bool exact = true;
            QStringList held;
            for (size_t k = 0; k < positions.size() && same; ++k) {
                const SqlValue stored = stmt.column(int(k) + 1);
                const SqlValue &written = values[positions[k]];
                exact = exact && stored == written;
                same = stored.kind == SqlValue::Text && written.kind == SqlValue::Text
                    ? folded(stored) == folded(written)
                    : stored == written;
                held << fromStorage(FieldType::String, stored).toString();
            }
            // A key held exactly as written is refused by the table's unique index itself.
            if (same && !exact)
                throw KeyViolationError(duplicateKeyPhrase(table, keys, held));
        }
        stmt.reset();
    }
}

} // namespace

void setValueRules(ValueRules next)
{
    rules() = std::move(next);
}

void checkRowValues(Database &db, const QString &schema, const QString &table,
                    const QStringList &columns, const std::vector<SqlValue> &values,
                    const std::vector<bool> *modified, qint64 rowid)
{
    if (schema != QLatin1String("main"))
        return;
    checkNotNegative(table, columns, values, modified);
    checkKeyCase(db, schema, table, columns, values, modified, rowid);
}

} // namespace db
