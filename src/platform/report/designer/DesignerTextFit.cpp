#include "platform/report/designer/DesignerTextFit.h"

#include "platform/report/PagePainter.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Translation.h"

#include <QCoreApplication>

#include <algorithm>

namespace report {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("report::DesignerCanvas", text);
}

} // namespace

QString cutReason(const Band &band, const ReportObject &object)
{
    if (object.kind != ObjectKind::Text || object.stretch)
        return {};
    // What an expression prints is known only when the report runs; its written form, however
    // long, is not what the paper shows.
    QString literal;
    bool printsValue = false;
    for (const TextPart &part : splitText(object.text)) {
        if (part.expression)
            printsValue = true;
        else
            literal += part.text;
    }
    if (!printsWhole(styleOf(object), object.geometry.size(), literal))
        return tr("The text needs more room than its box and is cut on paper. Make the box "
                  "larger or tick \"Stretch to fit\".");
    if (band.kind == BandKind::MasterData && printsValue)
        return tr("Values longer than the box are cut on paper. Tick \"Stretch to fit\" to let "
                  "the text grow with its value.");
    return {};
}

} // namespace report
