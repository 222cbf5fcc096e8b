#include "foundation/Include.h"

#include "foundation/Lang.h"

QString TranslateText(const QString &text)
{
    const auto &language = ConfiguredLanguageHook();
    TLanguage *component = MainWindowLanguage();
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
