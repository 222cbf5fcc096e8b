/*
 * Runs a four-page wizard that imports a delimited text file into one of the data module's tables.
 * On first show it puts the locale's date, time and number formats into the dates page, then asks
 * for a file, reads it as raw lines, guesses the encoding and delimiter and previews the first
 * rows. Next stores each page's choices in members (delimiter, formats, target table) and fills
 * the arrange grid with every line. Finish checks each line, turns password fields into their
 * stored form, writes the arranged grid to a temporary file and imports that with the chosen
 * formats.
 */
#include "records/fImportCsv.h"

#include "engine/DataMod.h"
#include "foundation/Include.h"
#include "foundation/VelFile.h"
#include "foundation/VelTime.h"
#include "platform/db/DelimitedText.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"
#include "platform/widgets/ColumnEditGrid.h"
#include "records/DetailGrid.h"
#include "records/SystemFormats.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

TfrmImportCSV *frmImportCSV = nullptr;

namespace {

// The values are page indexes and follow the order in which buildPages adds the pages.
enum Page { DelimiterPage, DatesPage, TablePage, ArrangePage };

// The preview grid has this many rows, and FillPreview reads at most this many lines.
constexpr int kPreviewRows = 25;
// Estimated width of one character: a 10-character cell widens its column to 80 pixels.
constexpr int kPixelsPerChar = 8;

QChar firstChar(const QString &text, QChar fallback)
{
    // An empty edit gives the fallback instead of a character.
    return text.isEmpty() ? fallback : text.front();
}

char latin1(QChar c)
{
    // A character outside Latin-1 gives '\0'.
    return c.toLatin1();
}

// The first character of a format that is not a format letter: its separator.
QChar separatorOf(const QString &format, QChar fallback)
{
    // Quote marks are skipped because they enclose literal text in a format. "dd.mm.yyyy" gives
    // '.', while "d mmm yyyy" has only letters and spaces and gives the fallback.
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return fallback;
}

void replaceFirst(QString &text, const QString &from, const QString &to)
{
    // Replaces only the first match, so replacing "d" with "dd" in "d/m/y" touches just the day.
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, from.size(), to);
}

// A slot that runs `f` under the error guard, whatever the signal passes.
template<typename F> auto guardedSlot(F f)
{
    // The lambda accepts and ignores any arguments, so one helper serves clicked(bool),
    // triggered(bool) and signals without arguments.
    return [f](auto &&...) { err::guarded(f); };
}

enum Encoding { Utf8Encoding, Windows1252Encoding };

// The characters of the bytes 0x80 to 0x9F in Windows-1252; the five bytes it leaves undefined
// stand for the control characters of the same number, as in Latin-1. The other bytes are
// Latin-1's.
constexpr char16_t kWindows1252High[32]
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(QByteArrayView bytes)
{
    // Each byte becomes exactly one character, so the text has as many characters as there are
    // bytes; bytes outside 0x80 to 0x9F keep their own value as the code point.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

// Reads `file` whole; a large file shows its progress and can be cancelled (nothing then).
std::optional<QByteArray> readWithProgress(QFile &file, QWidget *parent)
{
    // The file is read in 1 MiB chunks against a 1000-step bar: after the first chunk of a 3 MiB
    // file the bar stands at 1048576 * 1000 / 3145728 = 333.
    constexpr qint64 kChunk = 1 << 20;
    constexpr int kSteps = 1000;
    // At least 1, so the division below cannot be by zero.
    const qint64 size = std::max<qint64>(file.size(), 1);
    QProgressDialog progress(QStringLiteral("Reading the file..."), QStringLiteral("Cancel"), 0,
                             kSteps, parent);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when reading takes longer than half a second.
    progress.setMinimumDuration(500);
    QByteArray bytes;
    bytes.reserve(file.size());
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        // An empty read ends the loop, and the bytes read so far are returned.
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        progress.setValue(int(bytes.size() * kSteps / size));
        if (progress.wasCanceled())
            return std::nullopt;
    }
    return bytes;
}

// The lines of `bytes` without their line ends (LF or CR LF) and without a UTF-8 byte-order mark.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QByteArrayView rest(bytes);
    // The mark is removed only at the very start of the file.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    QList<QByteArray> lines;
    while (!rest.isEmpty()) {
        // "a\r\nb\n" gives "a" and "b", with no empty line after the last line end; "a\n\nb" keeps
        // the empty middle line. A lone CR inside a line does not end it.
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line.toByteArray();
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    }
    return lines;
}

// Finish and Next need a target table: without one nothing is imported.
void showNoTableMessage()
{
    ui::dialogs().showMessage(TranslateText(QStringLiteral("Select the table to import into.")));
}

