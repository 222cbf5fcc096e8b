/*
 * The preview dialog lays out its report in steps while it is open. The constructor lays out the
 * first rows, then a zero-interval timer calls prepareMore, which steps the preparation and calls
 * pagesAdded to add thumbnails and refresh the page count. prepared() reads the pages from the
 * running preparation or, after finishPreparing, from m_done. Print, export and mail first call
 * completed(), which finishes the layout at once. An exception during stepped layout goes to
 * fail(), which closes the dialog so that run() rethrows it once exec returns.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/Exports.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Preparation.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace report {
namespace {

// Rows laid out before the window shows, and per step while it shows.
constexpr int kFirstRows = 200;
// finishPreparing steps five times this many rows per call, because it runs to the end without
// returning to the event loop.
constexpr int kRowsPerStep = 2000;
// Resolutions passed to pageImage: the page view uses kScreenDpi times the zoom (96 at 100%, 192
// at 200%), and thumbnails use kThumbnailDpi.
constexpr double kScreenDpi = 96;
constexpr double kThumbnailDpi = 14;

} // namespace

// The page shown, painted at the window's zoom.
class PageView : public QLabel
{
public:
    using QLabel::QLabel;
};

PreviewWindow::PreviewWindow(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_timer(new QTimer(this)), m_thumbnails(new QListWidget),
      m_scroll(new QScrollArea), m_view(new PageView), m_pageBox(new QSpinBox),
      m_pageCount(new QLabel), m_zoomBox(new QComboBox), m_findText(new QLineEdit),
      m_print(new QToolButton), m_export(new QToolButton), m_mail(new QToolButton)
{
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);

    auto *bar = new QToolBar;
    m_print->setText(QStringLiteral("&Print"));
    bar->addWidget(m_print);
    m_export->setText(QStringLiteral("&Export"));
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto *exports = new QMenu(m_export);
    const std::pair<const char *, ExportFormat> formats[] = {{"PDF file", ExportFormat::Pdf},
                                                             {"HTML page", ExportFormat::Html},
                                                             {"CSV file", ExportFormat::Csv},
                                                             {"Text file", ExportFormat::Text},
                                                             {"PNG pictures", ExportFormat::Png}};
    for (const auto &[caption, format] : formats) {
        const ExportFormat f = format;
        // The lambda captures a plain copy of the format, because a structured binding cannot be
        // captured before C++20.
        exports->addAction(QString::fromLatin1(caption), this, [this, f] { exportAs(f); });
    }
    m_export->setMenu(exports);
    bar->addWidget(m_export);
    m_mail->setText(QStringLiteral("Send by &mail"));
    // The button shows only when a hook is set; sendByMail checks the hook again.
    m_mail->setVisible(bool(m_report.mailHook()));
    bar->addWidget(m_mail);
    bar->addSeparator();
    bar->addAction(QStringLiteral("|<"), this, [this] { showPage(0); });
    // showPage clamps its index, so "<" on the first page stays there and ">" on the last page
    // stays there.
    bar->addAction(QStringLiteral("<"), this, [this] { showPage(m_page - 1); });
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCount);
    bar->addAction(QStringLiteral(">"), this, [this] { showPage(m_page + 1); });
    // While layout runs, this goes to the last page laid out so far.
    bar->addAction(QStringLiteral(">|"), this, [this] { showPage(prepared().pageCount() - 1); });
    bar->addSeparator();
    // Each item's data holds the factor, so 150% stores 1.5, which the connect below passes to
    // setZoom.
    for (int percent : {50, 75, 100, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is 100%. It is selected before currentIndexChanged is connected, so this triggers no
    // setZoom.
    m_zoomBox->setCurrentIndex(2);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    m_findText->setPlaceholderText(QStringLiteral("Find text"));
    m_findText->setMaximumWidth(200);
    bar->addWidget(m_findText);
    // The button reports a failed search; pressing Return in the field (connected below) searches
    // without a message.
    bar->addAction(QStringLiteral("&Find"), this, [this] {
        if (!findNext(m_findText->text()))
            ui::dialogs().showMessage(
                QStringLiteral("Text \"%1\" not found.").arg(m_findText->text()));
    });
    bar->addSeparator();
    bar->addAction(QStringLiteral("&Close"), this, &QDialog::accept);

    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setIconSize(QSize(90, 120));
    m_thumbnails->setMaximumWidth(150);
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *split = new QSplitter;
    split->addWidget(m_thumbnails);
    split->addWidget(m_scroll);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split);

    connect(m_print, &QToolButton::clicked, this, [this] { printReport(); });
    connect(m_mail, &QToolButton::clicked, this, [this] { sendByMail(); });
    // showPage sets this spin box, which emits valueChanged again; the comparison stops that from
    // calling showPage a second time. The box counts from 1 and pages from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) {
        if (n - 1 != m_page)
            showPage(n - 1);
    });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    // Row -1 means no selection. Like the spin box, setCurrentRow in showPage re-emits, and the
    // check ends the loop.
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_page)
            showPage(row);
    });
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findNext(m_findText->text()); });
    connect(m_timer, &QTimer::timeout, this, &PreviewWindow::prepareMore);

    // The first kFirstRows rows are laid out before the window appears. A false step means nothing
    // is left, so the layout is finished here. These calls are outside any try, so a failure here
    // leaves the constructor.
    m_preparation = m_report.startPreparation();
    if (!m_preparation->step(kFirstRows))
        finishPreparing();
    pagesAdded();
    showPage(0);
    if (preparing())
        m_timer->start(0);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::run()
{
    exec();
    // fail() stored the exception and rejected the dialog, so the failure surfaces only after exec
    // has closed the window.
    if (m_failure)
        std::rethrow_exception(m_failure);
}

const PreparedReport &PreviewWindow::prepared() const
{
    // The running preparation is reset when layout finishes or fails, and m_done takes over from
    // then on.
    return m_preparation ? m_preparation->report() : m_done;
}

bool PreviewWindow::preparing() const
{
    return m_preparation && !m_preparation->finished();
}

void PreviewWindow::finishPreparing()
{
    if (!m_preparation)
        return;
    // The rows left are laid out in one go. After that, when a calculation needs the total page
    // count, the stepwise pages are dropped and Report::prepare lays the report out afresh.
    while (m_preparation->step(kRowsPerStep * 5)) { }
    if (m_preparation->needsPageCount()) {
        m_preparation.reset();
        m_done = m_report.prepare();
    } else {
        m_done = m_preparation->takeReport();
        m_preparation.reset();
    }
    // The timer stops here, so prepareMore is not called again after the preparation is reset.
    m_timer->stop();
}

bool PreviewWindow::completed()
{
    try {
        // Any failure closes the window through fail(), and the caller then does nothing.
        finishPreparing();
        return true;
    } catch (...) {
        fail();
        return false;
    }
}

void PreviewWindow::fail()
{
    // Half a report is never shown: the window closes and run() raises the failure.
    m_failure = std::current_exception();
    // After the reset, prepared() falls back to m_done, and prepareMore is not reached again
    // because the timer has stopped.
    m_preparation.reset();
    m_timer->stop();
    reject();
}

void PreviewWindow::prepareMore()
{
    try {
        // step returns false once no rows are left.
        if (!m_preparation->step(kRowsPerStep))
            finishPreparing();
    } catch (...) {
        fail();
        return;
    }
    pagesAdded();
}

void PreviewWindow::pagesAdded()
{
    const PreparedReport &report = prepared();
    // The loop starts at the current thumbnail count, so each page gets one thumbnail. With 3
    // thumbnails and 5 pages while layout runs, only index 3 is added, and index 4 waits for the
    // next call.
    for (int i = m_thumbnails->count(); i < report.pageCount(); ++i) {
        // The last page may still grow; its thumbnail is drawn once it is complete.
        if (i == report.pageCount() - 1 && preparing())
            break;
        auto *item = new QListWidgetItem(
            QIcon(QPixmap::fromImage(pageImage(report, i, kThumbnailDpi))), QString::number(i + 1));
        m_thumbnails->addItem(item);
    }
    // Once layout ends, the page shown is drawn again, since it may have been drawn before it was
    // complete.
    if (!preparing())
        showPage(m_page);
    updateControls();
}

void PreviewWindow::updateControls()
{
    const int count = prepared().pageCount();
    // The spin box's minimum is 1, so the maximum must not fall below it while there are no pages.
    m_pageBox->setMaximum(std::max(1, count));
    // While layout runs, the trailing dots show the count is still growing: " of 12 ...".
    m_pageCount->setText(preparing() ? QStringLiteral(" of %1 ...").arg(count)
                                     : QStringLiteral(" of %1").arg(count));
    m_print->setEnabled(!preparing());
    m_export->setEnabled(!preparing());
    m_mail->setEnabled(!preparing());
}

void PreviewWindow::showPage(int index)
{
    const PreparedReport &report = prepared();
    // With no pages there is nothing to draw, and m_page keeps its value.
    if (report.pageCount() == 0)
        return;
    // The index is clamped to the pages that exist: 7 on a 5-page report shows index 4, and -1
    // shows index 0.
    m_page = std::clamp(index, 0, report.pageCount() - 1);
    QRectF mark;
    // The last match is marked only when it lies on the page being drawn.
    if (m_matchItem >= 0 && m_matchPage == m_page) {
        const PreparedPage page = report.pages[std::size_t(m_page)];
        const PageItem &item = page.items[std::size_t(m_matchItem)];
        mark = QRectF(item.x, item.y, item.width, item.height);
    }
    m_view->setPixmap(QPixmap::fromImage(pageImage(report, m_page, kScreenDpi * m_zoom, mark)));
    m_pageBox->setValue(m_page + 1);
    // While layout runs, the last page has no thumbnail yet, so no row is selected for it.
    if (m_page < m_thumbnails->count())
        m_thumbnails->setCurrentRow(m_page);
    updateControls();
}

void PreviewWindow::setZoom(double zoom)
{
    // The combo box values from 0.5 to 3.0 lie inside this range.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    showPage(m_page);
}

bool PreviewWindow::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    const PreparedReport &report = prepared();
    // The search resumes after the last match. With no match it starts at item 0 of the page
    // shown. For a match at page 2 item 5, the next search starts at item 6 on page 2, and each
    // later page starts at item 0.
    int page = m_matchItem < 0 ? m_page : m_matchPage;
    int item = m_matchItem + 1;
    for (; page < report.pageCount(); ++page, item = 0) {
        const auto &items = report.pages[std::size_t(page)].items;
        for (; item < int(items.size()); ++item) {
            if (items[std::size_t(item)].text.contains(text, Qt::CaseInsensitive)) {
                m_matchPage = page;
                m_matchItem = item;
                showPage(page);
                return true;
            }
        }
    }
    // The search does not wrap to earlier pages. Clearing the match makes the next search start
    // again from the page shown.
    m_matchItem = -1;
    return false;
}

void PreviewWindow::exportAs(ExportFormat format)
{
    // The export needs every page. If the layout fails, the window is already closing.
    if (!completed())
        return;
    // These filters are indexed by int(format), so their order follows the first five ExportFormat
    // values, which are the ones the menu offers.
    static const char *const filters[]
        = {"PDF file (*.pdf)", "HTML page (*.html *.htm)", "CSV file (*.csv)", "Text file (*.txt)",
           "PNG picture (*.png)"};
    const QString path = ui::dialogs().saveFileName(QStringLiteral("Export"), QDir::homePath(),
                                                    QString::fromLatin1(filters[int(format)]));
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    try {
        // Export errors are shown and the window stays open.
        exportReport(prepared(), format, path);
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    }
}

void PreviewWindow::printReport()
{
    if (!completed())
        return;
    QPrinter printer;
    // A cancelled printer setup prints nothing.
    if (!ui::dialogs().printerSetup(printer))
        return;
    try {
        report::printReport(prepared(), printer);
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    }
}

void PreviewWindow::sendByMail()
{
    if (!m_report.mailHook() || !completed())
        return;
    // The temporary folder, with the PDF in it, is removed when this function returns, which is
    // after the hook has run.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Report.pdf"));
    try {
        exportPdf(prepared(), path);
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
        return;
    }
    m_report.mailHook()(path);
}

} // namespace report
