#include "platform/report/PreparedReport.h"

namespace report {

std::uint32_t PreparedReport::styleIndex(const TextStyle &style)
{
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (styles[i] == style)
            return std::uint32_t(i);
    }
    styles.push_back(style);
    return std::uint32_t(styles.size() - 1);
}

TextStyle styleOf(const ReportObject &object)
{
    TextStyle style;
    style.font = object.font;
    style.textColor = object.textColor;
    style.hAlign = object.hAlign;
    style.vAlign = object.vAlign;
    style.wordWrap = object.wordWrap;
    style.clip = !object.stretch;
    style.keepAspect = object.keepAspect;
    style.frame = object.frame;
    style.fill = object.fill;
    return style;
}

} // namespace report