QLabel *wrappedLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// A new last page of `pages` opening with `intro`; returns the page's layout.
QVBoxLayout *addPage(QStackedWidget *pages, const QString &intro)
{
    // Pages are appended, so each page's index follows the order of the addPage calls and must
    // match the Page enum.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(intro));
    pages->addWidget(page);
    return layout;
}

} // namespace

// Returns the index of the delimiter button. The first character found in the fixed order tab,
// semicolon, comma, space wins, not the most frequent one: a comma file with a single semicolon
// anywhere gives 1. A file with none of them gives 4, Other.
int DetectFieldDelimiter(const QStringList &Lines)
{
    const QString text = Lines.join(QLatin1Char('\n'));
    if (text.contains(QLatin1Char('\t')))
        return 0;
    if (text.contains(QLatin1Char(';')))
        return 1;
    if (text.contains(QLatin1Char(',')))
        return 2;
    if (text.contains(QLatin1Char(' ')))
        return 3;
    return 4;
}

int CountQuotedFields(const QString &S, QChar Delimiter)
{
    // Counts delimiters outside quotes plus one: `a,"b,c",d` gives 3, "a," gives 2 and an empty
    // line gives 0. A doubled quote toggles twice and so changes nothing.
    if (S.isEmpty())
        return 0;
    int count = 1;
    bool quoted = false;
    for (QChar c : S) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == Delimiter && !quoted)
            ++count;
    }
    return count;
}

// Outer quotes are stripped, a doubled quote becomes one quote, and characters up to space are
// trimmed from both ends of each field. With MaxFields 2, `"x ""y""", z ,w` gives `x "y"` and `z`,
// and the rest of the line is dropped.
QStringList SplitQuotedFields(const QString &S, QChar Delimiter, int MaxFields)
{
    const QChar quote = QLatin1Char('"');
    QStringList fields;
    if (S.isEmpty() || MaxFields <= 0)
        return fields;
    const auto finish = [&](QString field) {
        if (field.size() >= 2 && field.startsWith(quote) && field.endsWith(quote))
            field = field.mid(1, field.size() - 2);
        qsizetype from = 0;
        qsizetype to = field.size();
        while (from < to && field[from].unicode() <= ' ')
            ++from;
        while (to > from && field[to - 1].unicode() <= ' ')
            --to;
        fields << field.mid(from, to - from);
    };
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S[i] == quote && i + 1 < S.size() && S[i + 1] == quote) {
            field += quote;
            ++i;
        } else if (S[i] == quote) {
            quoted = !quoted;
            field += quote;
        } else if (S[i] == Delimiter && !quoted) {
            // The finished field is handed over and the buffer restarts empty for the next field.
            finish(std::exchange(field, QString()));
            if (fields.size() == MaxFields)
                return fields;
        } else {
            field += S[i];
        }
    }
    // The last field is finished after the loop, so "a," gives "a" and an empty field, as
    // CountQuotedFields counts.
    finish(field);
    return fields;
}

QString GetQuotedField(const QString &S, QChar Delimiter, int Index)
{
    // An index beyond the fields of the line gives an empty string.
    return SplitQuotedFields(S, Delimiter, Index + 1).value(Index);
}

bool QuotesBalanced(const QString &S)
{
    // Doubled quotes add two to the count and keep it even.
    return S.count(QLatin1Char('"')) % 2 == 0;
}

// Works on lowercase letters. The order "dmy" with '.', leading zeros and four-digit years goes
// "d/m/y" to "dd/mm/y" to "dd/mm/yyyy", then to "dd.mm.yyyy" once the slashes are replaced.
// Without either option the result is "d.m.y".
QString ImportDateFormat(const QString &DateOrder, QChar DateDelimiter, bool LeadingZeros,
                         bool FourDigitYears)
{
    QString format = QStringList({DateOrder.mid(0, 1), DateOrder.mid(1, 1), DateOrder.mid(2, 1)})
                         .join(QLatin1Char('/'));
    if (LeadingZeros) {
        replaceFirst(format, QStringLiteral("d"), QStringLiteral("dd"));
        replaceFirst(format, QStringLiteral("m"), QStringLiteral("mm"));
    }
    if (FourDigitYears)
        replaceFirst(format, QStringLiteral("y"), QStringLiteral("yyyy"));
    return format.replace(QLatin1Char('/'), DateDelimiter);
}

QString ImportTimeFormat(QChar TimeDelimiter, bool LeadingZeros, bool Use24HourClock)
{
    // With '.', leading zeros and a 12-hour clock the result is "hh.nn.ss.zzz am/pm"; only the
    // colons are replaced, so the slash in "am/pm" stays.
    QString format = LeadingZeros ? QStringLiteral("hh:nn:ss:zzz") : QStringLiteral("h:n:s:z");
    if (!Use24HourClock)
        format += QStringLiteral(" am/pm");
    return format.replace(QLatin1Char(':'), TimeDelimiter);
}

