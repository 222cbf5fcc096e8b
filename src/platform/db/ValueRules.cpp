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

// The most index seeks one key check makes: a key's first letters are sought in each of their
// cases, the rest within the span its cases cover.
constexpr size_t kMostSeeks = 8;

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

struct Span
{
    SqlValue low, high;
};

// Spans of the key's first field that hold every text differing from `value` only in letter
// case. Text compares by code point in the index, so a text whose letters each lie between the
// lowest and the highest of their cases lies between the two texts made of those.
std::vector<Span> spansOf(const SqlValue &value)
{
    if (value.kind != SqlValue::Text)
        return {{value, value}};
    std::vector<std::u32string> prefixes {std::u32string()};
    std::u32string low, high;
    bool seeking = true;
    for (const char32_t c : textOf(value)) {
        const std::vector<char32_t> cases = caseVariantsOf(c);
        seeking = seeking && prefixes.size() * cases.size() <= kMostSeeks;
        if (!seeking) {
            low += cases.front();
            high += cases.back();
            continue;
        }
        std::vector<std::u32string> longer;
        for (const std::u32string &prefix : prefixes)
            for (const char32_t variant : cases)
                longer.push_back(prefix + variant);
        prefixes.swap(longer);
    }
    std::vector<Span> spans;
    for (const std::u32string &prefix : prefixes)
        spans.push_back({SqlValue::text(QString::fromStdU32String(prefix + low)),
                         SqlValue::text(QString::fromStdU32String(prefix + high))});
    return spans;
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
    detail::Stmt stmt
        = conn.prepare(QStringLiteral("SELECT rowid, %3 FROM %1.%2 WHERE %4 >= ? AND %4 <= ?")
                           .arg(detail::quoted(schema), detail::quoted(table),
                                names.join(QLatin1Char(',')), names.front()));
    for (const Span &span : spansOf(values[positions.front()])) {
        stmt.bind(1, span.low);
        stmt.bind(2, span.high);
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
