#pragma once

#include <QString>
#include <QStringList>

// The translation of `text` from the "Messages" section of the current language file, through
// the main window's translation component. `text` comes back unchanged when the language is
// "English" (exactly), when the file has no entry for it, and while the configuration or the
// main window does not exist (during start-up and after the main window is gone).
QString TranslateText(const QString &text);

// `word` with its translated plural ending: TranslateText("es") after a lower-case "s", else
// TranslateText("s"). Empty for an empty word.
QString PluralOf(const QString &word);

// The site list of a data folder: a header line, then per site its name, a TAB, its folder and a
// closing TAB.
inline const QString SiteListFileName = QStringLiteral("Sites.Dat");

// Fills `List` with the site names of the data folder's site list, in file order (the header
// dropped, each name trimmed). Without a site list `List` stays as it was.
void LoadSiteNames(QStringList &List);
