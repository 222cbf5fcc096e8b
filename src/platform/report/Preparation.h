#pragma once

#include "platform/report/Evaluator.h"
#include "platform/report/PreparedReport.h"

#include <QJSValue>

#include <memory>
#include <optional>
#include <vector>

// Lays a template's bands out into pages, a few rows at a time, so a preview can show the
// first page while the rest is still being prepared. Bands are kept whole on a page unless one
// is taller than a page, whose stretched texts then continue on the next pages.
namespace report {

class Preparation
{
public:
    // `totalPages`: the page count when a first run has counted it, else -1 (the count is then
    // filled in where a text shows it alone, as "[TotalPages#]").
    Preparation(const Template &report, const DataSets &dataSets,
                const std::vector<UserFunction> &functions, int timeLimitMsecs,
                int totalPages = -1);
    ~Preparation();

    // Lays out about `rows` more data rows; false once the report is complete. Raises
    // err::ParserError (the run is then over and its pages must not be shown).
    bool step(int rows);
    bool finished() const { return m_phase == Phase::Done; }
    // Pages laid out so far; the last one may still grow until finished().
    const PreparedReport &report() const { return m_out; }
    PreparedReport takeReport() { return std::move(m_out); }
    // True when the page count is used in a calculation, so a counting run must come first.
    bool needsPageCount() const { return m_eval.usesTotalPagesInScript(); }

private:
    struct Object;
    struct BandPlan;
    struct Section;
    struct Placed;
    enum class Phase { Start, Sections, Summary, Done };

    void build();
    BandPlan plan(const Band &band, int scope);
    void startPage();
    void finishPage();
    void newPage();
    double bodyBottom() const;
    void printBand(BandPlan &band, bool resetAfter = true);
    std::vector<Placed> evaluate(BandPlan &band);
    void place(std::vector<Placed> &placed, double height);
    // `text` is the part of p.text from position `from` on.
    void putItem(const Placed &p, double top, qsizetype from, const QString &text, double height);
    void resetAggregates(BandPlan &band);
    void feed(BandPlan &band);
    bool sectionStep(Section &section, int &budget);
    void closeGroups(Section &section, std::size_t from);
    void keepHeadersWithData(const Section &section, std::size_t from);
    void reprintGroupHeaders();
    void finish();
    // What step() does, on the script engine's thread.
    void layOut(int rows);

    const Template m_template;
    Evaluator m_eval;
    PreparedReport m_out;
    std::vector<BandPlan> m_titles;
    std::vector<BandPlan> m_pageHeaders;
    std::vector<BandPlan> m_pageFooters;
    std::vector<BandPlan> m_summaries;
    std::vector<Section> m_sections;
    std::size_t m_section = 0;
    Phase m_phase = Phase::Start;
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_pageHasBody = false;
    bool m_inPageBand = false;
    bool m_reprinting = false;
    // The data band whose texts are the report's table, and the row it printed last.
    const BandPlan *m_table = nullptr;
    std::int32_t m_tableRow = -1;
};

} // namespace report
