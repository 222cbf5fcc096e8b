#pragma once

#include <QSet>
#include <QString>

namespace report {
struct Template;
}
namespace widgets {
class ScheduleGridModel;
}

// How a grid report's week is laid out on its page: one day cell per configured day across the
// width the template gives its day cells, and rows low enough for a key's week to fit one page.

// What the week grids of a run hold, for the cells that show them.
struct TWeekGridTexts
{
    int Rows = 0; // rows of one key's week, the day heading row included
    QSet<QString> Times; // a row's start and end time cells, joined
    QSet<QString> Days; // every day cell's text, trimmed as CellValue gives it

    // Adds one key's week: grid columns 0 and 1 the times, the others the days.
    void add(const widgets::ScheduleGridModel &Grid);
};

// Fits the day cells "Memo3" to "Memo9" of a grid report to `Days` days: the cells up to "Memo" +
// (Days + 2) share evenly the span from the template's leftmost day cell to its rightmost edge,
// the others are hidden. The band holding them gets the height at which `Texts.Rows` rows fill
// the page's body under its headers and above its footers, but never lower than the highest
// text of `Texts` needs in its cell ("Memo1" for the times), nor higher than the band's
// height as it stands; the band's full-height objects follow it. A template without "Memo3" is
// left as it is.
void FitWeekGrid(report::Template &Template, int Days, const TWeekGridTexts &Texts);