QString DateOrderOf(const QString &ShortDateFormat)
{
    QString order = ShortDateFormat;
    // Removes every separator: "dd/mm/yyyy" becomes "ddmmyyyy".
    order.remove(separatorOf(ShortDateFormat, QLatin1Char('/')));
    // Long runs are collapsed before the single letters are capitalised, and capitals do not match
    // the lowercase steps after them. "ddmmyyyy" becomes "ddmyyyy", "ddMyyyy", "dMyyyy", "DMyyyy",
    // then "DMy" and "DMY". Only lowercase letters are matched.
    static const std::pair<const char *, const char *> steps[] = {
        {"mm", "m"}, {"m", "M"}, {"dd", "d"}, {"d", "D"}, {"yyyy", "y"}, {"yy", "y"}, {"y", "Y"}};
    for (const auto &[from, to] : steps)
        replaceFirst(order, QLatin1String(from), QLatin1String(to));
    return order;
}

TfrmImportCSV::TfrmImportCSV(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportCSV"));
    setWindowTitle(QStringLiteral("Import Text Wizard"));
    // The pages must exist before updateButtons reads the current page.
    buildPages();
    updateButtons();
}

TfrmImportCSV::~TfrmImportCSV() = default;

void TfrmImportCSV::buildPages()
{
    PageControl1 = new QStackedWidget;

    QVBoxLayout *delimiterLayout = addPage(
        PageControl1,
        QStringLiteral("What delimiter separates the fields? Select the appropriate delimiter and "
                       "see how your text is affected in the preview below."));
    auto *delimiterBox = new QGroupBox(QStringLiteral("Choose the delimiter that separates your "
                                                      "fields"));
    auto *delimiterRow = new QHBoxLayout(delimiterBox);
    // The button ids 0 to 4 are the indexes DetectFieldDelimiter returns and SetFieldDelimiter
    // switches on.
    rgDelimiter = new QButtonGroup(this);
    const QStringList items {"Tab", "Semicolon", "Comma", "Space", "Other"};
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i]);
        rgDelimiter->addButton(button, i);
        delimiterRow->addWidget(button);
    }
    edtOther = new QLineEdit;
    edtOther->setMaxLength(1);
    edtOther->setMaximumWidth(40);
    delimiterRow->addWidget(edtOther);
    delimiterLayout->addWidget(delimiterBox);
    auto *encodingRow = new QHBoxLayout;
    cbEncoding = new QComboBox;
    // The item positions match the Encoding enum, which DecodeLines compares with the current
    // index.
    cbEncoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows-1252 (Latin-1)")});
    auto *encodingLabel = new QLabel(QStringLiteral("File &encoding:"));
    encodingLabel->setBuddy(cbEncoding);
    encodingRow->addWidget(encodingLabel);
    encodingRow->addWidget(cbEncoding);
    encodingRow->addStretch();
    delimiterLayout->addLayout(encodingRow);
    cbFirstRow = new QCheckBox(QStringLiteral("First &Row Contains Field Names"));
    delimiterLayout->addWidget(cbFirstRow);
    grdPreview = new widgets::StringGridWidget;
    // With no fixed rows or columns, preview row i holds line i of the file.
    grdPreview->grid().setFixedRows(0);
    grdPreview->grid().setFixedCols(0);
    grdPreview->grid().setRowCount(kPreviewRows);
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    delimiterLayout->addWidget(grdPreview, 1);

    QVBoxLayout *datesLayout
        = addPage(PageControl1,
                  QStringLiteral("What date, time and number formats do your fields use? "
                                 "Select the appropriate format options."));
    auto *formats = new QGroupBox(QStringLiteral("Dates, Times and Numbers"));
    auto *form = new QFormLayout(formats);
    cbDateOrder = new QComboBox;
    // Editable, so the user can type an order; collectDatesPage checks it.
    cbDateOrder->setEditable(true);
    cbDateOrder->addItems({"DMY", "DYM", "MDY", "MYD", "YDM", "YMD"});
    edtDateDelimiter = new QLineEdit(QStringLiteral("/"));
    edtTimeDelimiter = new QLineEdit(QStringLiteral(":"));
    edtDecimalSymbol = new QLineEdit(QStringLiteral("."));
    for (QLineEdit *edit : {edtDateDelimiter, edtTimeDelimiter, edtDecimalSymbol})
        edit->setMaxLength(1);
    form->addRow(QStringLiteral("Date &Order:"), cbDateOrder);
    form->addRow(QStringLiteral("Date De&limiter:"), edtDateDelimiter);
    form->addRow(QStringLiteral("Time Deli&miter:"), edtTimeDelimiter);
    form->addRow(QStringLiteral("Decimal Sym&bol:"), edtDecimalSymbol);
    cbFourDigitYears = new QCheckBox(QStringLiteral("Four Digit &Years"));
    cbLeadingZerosInDates = new QCheckBox(QStringLiteral("Leading &Zeros In Dates"));
    cbUse24HourClock = new QCheckBox(QStringLiteral("Use 24 &Hour Clock"));
    cbLeadingZerosInTimes = new QCheckBox(QStringLiteral("Leading Z&eros In Times"));
    for (QCheckBox *box :
         {cbFourDigitYears, cbLeadingZerosInDates, cbUse24HourClock, cbLeadingZerosInTimes})
        form->addRow(box);
    datesLayout->addWidget(formats);
    datesLayout->addStretch();

    lbTables = new QListWidget;
    addPage(PageControl1,
            QStringLiteral("Where would you like to store your data? Select the "
                           "desired table from the list below."))
        ->addWidget(lbTables, 1);

    QVBoxLayout *arrangeLayout
        = addPage(PageControl1,
                  QStringLiteral("The table you will import into is below. Ensure that the "
                                 "CSV data is in the right format for this table."));
    grdTable = new QTableView;
    grdTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arrangeLayout->addWidget(grdTable, 1);
    arrangeLayout->addWidget(wrappedLabel(QStringLiteral(
        "Right click to add or delete columns. Drag columns to the correct position.")));
    grdArrange = new widgets::ColumnEditGrid;
    grdArrange->setContextMenuPolicy(Qt::CustomContextMenu);
    arrangeLayout->addWidget(grdArrange, 2);
    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("Insert column &before")), &QAction::triggered,
            this, guardedSlot([this] { grdArrange->insertColumn(grdArrange->focusedColumn()); }));
    connect(PopupMenu1->addAction(QStringLiteral("Insert column &after")), &QAction::triggered,
            this,
            guardedSlot([this] { grdArrange->insertColumn(grdArrange->focusedColumn() + 1); }));
    connect(PopupMenu1->addAction(QStringLiteral("&Delete column")), &QAction::triggered, this,
            guardedSlot([this] {
                // Delete does nothing on a grid that has no columns.
                if (grdArrange->grid().columnCount() > 0)
                    grdArrange->deleteColumn(grdArrange->focusedColumn());
            }));
    connect(grdArrange, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click outside any cell keeps the previous current cell, so the actions work on
        // that column.
        const QModelIndex at = grdArrange->indexAt(pos);
        if (at.isValid())
            grdArrange->setCurrentCell(at.column(), at.row());
        PopupMenu1->popup(grdArrange->viewport()->mapToGlobal(pos));
    });

    btnNext = new QPushButton(QStringLiteral("&Next"));
    btnBack = new QPushButton(QStringLiteral("&Back"));
    btnFinish = new QPushButton(QStringLiteral("&Finish"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnNext->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {btnBack, btnNext, btnFinish, btnCancel})
        buttons->addWidget(button);
    connect(btnNext, &QPushButton::clicked, this, guardedSlot([this] { btnNextClick(); }));
    connect(btnBack, &QPushButton::clicked, this, guardedSlot([this] { btnBackClick(); }));
    connect(btnFinish, &QPushButton::clicked, this, guardedSlot([this] { btnFinishClick(); }));
    // Cancel closes the wizard without touching any table.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rgDelimiter, &QButtonGroup::idClicked, this,
            err::guard([this](int id) { rgDelimiterClick(id); }));
    // activated is emitted only when the user picks an item, so setting the encoding in
    // LoadImportFile does not decode the lines a second time.
    connect(cbEncoding, &QComboBox::activated, this,
            err::guard([this](int) { cbEncodingChange(); }));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(640, 480);
}

