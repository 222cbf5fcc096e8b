/*
 * Shared text helpers: translation through the main window's language component, an English plural
 * ending, and reading the site names of the data folder.
 */
#include "foundation/Include.h"

#include "foundation/Config.h"
#include "foundation/Lang.h"
#include "foundation/VelFile.h"
#include "foundation/VelStrings.h"

#include <QFileInfo>

QString TranslateText(const QString &text)
{
    const auto &language = ConfiguredLanguageHook();
    TLanguage *component = MainWindowLanguage();
    // The hook is tested before it is called, so an unset hook means the text is not translated.
    if (!language || !component || language() == QLatin1String("English"))
        return text;
    return component->LookupMessage(text);
}

QString PluralOf(const QString &word)
{
    if (word.isEmpty())
        return word;
    return word
        + TranslateText(word.back() == QLatin1Char('s') ? QStringLiteral("es")
                                                        : QStringLiteral("s"));
}

void LoadSiteNames(QStringList &List)
{
    const QString file = AppConfig->DataDir + SiteListFileName;
    if (!QFileInfo::exists(file))
        return;
    QStringList lines;
    LoadStringsGuarded(lines, file);
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QString &line : lines)
        line = GetCsvField(line, u'\t', 0);
    List = lines;
}
