#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class DetailGridModel;
class TDM;

namespace db {
class Table;
}
namespace widgets {
class ColumnEditGrid;
class ScheduleGridModel;
class StringGridWidget;
} // namespace widgets

// The import wizard: fills a table of the data module from a delimited text file. It asks for
// the file when first shown, then leads through four pages (delimiter with a preview; date, time
// and number formats; target table; the arrangement of the file's columns against the table's
// fields). Finish writes the arranged rows to a temporary file and imports them in one
// transaction: a malformed line, a line with the wrong number of fields or a value that does not
// convert is refused with the line's number, and nothing of the file is imported.
class TfrmImportCSV : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmImportCSV(QWidget *parent = nullptr);
    ~TfrmImportCSV() override;

    QStackedWidget *PageControl1;
    QButtonGroup *rgDelimiter; // "Tab", "Semicolon", "Comma", "Space", "Other": ids 0 to 4
    QLineEdit *edtOther;
    QComboBox *cbEncoding; // "UTF-8", "Windows-1252 (Latin-1)"; the detected one preselected
    QCheckBox *cbFirstRow;
    widgets::StringGridWidget *grdPreview;
    QComboBox *cbDateOrder;
    QLineEdit *edtDateDelimiter;
    QLineEdit *edtTimeDelimiter;
    QLineEdit *edtDecimalSymbol;
    QCheckBox *cbFourDigitYears;
    QCheckBox *cbLeadingZerosInDates;
    QCheckBox *cbUse24HourClock;
    QCheckBox *cbLeadingZerosInTimes;
    QListWidget *lbTables;
    QTableView *grdTable;
    widgets::ColumnEditGrid *grdArrange;
    QMenu *PopupMenu1;
    QPushButton *btnNext;
    QPushButton *btnBack;
    QPushButton *btnFinish;
    QPushButton *btnCancel;

    // The module whose tables are offered; set by the caller before the wizard is shown.
    TDM *DataModule = nullptr;

    // Fills the table list, takes the formats of the user's locale and asks for the file; a
    // cancelled file dialog closes the wizard. Runs once, when the wizard is first shown.
    void FormActivate();
    // Asks for the file and reads it (a large file with progress and Cancel); its encoding is
    // preselected: UTF-8 when it is valid UTF-8, else Windows-1252. A cancelled dialog or reading,
    // or a first line with more fields than any table has, closes the wizard.
    void LoadImportFile();
    void SetFieldDelimiter(int Index, const QString &Other);
    // Fills `Grid` with up to MaxRows lines, each split once, the first line giving the columns;
    // false, with the grid empty and the user told, when that line has more fields than any table.
    bool FillGrid(int MaxRows, widgets::ScheduleGridModel &Grid);
    db::Table *FindImportTarget() const;
    // A new, unique temporary file of this user (Unique 0), or the fixed name "_QV<Unique>.TMP"
    // in the temporary folder.
    QString GetImportTempFileName(quint16 Unique) const;

    void rgDelimiterClick(int Index);
    // Another encoding chosen: the file's lines are read again in it and the preview refilled.
    void cbEncodingChange();
    void btnNextClick();
    void btnBackClick();
    // Imports the arranged rows and closes the wizard, also when the import is refused (the
    // error then passes on to the program's error handling).
    void btnFinishClick();

    const QString &dateFormat() const { return DateFormat; }
    const QString &timeFormat() const { return TimeFormat; }
    QChar fieldDelimiter() const { return QChar::fromLatin1(FieldDelimiter); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPages();
    void updateButtons();
    void DecodeLines();
    // The preview, filled anew from the first lines.
    bool FillPreview();
    // The most fields a table of the data module has.
    int MostTableFields() const;
    // False, with the user told, when the first line has more fields than any table has.
    bool ColumnsFit();
    bool collectDatesPage();
    bool collectTablePage();
    // Throws the error naming the first line that cannot be imported as it stands.
    void checkArrangedRows() const;
    // Why the arranged rows need a date order that was not chosen: the first date, with its line,
    // that is not written in the storage form (yyyy-mm-dd). Empty when none does.
    QString MissingDateOrder() const;
    // Checks the arranged rows and imports them all into the target table, or none: the error
    // names the line that was refused.
    void ImportArrangedRows();

    // The file's lines as read, and as decoded in the chosen encoding.
    QList<QByteArray> RawLines;
    QStringList Lines;
    QString DateOrder;
    QString DateFormat;
    QString TimeFormat;
    QString TableName;
    db::Table *ImportTable = nullptr;
    // Shows the target table as the data manager's Detail grid does, secrets masked.
    std::unique_ptr<DetailGridModel> ImportSource;
    bool FirstRowHasFieldNames = false;
    bool FourDigitYears = false;
    bool LeadingZerosInDates = false;
    bool LeadingZerosInTimes = false;
    bool Use24HourClock = false;
    char FieldDelimiter = '\0';
    char DateDelimiter = '/';
    char TimeDelimiter = ':';
    char DecimalSymbol = '\0';
    bool m_activated = false;
};

// The wizard while the data manager holds it.
extern TfrmImportCSV *frmImportCSV;

// Index of the delimiter item that fits the text: TAB anywhere 0, else ";" 1, else "," 2, else
// a blank 3, else 4 ("Other").
int DetectFieldDelimiter(const QStringList &Lines);
// Fields of S: 1 plus the delimiters outside double quotes (0 for an empty S).
int CountQuotedFields(const QString &S, QChar Delimiter);
// Field Index of S (from 0): a doubled quote inside gives one quote, enclosing quotes are
// dropped and the result is trimmed.
QString GetQuotedField(const QString &S, QChar Delimiter, int Index);
// The first MaxFields fields of S, each as GetQuotedField gives it, in one pass over S.
QStringList SplitQuotedFields(const QString &S, QChar Delimiter, int MaxFields);
// True when every double quote of S that opens a quoted stretch is closed again.
bool QuotesBalanced(const QString &S);

// The message after an import that stored values cut to their fields' size: how many, on which
// lines (the first twenty listed).
QString CutValuesText(int Count, const std::vector<int> &LineNumbers);

// The date format of a date order of three letters ("dmy", ...): the letters joined by the date
// delimiter, "dd" and "mm" with leading zeros, "yyyy" with four-digit years.
QString ImportDateFormat(const QString &DateOrder, QChar DateDelimiter, bool LeadingZeros,
                         bool FourDigitYears);
// "hh:nn:ss:zzz" with leading zeros, else "h:n:s:z"; " am/pm" appended without the 24-hour
// clock; the time delimiter in place of each colon.
QString ImportTimeFormat(QChar TimeDelimiter, bool LeadingZeros, bool Use24HourClock);
// The date order of a short date format in the program's letters ("dd/mm/yyyy" gives "DMY").
QString DateOrderOf(const QString &ShortDateFormat);