void TfrmImportCSV::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The file dialog opens only on the first show, not when the window is shown again.
    if (m_activated)
        return;
    m_activated = true;
    // Once the window is on screen, so that the file dialog opens over it.
    QTimer::singleShot(0, this, guardedSlot([this] { FormActivate(); }));
}

void TfrmImportCSV::FormActivate()
{
    m_activated = true;
    lbTables->clear();
    // Without a data module the table list stays empty, and Next on the table page reports that no
    // table is chosen.
    if (DataModule)
        for (db::Table *table : DataModule->TableComponents())
            lbTables->addItem(table->tableName());

    const QLocale locale;
    const QString shortDate = SystemShortDateFormat(locale);
    const QString longTime = SystemLongTimeFormat(locale);
    // An order that is not one of the six items gives index -1, which leaves no order in the box;
    // collectDatesPage accepts that.
    cbDateOrder->setCurrentIndex(cbDateOrder->findText(DateOrderOf(shortDate)));
    PageControl1->setCurrentIndex(DelimiterPage);
    updateButtons();
    edtDateDelimiter->setText(separatorOf(shortDate, QLatin1Char('/')));
    edtTimeDelimiter->setText(separatorOf(longTime, QLatin1Char(':')));
    edtDecimalSymbol->setText(locale.decimalPoint());
    cbFourDigitYears->setChecked(shortDate.contains(QLatin1String("yyyy")));
    // Leading zeros in dates are assumed when the locale's month is written "mm".
    cbLeadingZerosInDates->setChecked(shortDate.contains(QLatin1String("mm")));
    cbLeadingZerosInTimes->setChecked(longTime.contains(QLatin1String("hh")));
    cbUse24HourClock->setChecked(Is24HourClock(locale));
    // Runs last, after the defaults are set, because it can close the wizard.
    LoadImportFile();
}

