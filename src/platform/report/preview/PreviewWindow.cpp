/*
 * The preview dialog of a report, which lays the report out in steps while it shows. The
 * constructor builds the tool bar, the thumbnail column and the scrolled page view, prepares the
 * first kFirstRows rows and, if more remain, starts a zero-interval timer whose prepareMore lays
 * out kRowsPerStep rows per tick and then calls pagesAdded. Reading code goes through prepared(),
 * which is the running preparation's report until finishPreparing moves the result into m_done.
 * Print, export and mail first call completed() to lay out the rest at once; a failure in any step
 * is stored by fail(), the dialog is rejected and run() rethrows it.
 */
#include "platform/report/preview/PreviewWindow.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Preparation.h"
#include "platform/report/Report.h"
#include "platform/report/export/ExportFormats.h"
#include "platform/report/export/Exports.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ReplaceQuestion.h"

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
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace report {
namespace {

// Rows laid out before the window shows, and per step while it shows.
constexpr int kFirstRows = 200;
// Rows laid out per timer tick while the window shows; finishPreparing takes five times as many,
// 10000, per step.
constexpr int kRowsPerStep = 2000;
// The resolution a zoom of 1 maps to: zoom 1.5 paints at 144 dpi, before boundedPictureDpi limits
// it.
constexpr double kScreenDpi = 96;
constexpr double kThumbnailDpi = 14;
// Room kept around the page when it is fitted into the view, in pixels.
constexpr int kFitMargin = 12;
// The steps of an export's progress bar.
constexpr int kProgressSteps = 100;

// Writes `prepared` with a progress window that names `path` and offers Cancel; nothing, with
// every file as it was, when the user cancelled.
std::optional<QString> exportShowingProgress(const PreparedReport &prepared, ExportFormat format,
                                             const QString &path)
{
    // The callback below captures this window by reference, which holds because the window lives
    // until the export returns.
    const std::unique_ptr<ui::Progress> window = ui::dialogs().progress(
        QStringLiteral("Export"),
        QStringLiteral("Exporting \"%1\" to %2...").arg(prepared.title, path), kProgressSteps);
    // Maps `done` of `total` onto the bar's 100 steps: 3 of 8 gives 3*100/8 = 37, and a total of 0
    // gives 0. The qint64 keeps done*100 from overflowing int. The window's answer becomes the
    // export's answer, so false from advance stops the export.
    return exportReport(prepared, format, path, [&window](int done, int total) {
        return window->advance(total > 0 ? int(qint64(done) * kProgressSteps / total) : 0);
    });
}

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
      m_print(new QToolButton), m_export(new QToolButton), m_status(new QStatusBar)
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
    for (const ExportFormatInfo &info : exportFormats()) {
        const ExportFormat format = info.format;
        // Each action captures its own format by value, so every entry exports its own format.
        exports->addAction(info.caption + QStringLiteral("..."), this,
                           [this, format] { exportAs(format); });
    }
    // The mail entry appears only when the report has a mail hook; sendByMail checks it again.
    if (m_report.mailHook()) {
        exports->addSeparator();
        exports->addAction(QStringLiteral("Send by &mail..."), this, [this] { sendByMail(); });
    }
    m_export->setMenu(exports);
    bar->addWidget(m_export);
    bar->addSeparator();
    bar->addAction(QStringLiteral("|<"), this, [this] { showPage(0); });
    // No bounds check is needed here: showPage clamps, so "<" on page 1 and ">" on the last page
    // stay put.
    bar->addAction(QStringLiteral("<"), this, [this] { showPage(m_page - 1); });
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCount);
    bar->addAction(QStringLiteral(">"), this, [this] { showPage(m_page + 1); });
    bar->addAction(QStringLiteral(">|"), this, [this] { showPage(prepared().pageCount() - 1); });
    bar->addSeparator();
    // Fitting modes are stored as -mode-1 (PageWidth -1, WholePage -2), so they cannot be taken
    // for the positive factors; the activated handler inverts this. setZoomMode relies on these
    // two being items 0 and 1 in enum order.
    m_zoomBox->addItem(QStringLiteral("Page width"), -double(ZoomMode::PageWidth) - 1);
    m_zoomBox->addItem(QStringLiteral("Whole page"), -double(ZoomMode::WholePage) - 1);
    for (int percent : {50, 75, 100, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    m_findText->setPlaceholderText(QStringLiteral("Find text"));
    m_findText->setMaximumWidth(200);
    bar->addWidget(m_findText);
    bar->addAction(QStringLiteral("&Find"), this, [this] { findFromBox(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("&Close"), this, &QDialog::accept);

    // One column, page 1 at the top.
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setIconSize(QSize(90, 120));
    m_thumbnails->setFixedWidth(130);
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
    // The pages take all the height the tool bar and the status bar leave.
    layout->addWidget(split, 1);
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    connect(m_print, &QToolButton::clicked, this, [this] { printReport(); });
    // showPage sets m_page before it sets the box, so the value it emits matches and the page is
    // not drawn twice.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) {
        if (n - 1 != m_page)
            showPage(n - 1);
    });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        const double value = m_zoomBox->itemData(i).toDouble();
        if (value < 0)
            setZoomMode(ZoomMode(int(-value - 1)));
        else
            setZoom(value);
    });
    // setCurrentRow in showPage emits this too; -1 comes when no row is current.
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_page)
            showPage(row);
    });
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findFromBox(); });
    connect(m_timer, &QTimer::timeout, this, &PreviewWindow::prepareMore);

    // When step returns false nothing is left, so the report is finished at once and the timer
    // never starts.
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
    if (m_failure)
        std::rethrow_exception(m_failure);
}

