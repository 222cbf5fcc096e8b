#include "platform/report/export/CssFont.h"

#include "platform/report/TextMeasure.h"
#include "platform/report/export/ExportText.h"

#include <QFontInfo>

#include <optional>

namespace report {
namespace {

enum class Kind { Monospace, Serif, SansSerif };

QString cssName(Kind kind)
{
    switch (kind) {
    case Kind::Monospace:
        return QStringLiteral("monospace");
    case Kind::Serif:
        return QStringLiteral("serif");
    case Kind::SansSerif:
        break;
    }
    return QStringLiteral("sans-serif");
}

// The kind of type a family's name says, if it says one: "Monospace", "DejaVu Sans Mono" and
// "Courier New" are monospace whatever else their names hold, "Sans Serif" has no serifs.
std::optional<Kind> kindOfName(const QString &family)
{
    static const char *const fixed[] = {"mono", "courier", "consol", "typewriter", "fixed"};
    for (const char *word : fixed)
        if (family.contains(QLatin1String(word), Qt::CaseInsensitive))
            return Kind::Monospace;
    if (family.contains(QLatin1String("sans"), Qt::CaseInsensitive))
        return Kind::SansSerif;
    if (family.contains(QLatin1String("serif"), Qt::CaseInsensitive)
        || family.contains(QLatin1String("times"), Qt::CaseInsensitive))
        return Kind::Serif;
    return std::nullopt;
}

std::optional<Kind> kindOfHint(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::Monospace:
    case QFont::TypeWriter:
        return Kind::Monospace;
    case QFont::Serif:
        return Kind::Serif;
    case QFont::SansSerif:
        return Kind::SansSerif;
    default:
        return std::nullopt;
    }
}

} // namespace

QString genericFamily(const QString &asked, QFont::StyleHint hint, const QString &printed,
                      bool printedFixedPitch)
{
    if (const std::optional<Kind> kind = kindOfName(asked))
        return cssName(*kind);
    if (const std::optional<Kind> kind = kindOfHint(hint))
        return cssName(*kind);
    if (printedFixedPitch)
        return cssName(Kind::Monospace);
    return cssName(kindOfName(printed).value_or(Kind::SansSerif));
}

QString cssFontFamilies(const FontSpec &spec)
{
    const QFont font = fontOf(spec);
    const QFontInfo printed(font);
    const QString generic
        = genericFamily(spec.family, font.styleHint(), printed.family(), printed.fixedPitch());
    // The name may come from the template: nothing of it may end the quoted name.
    QString family = exportableText(printed.family()).toHtmlEscaped();
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
    return family.isEmpty() ? generic : QLatin1Char('\'') + family + QStringLiteral("',") + generic;
}

} // namespace report