void TfrmImportCSV::LoadImportFile()
{
    const QString path = ui::dialogs().openFileName(
        {}, {},
        ui::qtFileFilter(QStringLiteral("Text files (*.txt;*.csv;*.tab;*.asc)|*.txt;*.csv;*.tab;"
                                        "*.asc|All files (*.*)|*.*")));
    // A cancelled file dialog closes the wizard.
    if (path.isEmpty()) {
        reject();
        return;
    }
    QFile file(path);
    // A file that cannot be opened throws instead of closing the wizard.
    if (!file.open(QIODevice::ReadOnly))
        throw err::FileOpenError(QStringLiteral("Cannot open file \"%1\"").arg(path));
    const std::optional<QByteArray> bytes = readWithProgress(file, this);
    if (!bytes) {
        reject();
        return;
    }
    RawLines = splitLines(*bytes);
    // Bytes that are valid UTF-8, plain ASCII included, are read as UTF-8; anything else is read
    // as Windows-1252, which decodes every byte.
    cbEncoding->setCurrentIndex(bytes->isValidUtf8() ? Utf8Encoding : Windows1252Encoding);
    DecodeLines();
    // A delimiter is guessed only when no button is checked yet.
    if (rgDelimiter->checkedId() < 0)
        rgDelimiter->button(DetectFieldDelimiter(Lines))->setChecked(true);
    // With an empty Other text, a guess of Other leaves the delimiter as it was.
    SetFieldDelimiter(rgDelimiter->checkedId(), {});
    // A file with more columns than any table has fields cannot be imported: it is refused
    // before any grid is built for it.
    if (!FillPreview())
        reject();
}

void TfrmImportCSV::DecodeLines()
{
    Lines.clear();
    // Lines and RawLines run in parallel: index i is line i + 1 of the file.
    Lines.reserve(RawLines.size());
    for (const QByteArray &line : RawLines)
        Lines << (cbEncoding->currentIndex() == Windows1252Encoding ? decodeWindows1252(line)
                                                                    : QString::fromUtf8(line));
}

void TfrmImportCSV::cbEncodingChange()
{
    DecodeLines();
    // The result is ignored here: too many columns shows the message and leaves the preview empty,
    // but the wizard stays open.
    FillPreview();
}

int TfrmImportCSV::MostTableFields() const
{
    // Without a data module there is no limit on the number of columns.
    if (!DataModule)
        return std::numeric_limits<int>::max();
    int most = 0;
    // Only tables that exist in the database count, and their field counts come from the stored
    // table definitions.
    for (db::Table *table : DataModule->TableComponents())
        if (db::tableExists(table->database(), table->tableName(), table->schemaName()))
            most = std::max(
                most,
                int(db::readTableDef(table->database(), table->tableName(), table->schemaName())
                        .fields.size()));
    return most;
}

bool TfrmImportCSV::ColumnsFit()
{
    if (Lines.isEmpty())
        return true;
    // Only the first line is counted here; checkArrangedRows checks every other line at Finish.
    const int columns = CountQuotedFields(Lines.first(), fieldDelimiter());
    const int most = MostTableFields();
    if (columns <= most)
        return true;
    ui::dialogs().showMessage(
        QStringLiteral("Line 1 has %1 fields; no table has more than %2.").arg(columns).arg(most));
    return false;
}

bool TfrmImportCSV::FillPreview()
{
    // Dropping the columns puts every width back to the default before the fill.
    grdPreview->grid().setColumnCount(0);
    // Columns start at 64 pixels; FillGrid widens only those whose cells are longer.
    grdPreview->grid().setDefaultColWidth(64);
    return FillGrid(kPreviewRows, grdPreview->grid());
}

void TfrmImportCSV::SetFieldDelimiter(int Index, const QString &Other)
{
    // Index -1, which means no button is checked, and Other with an empty text both leave
    // FieldDelimiter as it was.
    switch (Index) {
    case 0:
        FieldDelimiter = '\t';
        break;
    case 1:
        FieldDelimiter = ';';
        break;
    case 2:
        FieldDelimiter = ',';
        break;
    case 3:
        FieldDelimiter = ' ';
        break;
    case 4:
        if (!Other.isEmpty())
            FieldDelimiter = latin1(Other.front());
        break;
    default:
        break;
    }
}

