#include "engine/ScheduleScript.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"

#include <QStringView>

#include <algorithm>

namespace engine {

namespace {

constexpr std::pair<const char *, const char *> kTokens[] = {
    {"Class", "Description"},
    {"Room", "Room"},
    {"Instructor", "Instructor"},
    {"Notes", "Notes"},
};

// The stand-in of field i in a plan: private-use characters, which no script is expected to hold
// (a script or value that does hold them is never planned).
constexpr char16_t kFirstStandIn = 0xE000;

bool isStandIn(QChar c)
{
    return c.unicode() >= kFirstStandIn && c.unicode() < kFirstStandIn + std::size(kTokens);
}

bool holdsMarksOrStandIns(QStringView text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('%') || isStandIn(c))
            return true;
    return false;
}

// Number of '%' or '{' in `text`: each pass of the script expansion consumes at least one of
// those that the script itself holds, so this bounds the passes even when a field's value brings
// its own tokens or blocks along.
int countOf(QChar c, const QString &text)
{
    return int(text.count(c));
}

// Where ExtractBetween finds its text: the first `start` that is not the last character and the
// first `end` after it.
struct Marks
{
    qsizetype open = -1;
    qsizetype close = -1;

    bool found() const { return open >= 0; }
    QStringView inside(QStringView text) const { return text.mid(open + 1, close - open - 1); }
};

Marks marksAround(QChar start, QChar end, QStringView text)
{
    const qsizetype open = text.left(text.size() - 1).indexOf(start);
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(end, open + 1);
    if (close < 0)
        return {};
    return {open, close};
}

} // namespace

const char *ScheduleScriptField(const QString &token)
{
    for (const auto &[name, field] : kTokens)
        if (token == QLatin1String(name))
            return field;
    return nullptr;
}

QString ExpandScript(const QString &script, const std::function<QString(const QString &)> &valueOf)
{
    // Works on positions in the script rather than on copies of its pieces: the text between the
    // first opening mark and the next closing one is where a search for its first occurrence,
    // marks included, would find it.
    QString S = script;
    for (int passes = countOf(QLatin1Char('{'), S) + 1; passes > 0; --passes) {
        const Marks block = marksAround(QLatin1Char('{'), QLatin1Char('}'), S);
        if (!block.found())
            break;
        const QStringView Block = block.inside(S);
        QString NewBlock;
        const Marks token = marksAround(QLatin1Char('%'), QLatin1Char('%'), Block);
        if (token.found()) {
            const QString Value = valueOf(token.inside(Block).toString());
            if (!Value.isEmpty()) {
                NewBlock.append(Block.left(token.open));
                NewBlock.append(Value);
                NewBlock.append(Block.mid(token.close + 1));
            }
        }
        const bool emptyBlock = Block.isEmpty();
        S.replace(block.open, block.close - block.open + 1, NewBlock);
        if (emptyBlock)
            break;
    }
    for (int passes = countOf(QLatin1Char('%'), S); passes > 0; --passes) {
        const Marks token = marksAround(QLatin1Char('%'), QLatin1Char('%'), S);
        if (!token.found() || token.inside(S).isEmpty())
            break;
        S.replace(token.open, token.close - token.open + 1, valueOf(token.inside(S).toString()));
    }
    return S;
}

ScheduleScriptExpander::ScheduleScriptExpander(TDM &dm)
    : m_dm(dm), m_script(AppConfig->ScheduleScript)
{
    for (int i = 0; i < kFields; ++i)
        if (m_script.contains(QLatin1String(kTokens[i].first)))
            m_fields[size_t(i)] = dm.tblClasses.fieldByName(QLatin1String(kTokens[i].second));
}

std::optional<QString> ScheduleScriptExpander::plan(int nonEmpty)
{
    if (const auto known = m_plans.constFind(nonEmpty); known != m_plans.cend())
        return *known;
    // Values without marks change none of the places where the expansion finds marks, only
    // whether a block stays; so the expansion with stand-ins puts each value where it goes, unless
    // a token is made of a value.
    bool tokenOfValue = false;
    const QString expanded = ExpandScript(m_script, [&](const QString &token) {
        if (std::any_of(token.begin(), token.end(), isStandIn))
            tokenOfValue = true;
        for (int i = 0; i < kFields; ++i)
            if (token == QLatin1String(kTokens[i].first))
                return (nonEmpty & (1 << i)) ? QString(QChar(char16_t(kFirstStandIn + i)))
                                             : QString();
        return QString();
    });
    std::optional<QString> made;
    if (!tokenOfValue && std::none_of(m_script.begin(), m_script.end(), isStandIn))
        made = expanded;
    return *m_plans.insert(nonEmpty, made);
}

QString ScheduleScriptExpander::expandCurrentRow()
{
    std::array<QString, kFields> values;
    int nonEmpty = 0;
    for (int i = 0; i < kFields; ++i) {
        if (!m_fields[size_t(i)])
            continue;
        values[size_t(i)] = m_fields[size_t(i)]->asString();
        if (holdsMarksOrStandIns(values[size_t(i)]))
            return m_dm.ExpandScheduleScript();
        if (!values[size_t(i)].isEmpty())
            nonEmpty |= 1 << i;
    }
    const std::optional<QString> planned = plan(nonEmpty);
    if (!planned)
        return m_dm.ExpandScheduleScript();
    qsizetype size = planned->size();
    for (const QString &value : values)
        size += value.size();
    QString text;
    text.reserve(size);
    for (const QChar c : *planned) {
        if (isStandIn(c))
            text.append(values[size_t(c.unicode() - kFirstStandIn)]);
        else
            text.append(c);
    }
    return text;
}

} // namespace engine
