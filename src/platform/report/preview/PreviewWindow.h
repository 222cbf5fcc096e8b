#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <QImage>

#include <exception>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QTimer;
class QToolButton;

// The report preview: page thumbnails in one column, the page at a chosen zoom (fitted to the
// window's width when it opens), page navigation, text search, printing (after the print dialog),
// the exports and "send by mail". It shows the first page while the rest of the report is still
// being laid out; a failure while laying out closes it, and run() raises it. The status bar says
// what a print or export did.
namespace report {

class Preparation;
class Report;
class PageView;

class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    PreviewWindow(Report &report, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Prepares the first rows, shows the window modally and prepares the rest while it shows.
    void run();

    // For the host and tests: the pages so far, the page shown, and the operations of the
    // window's buttons.
    const PreparedReport &prepared() const;
    bool preparing() const;
    // Lays out the rest of the report at once.
    void finishPreparing();
    int currentPage() const { return m_page; }
    void showPage(int index);
    // How the page is scaled: to the view's width, whole into the view, or by a fixed factor.
    enum class ZoomMode { PageWidth, WholePage, Factor };
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    // The factor the page is shown at (1 is its printed size on a 96 dpi screen).
    double zoom() const { return m_zoom; }
    // A fixed factor.
    void setZoom(double zoom);
    // Finds `text` (case ignored) after the last match; false when no later page holds it.
    bool findNext(const QString &text);
    // Asks for a file name, proposing the report's title with the format's extension, which is
    // added when the name given lacks it; asks before replacing a file the dialog did not ask
    // about (the name with its extension, the further pages of a picture export).
    void exportAs(ExportFormat format);
    void printReport();
    void sendByMail();
    // The status bar's text; the host may put its own there (what the report was narrowed by).
    QString statusText() const;
    void setStatusText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepareMore();
    // Finishes the preparation; false (the window closing) when it fails.
    bool completed();
    void fail();
    void pagesAdded();
    void updateControls();
    // The zoom factor of a fitting mode for the view's present size.
    double fittedZoom(ZoomMode mode) const;
    void showStatus(const QString &message);
    // Find and Return in the find box: the next match, or the status bar says there is none.
    void findFromBox();

    Report &m_report;
    std::unique_ptr<Preparation> m_preparation;
    PreparedReport m_done; // the finished report, once preparation is over
    std::exception_ptr m_failure;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    double m_zoom = 1.0;
    int m_matchPage = 0;
    int m_matchItem = -1;
    QTimer *m_timer;
    QListWidget *m_thumbnails;
    QScrollArea *m_scroll;
    PageView *m_view;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QComboBox *m_zoomBox;
    QLineEdit *m_findText;
    QToolButton *m_print;
    QToolButton *m_export;
    QStatusBar *m_status;
    QString m_hostStatus;
};

} // namespace report
