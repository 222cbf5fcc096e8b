#include "platform/report/designer/DesignerTextFit.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/TextMeasure.h"
#include "platform/report/Translation.h"

#include <QCoreApplication>

#include <algorithm>

namespace report {
namespace {

// Rounding of the measures, in millimetres.
constexpr double kTolerance = 0.01;

QString tr(const char *text)
{
    return QCoreApplication::translate("report::DesignerCanvas", text);
}

bool printsValue(const ReportObject &object)
{
    const std::vector<TextPart> parts = splitText(object.text);
    return std::any_of(parts.begin(), parts.end(), [](const TextPart &p) { return p.expression; });
}

} // namespace

QString cutReason(const Band &band, const ReportObject &object, const QString &shown)
{
    if (object.kind != ObjectKind::Text || object.stretch || shown.isEmpty())
        return {};
    const double width = object.geometry.width() - 2 * kTextPadding;
    const std::vector<TextLine> lines = layoutLines(styleOf(object), std::max(1.0, width), shown);
    const double needed
        = lines.empty() ? 0 : lines.back().top + lines.back().height + 2 * kTextPadding;
    const bool tooWide = std::any_of(lines.begin(), lines.end(), [width](const TextLine &line) {
        return line.width > width + kTolerance;
    });
    if (needed > object.geometry.height() + kTolerance || tooWide)
        return tr("The text needs more room than its box and is cut on paper. Make the box "
                  "larger or tick \"Stretch to fit\".");
    if (band.kind == BandKind::MasterData && printsValue(object))
        return tr("Values longer than the box are cut on paper. Tick \"Stretch to fit\" to let "
                  "the text grow with its value.");
    return {};
}

} // namespace report