void TfrmImportCSV::rgDelimiterClick(int Index)
{
    // Clicking Other keeps the previous delimiter for the preview, because the Other edit is read
    // only by Next.
    SetFieldDelimiter(Index, {});
    FillPreview();
}

bool TfrmImportCSV::FillGrid(int MaxRows, widgets::ScheduleGridModel &Grid)
{
    // With no lines the grid is left as it is; otherwise its cells are cleared first, so a refused
    // file leaves it empty.
    if (Lines.isEmpty())
        return true;
    Grid.clearCells();
    if (!ColumnsFit())
        return false;
    const QChar delimiter = fieldDelimiter();
    // The first line sets the column count. With 3 columns, "a,b,c,d" shows a, b and c, and a
    // shorter line fills fewer cells.
    const int columns = CountQuotedFields(Lines.first(), delimiter);
    Grid.setColumnCount(columns);
    const int rows = std::min<qsizetype>(MaxRows, Lines.size());
    // Rows stop at the grid's row count as well as at MaxRows.
    for (int i = 0; i < rows && Grid.fixedRows() + i < Grid.rowCount(); ++i) {
        // Each line is split once; fields beyond the first line's count are not shown.
        const QStringList cells = SplitQuotedFields(Lines[i], delimiter, columns);
        for (int c = 0; c < int(cells.size()); ++c) {
            const QString &cell = cells[c];
            Grid.setCell(c, Grid.fixedRows() + i, cell);
            if (cell.size() * kPixelsPerChar > Grid.colWidth(c))
                Grid.setColWidth(c, int(cell.size()) * kPixelsPerChar);
        }
    }
    return true;
}

db::Table *TfrmImportCSV::FindImportTarget() const
{
    if (!DataModule)
        return nullptr;
    // The first table whose name matches exactly is the target.
    for (db::Table *table : DataModule->TableComponents())
        if (table->tableName() == TableName)
            return table;
    return nullptr;
}

QString TfrmImportCSV::GetImportTempFileName(quint16 Unique) const
{
    return MakeTempFileName(Unique, QStringLiteral(".TMP"));
}

namespace {

const QString kChooseDateOrder
    = QStringLiteral("Choose a date order of the three letters D, M and Y, for example DMY.");

} // namespace

bool TfrmImportCSV::collectDatesPage()
{
    // No order at all is allowed: a file without dates needs none, and one with dates is
    // stopped at Finish.
    QString order = cbDateOrder->currentText().trimmed().toLower();
    QString letters = order;
    std::sort(letters.begin(), letters.end());
    if (!order.isEmpty() && letters != QLatin1String("dmy")) {
        ui::dialogs().showMessage(TranslateText(kChooseDateOrder));
        return false;
    }
    DateOrder = order;
    // An empty delimiter edit falls back to '/' for dates and ':' for times.
    DateDelimiter = latin1(firstChar(edtDateDelimiter->text(), QLatin1Char('/')));
    TimeDelimiter = latin1(firstChar(edtTimeDelimiter->text(), QLatin1Char(':')));
    FourDigitYears = cbFourDigitYears->isChecked();
    LeadingZerosInDates = cbLeadingZerosInDates->isChecked();
    Use24HourClock = cbUse24HourClock->isChecked();
    LeadingZerosInTimes = cbLeadingZerosInTimes->isChecked();
    // No order gives an empty date format, which MissingDateOrder checks at Finish.
    DateFormat = DateOrder.isEmpty() ? QString()
                                     : ImportDateFormat(DateOrder, QChar::fromLatin1(DateDelimiter),
                                                        LeadingZerosInDates, FourDigitYears);
    TimeFormat
        = ImportTimeFormat(QChar::fromLatin1(TimeDelimiter), LeadingZerosInTimes, Use24HourClock);
    // An empty decimal symbol keeps the value stored before; a character outside Latin-1 stores
    // '\0'.
    if (!edtDecimalSymbol->text().isEmpty())
        DecimalSymbol = latin1(edtDecimalSymbol->text().front());
    return true;
}

bool TfrmImportCSV::collectTablePage()
{
    const QListWidgetItem *chosen = lbTables->currentItem();
    TableName = chosen ? chosen->text() : QString();
    ImportTable = FindImportTarget();
    if (!ImportTable) {
        showNoTableMessage();
        return false;
    }
    // The table is opened so that the view below shows its fields and rows.
    ImportTable->open();
    ImportSource = std::make_unique<DetailGridModel>();
    ImportSource->setDataSet(ImportTable);
    grdTable->setModel(ImportSource.get());
    // The selection column of the data manager's grid has no use here.
    grdTable->setColumnHidden(0, true);
    widgets::ScheduleGridModel &grid = grdArrange->grid();
    grid.setColumnCount(0);
    // One row for each line of the file, so FillGrid can place every line.
    grid.setRowCount(grid.fixedRows() + int(Lines.size()));
    return FillGrid(int(Lines.size()), grid);
}

