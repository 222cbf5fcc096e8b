#pragma once

#include "platform/report/Template.h"

#include <QFont>
#include <QString>

// The CSS families a page names for a text's font.
namespace report {

// The generic CSS family ("monospace", "serif" or "sans-serif") of a text whose template asks for
// the family `asked`, made with the style hint `hint`, and which prints with the family
// `printed`. What the template asks for decides wherever it names a kind of type; the printed
// font only where it does not. A machine may well resolve "Monospace" to a font it does not mark
// as fixed pitch, and the text is still meant to stay monospace.
QString genericFamily(const QString &asked, QFont::StyleHint hint, const QString &printed,
                      bool printedFixedPitch);

// The family the pages print the text with (the template's own where it is installed; Qt's
// "Sans Serif" is no family a browser knows), then the generic family, so that a browser without
// it keeps the kind of type.
QString cssFontFamilies(const FontSpec &spec);

} // namespace report
