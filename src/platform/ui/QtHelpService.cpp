#include "platform/ui/QtHelpService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

namespace ui {

namespace {

const QString kIndexPage = QStringLiteral("index.html");

} // namespace

QtHelpService::QtHelpService(QString pagesFolder) : m_folder(std::move(pagesFolder)) { }

QtHelpService::~QtHelpService()
{
    // The default service outlives the application object; its window is gone with it then.
    if (QCoreApplication::instance())
        delete m_window;
}

QString QtHelpService::pageOf(int context) const
{
    const QString page = QString::number(context) + QStringLiteral(".html");
    return QFileInfo::exists(m_folder + page) ? page : kIndexPage;
}

void QtHelpService::showContext(int context)
{
    showPage(pageOf(context));
}

void QtHelpService::showIndex()
{
    showPage(kIndexPage);
}

void QtHelpService::showPage(const QString &page)
{
    // A modal dialog blocks every other window; the help asked for from inside one opens as a
    // window of that dialog so that it can be read and scrolled while the dialog waits.
    QWidget *owner = QApplication::activeModalWidget();
    if (!m_window) {
        m_window = new QTextBrowser(owner);
        m_window->setWindowFlag(Qt::Window);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setWindowTitle(QStringLiteral("Kestrova Help"));
        m_window->resize(640, 520);
        m_window->setOpenLinks(false);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window);
        QObject::connect(escape, &QShortcut::activated, m_window, &QWidget::close);
        QObject::connect(m_window, &QTextBrowser::anchorClicked, m_window, [this](const QUrl &url) {
            if (url.isRelative() || url.scheme() == QLatin1String("qrc")
                || url.scheme() == QLatin1String("file"))
                m_window->setSource(url);
            else
                QDesktopServices::openUrl(url);
        });
    } else if (m_window->parentWidget() != owner) {
        m_window->setParent(owner, Qt::Window);
    }
    const QString folder = m_folder.startsWith(QLatin1Char(':'))
        ? QStringLiteral("qrc") + m_folder
        : QUrl::fromLocalFile(m_folder).toString();
    m_window->setSource(QUrl(folder + page));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace ui