const PreparedReport &PreviewWindow::prepared() const
{
    // While a preparation exists its report holds the pages so far; once it is finished or failed,
    // m_done is read.
    return m_preparation ? m_preparation->report() : m_done;
}

bool PreviewWindow::preparing() const
{
    return m_preparation && !m_preparation->finished();
}

// Without a preparation (already finished, or failed) there is nothing to do.
void PreviewWindow::finishPreparing()
{
    if (!m_preparation)
        return;
    while (m_preparation->step(kRowsPerStep * 5)) { }
    // When the preparation reports that it needs the page count, its pages are dropped and the
    // report is prepared again in one go.
    if (m_preparation->needsPageCount()) {
        m_preparation.reset();
        m_done = m_report.prepare();
    } else {
        m_done = m_preparation->takeReport();
        m_preparation.reset();
    }
    // The finished report carries the report's title and host table, which the exports and their
    // messages read.
    m_done.title = m_report.title();
    m_done.table = m_report.table();
    // Stopped so prepareMore never runs after m_preparation is gone.
    m_timer->stop();
}

bool PreviewWindow::completed()
{
    // Any exception is handed to fail(), which closes the window; the caller then does nothing.
    try {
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
    // Dropping the preparation makes prepared() return m_done; stopping the timer ends further
    // steps.
    m_preparation.reset();
    m_timer->stop();
    reject();
}

void PreviewWindow::prepareMore()
{
    try {
        if (!m_preparation->step(kRowsPerStep))
            finishPreparing();
    } catch (...) {
        // No pagesAdded on failure: the window is closing.
        fail();
        return;
    }
    pagesAdded();
}

void PreviewWindow::pagesAdded()
{
    const PreparedReport &report = prepared();
    // Starting at the thumbnail count draws each page's thumbnail once, however many ticks add
    // pages.
    for (int i = m_thumbnails->count(); i < report.pageCount(); ++i) {
        // The last page may still grow; its thumbnail is drawn once it is complete.
        if (i == report.pageCount() - 1 && preparing())
            break;
        auto *item
            = new QListWidgetItem(QIcon(QPixmap::fromImage(pageImage(
                                      report, i, boundedPictureDpi(report.page, kThumbnailDpi)))),
                                  QString::number(i + 1));
        m_thumbnails->addItem(item);
    }
    // When preparation is over the shown page is redrawn, as it may have been the last page, still
    // growing when drawn.
    if (!preparing())
        showPage(m_page);
    updateControls();
}

void PreviewWindow::updateControls()
{
    const int count = prepared().pageCount();
    // The box's minimum is 1, so a maximum of at least 1 keeps its range valid before any page
    // exists.
    m_pageBox->setMaximum(std::max(1, count));
    m_pageCount->setText(preparing() ? QStringLiteral(" of %1 ...").arg(count)
                                     : QStringLiteral(" of %1").arg(count));
    // Print and export are offered only for a finished report.
    m_print->setEnabled(!preparing());
    m_export->setEnabled(!preparing());
}

void PreviewWindow::showPage(int index)
{
    const PreparedReport &report = prepared();
    if (report.pageCount() == 0)
        return;
    // Out-of-range requests land on an end page: -1 gives 0, and one past the end gives the last
    // page.
    m_page = std::clamp(index, 0, report.pageCount() - 1);
    // Fitting modes recompute the factor on every show, as the view may have changed size.
    if (m_zoomMode != ZoomMode::Factor)
        m_zoom = fittedZoom(m_zoomMode);
    QRectF mark;
    // The last match is marked only on its own page, by the item's rectangle.
    if (m_matchItem >= 0 && m_matchPage == m_page) {
        const PreparedPage page = report.pages[std::size_t(m_page)];
        const PageItem &item = page.items[std::size_t(m_matchItem)];
        mark = QRectF(item.x, item.y, item.width, item.height);
    }
    // A page too large to draw at this zoom is drawn smaller rather than taking the memory.
    const double dpi = boundedPictureDpi(report.page, kScreenDpi * m_zoom);
    m_view->setPixmap(QPixmap::fromImage(pageImage(report, m_page, dpi, mark)));
    m_pageBox->setValue(m_page + 1);
    // While preparing, the last page has no thumbnail yet.
    if (m_page < m_thumbnails->count())
        m_thumbnails->setCurrentRow(m_page);
    updateControls();
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoomMode = ZoomMode::Factor;
    // Clamped to 25%..400%; a factor not in the list makes findData return -1, which leaves the
    // box with no entry selected.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(m_zoom));
    showPage(m_page);
}

void PreviewWindow::setZoomMode(ZoomMode mode)
{
    // Factor keeps the zoom in use as a fixed factor.
    if (mode == ZoomMode::Factor) {
        setZoom(m_zoom);
        return;
    }
    m_zoomMode = mode;
    m_zoomBox->setCurrentIndex(int(mode));
    showPage(m_page);
}

double PreviewWindow::fittedZoom(ZoomMode mode) const
{
    const PageSetup &page = prepared().page;
    const double pixelsPerMm = kScreenDpi / 25.4;
    // The scroll bars are left out of the room, so fitting never makes them appear.
    const QSize room = m_scroll->size()
        - QSize(m_scroll->verticalScrollBar()->sizeHint().width() + kFitMargin,
                m_scroll->horizontalScrollBar()->sizeHint().height() + kFitMargin);
    // Taking paper sizes as millimetres, as pixelsPerMm does: a room 600 px wide against 210 mm
    // paper (about 794 px) gives 0.76. PageWidth uses that; WholePage takes the smaller of it and
    // the height ratio. The result is kept within 0.1..4.
    const double across = room.width() / (page.paperWidth() * pixelsPerMm);
    const double down = room.height() / (page.paperHeight() * pixelsPerMm);
    const double fitted = mode == ZoomMode::WholePage ? std::min(across, down) : across;
    return std::clamp(fitted, 0.1, 4.0);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only fitting modes depend on the window's size; a fixed factor stays as drawn.
    if (m_zoomMode != ZoomMode::Factor)
        showPage(m_page);
}

void PreviewWindow::showStatus(const QString &message)
{
    m_status->showMessage(message);
}

QString PreviewWindow::statusText() const
{
    return m_status->currentMessage();
}

void PreviewWindow::setStatusText(const QString &text)
{
    // The host's text is kept so that a successful find can put it back over a "not found"
    // message.
    m_hostStatus = text;
    showStatus(text);
}

void PreviewWindow::findFromBox()
{
    const QString text = m_findText->text();
    if (text.isEmpty())
        return;
    if (findNext(text))
        showStatus(m_hostStatus);
    else
        showStatus(QStringLiteral("Text \"%1\" not found.").arg(text));
}

bool PreviewWindow::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    const PreparedReport &report = prepared();
    // The search resumes after the last match: match at item 4 of page 2 starts at item 5 there,
    // then page 3 from item 0. With no match yet, it starts at the shown page; earlier pages are
    // never searched.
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
    // Forgetting the match makes the next search start again from the shown page.
    m_matchItem = -1;
    return false;
}