void TfrmImportCSV::btnNextClick()
{
    switch (PageControl1->currentIndex()) {
    case DelimiterPage:
        // Only here is the Other text read; an empty one means a comma.
        SetFieldDelimiter(rgDelimiter->checkedId(),
                          edtOther->text().isEmpty() ? QStringLiteral(",") : edtOther->text());
        FirstRowHasFieldNames = cbFirstRow->isChecked();
        break;
    case DatesPage:
        if (!collectDatesPage())
            return;
        break;
    case TablePage:
        if (!collectTablePage())
            return;
        break;
    default:
        break;
    }
    // Next does not move past the last page.
    if (PageControl1->currentIndex() < PageControl1->count() - 1)
        PageControl1->setCurrentIndex(PageControl1->currentIndex() + 1);
    updateButtons();
}

void TfrmImportCSV::btnBackClick()
{
    if (PageControl1->currentIndex() > DelimiterPage)
        PageControl1->setCurrentIndex(PageControl1->currentIndex() - 1);
    updateButtons();
}

void TfrmImportCSV::updateButtons()
{
    // Next is off on the last page and Back on the first; Finish stays enabled on every page.
    btnNext->setEnabled(PageControl1->currentIndex() < PageControl1->count() - 1);
    btnBack->setEnabled(PageControl1->currentIndex() > DelimiterPage);
}

void TfrmImportCSV::checkArrangedRows() const
{
    // Encoding, quote and field-count problems are checked on the decoded lines; extra columns are
    // checked on the arranged grid, where columns may have been added or deleted. Row i of the
    // grid belongs to line i + 1.
    const QChar delimiter = fieldDelimiter();
    const int expected = Lines.isEmpty() ? 0 : CountQuotedFields(Lines.first(), delimiter);
    const widgets::ScheduleGridModel &grid = grdArrange->grid();
    const int fields = ImportTable->fieldCount();
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const QString &line = Lines[i];
        const qsizetype number = i + 1;
        // Blank lines are skipped.
        if (line.trimmed().isEmpty())
            continue;
        // QString::fromUtf8 puts U+FFFD in place of bytes it cannot decode.
        if (line.contains(QChar::ReplacementCharacter))
            throw err::ConversionError(
                QStringLiteral("Line %1 is not %2 text; choose the file's encoding on the first "
                               "page.")
                    .arg(number)
                    .arg(cbEncoding->currentText()));
        if (line.contains(QChar(0)))
            throw err::ConversionError(
                QStringLiteral("Line %1: a value holds a NUL character.").arg(number));
        if (!QuotesBalanced(line))
            throw err::ParserError(
                QStringLiteral("Line %1: a quoted value is not closed.").arg(number));
        // Every line, the header line included, must have as many fields as the first line.
        const int count = CountQuotedFields(line, delimiter);
        if (count != expected)
            throw err::ConversionError(QStringLiteral("Line %1 has %2 fields; the first line "
                                                      "has %3.")
                                           .arg(number)
                                           .arg(count)
                                           .arg(expected));
        if (FirstRowHasFieldNames && i == 0)
            continue;
        for (int c = fields; c < grid.columnCount(); ++c)
            if (!grid.cell(c, grid.fixedRows() + int(i)).isEmpty())
                throw err::ConversionError(QStringLiteral("Line %1: column %2 has no field to go "
                                                          "to; the table %3 has %4 fields.")
                                               .arg(number)
                                               .arg(c + 1)
                                               .arg(TableName)
                                               .arg(fields));
    }
}

void TfrmImportCSV::btnFinishClick()
{
    // The table is looked up again, since Finish can be pressed on any page.
    ImportTable = FindImportTarget();
    if (!ImportTable) {
        showNoTableMessage();
        return;
    }
    // Without a date order the wizard stays open, so the user can go back and choose one.
    if (const QString missing = MissingDateOrder(); !missing.isEmpty()) {
        ui::dialogs().showMessage(missing);
        return;
    }
    // The wizard closes however the import ends; a refused file leaves the table as it was.
    accept();
    try {
        ImportArrangedRows();
    } catch (const err::KesError &e) {
        ui::dialogs().messageBox(e.message() + QLatin1Char('\n')
                                     + QStringLiteral("Nothing of the file was imported."),
                                 QStringLiteral("Error..."), ui::Icon::Error, ui::Buttons::Ok);
    }
}

