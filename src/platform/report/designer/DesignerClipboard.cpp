/*
 * Carries report objects through mime data by placing them on the one band of a throwaway template
 * and storing that template's file text; reading parses the text back and returns that band's
 * objects.
 */
#include "platform/report/designer/DesignerClipboard.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/TemplateFile.h"

#include <QMimeData>

namespace report {

QMimeData *objectsMimeData(const std::vector<ReportObject> &objects)
{
    Template carrier;
    carrier.bands.emplace_back().objects = objects;
    auto *mime = new QMimeData;
    mime->setData(kObjectsMimeType, serializeTemplate(carrier));
    return mime;
}

std::vector<ReportObject> objectsFromMime(const QMimeData &mime)
{
    if (!mime.hasFormat(kObjectsMimeType))
        return {};
    try {
        Template carrier = parseTemplate(mime.data(kObjectsMimeType), QStringLiteral("clipboard"));
        // Text with any other number of bands was not made by objectsMimeData, so it gives no
        // objects.
        if (carrier.bands.size() != 1)
            return {};
        return std::move(carrier.bands.front().objects);
    } catch (const err::FileOpenError &) {
        return {};
    }
}

} // namespace report