void PreviewWindow::exportAs(ExportFormat format)
{
    if (!completed())
        return;
    // Proposes the report's title with the format's extension in the user's home folder.
    const QString proposed = withExportExtension(QDir::home().filePath(prepared().title), format);
    const QString chosen
        = ui::dialogs().saveFileName(QStringLiteral("Export"), proposed, exportFilter(format));
    if (chosen.isEmpty())
        return;
    const QString path = withExportExtension(chosen, format);
    QStringList files {path};
    // A picture export writes a file per page, so all of them are checked before anything is
    // replaced.
    if (format == ExportFormat::Png) {
        for (int i = 1; i < prepared().pageCount(); ++i)
            files << pngPagePath(path, i);
    }
    if (!ui::mayReplace(chosen, files))
        return;
    try {
        // No value means the user cancelled; a value is the export's note of what was changed to
        // fit the format, possibly empty.
        const std::optional<QString> note = exportShowingProgress(prepared(), format, path);
        showStatus(note ? exportedMessage(prepared().title, path, *note)
                        : cancelledMessage(prepared().title));
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    }
}

void PreviewWindow::printReport()
{
    if (!completed())
        return;
    QPrinter printer;
    try {
        const int pages = printAsked(prepared(), printer);
        // A count of 0 leaves the status bar as it was.
        if (pages > 0)
            showStatus(printedMessage(prepared().title, pages, printer));
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    }
}

void PreviewWindow::sendByMail()
{
    if (!m_report.mailHook() || !completed())
        return;
    QTemporaryDir folder;
    // The PDF is written in a temporary folder; QTemporaryDir removes it with the file when this
    // method returns, so the hook must be done with the file by then.
    const QString path = folder.filePath(withExportExtension(prepared().title, ExportFormat::Pdf));
    try {
        if (!exportShowingProgress(prepared(), ExportFormat::Pdf, path)) {
            showStatus(cancelledMessage(prepared().title));
            return;
        }
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
        return;
    }
    m_report.mailHook()(path);
}

} // namespace report
