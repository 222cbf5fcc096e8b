#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

// The template of a report: a page, bands in the order the designer shows them, objects on the
// bands and the report's variables. Plain values, so a designer can copy a whole template for
// undo and compare two of them. Lengths are millimetres, font sizes points.
namespace report {

inline constexpr int kTemplateFormatVersion = 1;
// The extension of template files, with its dot.
inline const QString kTemplateExtension = QStringLiteral(".krp");

enum class BandKind {
    ReportTitle,
    PageHeader,
    GroupHeader,
    MasterData,
    GroupFooter,
    ReportSummary,
    PageFooter
};

enum class ObjectKind { Text, Line, Rectangle, Picture, Chart };

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

enum class ChartKind { Bar, Line, Pie };

struct Frame
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    QColor color = Qt::black;
    double width = 0.2; // millimetres

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const Frame &) const = default;
};

struct FontSpec
{
    QString family = QStringLiteral("Sans Serif");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

// A chart over one data set: one point per row, labelled by one field, sized by another.
struct ChartSpec
{
    ChartKind kind = ChartKind::Bar;
    QString dataSet;
    QString labelField;
    QString valueField;
    QString title;
    bool operator==(const ChartSpec &) const = default;
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry; // relative to the band's top left corner
    bool visible = true;
    // Runs before the object is printed; may change Text, Color, FontColor and Visible.
    QString beforePrint;

    // Text: literal text with expressions in brackets, e.g. "Total: [SUM(Amount)]".
    QString text;
    FontSpec font;
    QColor textColor = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false; // grows (and grows its band) to show all of its text
    Frame frame; // also the pen of lines and rectangles
    QColor fill; // invalid: transparent

    // Picture: a file, or the image's bytes kept in the template.
    QString pictureFile;
    QByteArray pictureData;
    bool keepAspect = true;

    ChartSpec chart;

    bool operator==(const ReportObject &) const = default;
};

struct Band
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 6;
    QString dataSet; // master data: the data set whose rows it prints
    QString condition; // group header: a new group starts when this expression's value changes
    bool startNewPage = false; // group header: each group after the first starts a page
    // Group header: never printed alone at the foot of a page; it moves to the next page with
    // its group's first data row when both do not fit.
    bool keepWithData = false;
    // Group header: printed again at the top of every page that continues its group.
    bool reprintOnNewPage = false;
    std::vector<ReportObject> objects;
    bool operator==(const Band &) const = default;
};

struct PageSetup
{
    double width = 210;
    double height = 297;
    bool landscape = false;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    // The paper as printed: width and height swapped in landscape.
    double paperWidth() const { return landscape ? height : width; }
    double paperHeight() const { return landscape ? width : height; }
    bool operator==(const PageSetup &) const = default;
};

struct Variable
{
    QString name;
    QString value;
    bool operator==(const Variable &) const = default;
};

struct Template
{
    PageSetup page;
    std::vector<Band> bands;
    std::vector<Variable> variables;

    // The variable's value; empty when the template has no such variable.
    QString variable(const QString &name) const;
    bool hasVariable(const QString &name) const;
    // Sets (adding when missing) a variable.
    void setVariable(const QString &name, const QString &value);
    // "True"/"true"/"1" and "False"/"false"/"0"/empty; `fallback` for anything else.
    bool boolVariable(const QString &name, bool fallback = false) const;

    // The object of that name on any band (names compared exactly); null when there is none.
    ReportObject *findObject(const QString &name);
    const ReportObject *findObject(const QString &name) const;
    Band *findBand(const QString &name);

    bool operator==(const Template &) const = default;
};

} // namespace report