QString TfrmImportCSV::MissingDateOrder() const
{
    // A chosen date order means any date text can be parsed, so nothing is checked.
    if (!DateFormat.isEmpty())
        return {};
    const widgets::ScheduleGridModel &grid = grdArrange->grid();
    // Grid columns beyond the table's fields are not checked, and neither are fields beyond the
    // grid's columns.
    const int fields = std::min(ImportTable->fieldCount(), grid.columnCount());
    // The header line, when there is one, is skipped.
    const int first = grid.fixedRows() + (FirstRowHasFieldNames ? 1 : 0);
    for (int r = first; r < grid.rowCount(); ++r) {
        for (int c = 0; c < fields; ++c) {
            const db::FieldDef &def = ImportTable->fieldDef(c);
            const QString text = grid.cell(c, r).trimmed();
            // Without a date order, a date cell is readable only when it is empty or already in
            // the stored form.
            const bool readable = text.isEmpty()
                || (def.type == db::FieldType::Date && db::isStoredDate(text))
                || (def.type == db::FieldType::DateTime && db::dateTimeFromStorage(text).isValid());
            if ((def.type == db::FieldType::Date || def.type == db::FieldType::DateTime)
                && !readable)
                return TranslateText(QStringLiteral("Line %1: %2 is a date."))
                           .arg(r - grid.fixedRows() + 1)
                           .arg(def.name)
                    + QLatin1Char(' ') + TranslateText(kChooseDateOrder);
        }
    }
    return {};
}

namespace {

// Puts the login passwords of the arranged rows in the form the login reads, as every way of
// setting a password does; a password the login could never take refuses the file.
void StoreLoginPasswords(widgets::ScheduleGridModel &grid, const db::Table &table, bool headerLine)
{
    // The grid cells are changed in place before the grid is saved, and an empty password stays
    // empty.
    for (int field = 0; field < table.fieldCount() && field < grid.columnCount(); ++field) {
        if (table.fieldDef(field).protection != db::Protection::PasswordHash)
            continue;
        for (int row = grid.fixedRows() + (headerLine ? 1 : 0); row < grid.rowCount(); ++row) {
            const QString password = grid.cell(field, row);
            if (password.isEmpty())
                continue;
            if (const QString why = PasswordRefusal(table.fieldDef(field), password);
                !why.isEmpty())
                throw err::ConversionError(
                    QStringLiteral("Line %1: %2").arg(row - grid.fixedRows() + 1).arg(why));
            grid.setCell(field, row, StoredPasswordText(password));
        }
    }
}

} // namespace

void TfrmImportCSV::ImportArrangedRows()
{
    // Lines are checked first, so a refused file creates no temporary file and changes no table.
    checkArrangedRows();
    const QString path = GetImportTempFileName(0);
    if (path.isEmpty())
        throw err::FileCreateError(
            QStringLiteral("Cannot create a temporary file in \"%1\"").arg(GetTempDir()));
    // Removes the temporary file when the method returns or throws.
    struct RemoveAtEnd
    {
        QString path;
        ~RemoveAtEnd() { QFile::remove(path); }
    } removeAtEnd {path};
    StoreLoginPasswords(grdArrange->grid(), *ImportTable, FirstRowHasFieldNames);
    grdArrange->saveToFile(path);
    db::DelimitedFormat format;
    // The saved grid is read back with a comma between fields, whatever delimiter the source file
    // used.
    format.delimiter = QLatin1Char(',');
    format.header = FirstRowHasFieldNames;
    format.dateFormat = DateFormat;
    format.timeFormat = TimeFormat;
    // A '\0' symbol leaves the format's decimal setting unchanged.
    if (DecimalSymbol != '\0')
        format.decimal = QChar::fromLatin1(DecimalSymbol);
    const db::ImportResult result = db::importDelimited(*ImportTable, path, format);
    // The message is shown only when at least one value was cut.
    if (result.cutValues > 0)
        ui::dialogs().showMessage(CutValuesText(result.cutValues, result.cutLines));
}

QString CutValuesText(int Count, const std::vector<int> &LineNumbers)
{
    // At most 20 line numbers are listed, followed by "..." when there are more: 25 lines give 20
    // numbers and "...". Count is shown separately and need not equal the number of lines.
    constexpr size_t kListed = 20;
    QStringList numbers;
    for (size_t i = 0; i < std::min(kListed, LineNumbers.size()); ++i)
        numbers << QString::number(LineNumbers[i]);
    if (LineNumbers.size() > kListed)
        numbers << QStringLiteral("...");
    return QStringLiteral("%1 values were longer than their fields and were stored cut to the "
                          "fields' size, on lines %2.")
        .arg(Count)
        .arg(numbers.join(QStringLiteral(", ")));
}
