#include "mainwindow/fSelectSched.h"

#include "engine/DataMod.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelPrint.h"
#include "foundation/VelStrings.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fSelClass.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectSched *frmSelectSched = nullptr;

namespace {

constexpr int kHelpContext = 150;
const QString kScheduleKey = QStringLiteral("StudentID");

// Paints the grid's rows below `top`, the header row (row 0) again at the head of every page.
void paintGrid(QPainter &painter, QPagedPaintDevice &device, const widgets::ScheduleGridModel &grid,
               qreal top, bool lines)
{
    const QRectF page(0, 0, device.width(), device.height());
    const int columns = grid.columnCount();
    if (columns == 0 || grid.rowCount() == 0)
        return;
    // The two time columns take half a day column each.
    const qreal unit = page.width() / (columns - 1);
    const auto left = [&](int col) { return col < 2 ? col * unit / 2 : (col - 1) * unit; };
    const auto width = [&](int col) { return col < 2 ? unit / 2 : unit; };
    const qreal rowHeight = QFontMetricsF(painter.font(), painter.device()).height() * 1.5;
    const auto paintRow = [&](int row, qreal y) {
        for (int col = 0; col < columns; ++col) {
            const QRectF cell(left(col), y, width(col), rowHeight);
            if (const auto color = grid.cellColor(col, row))
                painter.fillRect(cell, widgets::toQColor(*color));
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             grid.cell(col, row));
            if (lines)
                painter.drawRect(cell);
        }
    };
    qreal y = top;
    paintRow(0, y);
    y += rowHeight;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (y + rowHeight > page.bottom()) {
            device.newPage();
            y = 0;
            paintRow(0, y);
            y += rowHeight;
        }
        paintRow(row, y);
        y += rowHeight;
    }
}

} // namespace

TfrmSelectSched::TfrmSelectSched(QWidget *parent)
    : QDialog(parent), m_grid(std::make_unique<widgets::ScheduleGridModel>())
{
    setObjectName(QStringLiteral("frmSelectSched"));
    setWindowTitle(QStringLiteral("Select Schedule"));
    ui::setHelpContext(*this, kHelpContext);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    const auto button
        = [this](QPushButton *&member, const char *name, const char *caption, const char *hint) {
              member = new QPushButton(QString::fromUtf8(caption), this);
              member->setObjectName(QString::fromLatin1(name));
              member->setToolTip(QString::fromUtf8(hint));
          };
    button(bitbtnPreview, "bitbtnPreview", "Pre&view", "Print Preview");
    bitbtnPreview->setAutoDefault(false);
    button(btnOK, "btnOK", "&OK", "Assign the selected schedule");
    btnOK->setDefault(true);
    button(btnCancel, "btnCancel", "&Cancel", "");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bitbtnPreview);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(bitbtnPreview, &QPushButton::clicked, this,
            err::guard([this](bool) { bitbtnPreviewClick(); }));
    connect(btnOK, &QPushButton::clicked, this, err::guard([this](bool) { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    Language1->Properties
        = {QStringLiteral("frmSelectSched.Caption"), QStringLiteral("frmSelectSched.btnOK.Caption"),
           QStringLiteral("frmSelectSched.btnCancel.Caption")};
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    m_grid->setFixedCols(2);
    m_grid->setColumnCount(9);
    m_grid->setRowCount(48);
    Form1->SetupDayColumns(*m_grid);
}

TfrmSelectSched::~TfrmSelectSched() = default;

void TfrmSelectSched::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSelectSched::FormShow()
{
    raise();
    activateWindow();
}

QString TfrmSelectSched::StudentID() const
{
    return frmSelectClass ? frmSelectClass->cboStudent->currentText() : QString();
}

void TfrmSelectSched::btnOKClick()
{
    // The dialog closes either way; a candidate that could not be stored is said so, since
    // nothing of it was enrolled.
    for (QListWidgetItem *line : ListBox1->selectedItems())
        if (!DM->EnrolStudentInClasses(line->text(), StudentID()))
            ui::dialogs().showMessage(
                TranslateText(QStringLiteral("The schedule could not be assigned; nothing of it "
                                             "was enrolled:"))
                + QLatin1Char(' ')
                + QString(line->text()).replace(QLatin1Char('\t'), QStringLiteral(", ")));
    accept();
}

void TfrmSelectSched::bitbtnPreviewClick()
{
    if (!CheckDefaultPrinter())
        return;
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    const QString line = selected.first()->text();
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            err::guard([this, &line](QPrinter *target) { PrintCandidate(line, *target); }));
    preview.exec();
}

void TfrmSelectSched::FillPreviewGrid(const QString &Line)
{
    db::Table &schedule = DM->tblScheduleTmp;
    schedule.close();
    DM->DB.execute(
        QStringLiteral("DELETE FROM %1.\"%2\"").arg(db::kMemorySchema, schedule.tableName()));
    OpenTable(schedule);
    Form1->FillTimeGrid(*m_grid);
    QString classList = Line;
    classList.replace(QLatin1Char('\t'), QLatin1Char(','));
    const int days = CountFields(AppConfig->DaysOfWeek, QLatin1Char(','));
    const QString condition = QStringLiteral("WHERE StudentID=") + engine::QuotedSql(StudentID());
    for (int d = 1; d <= days; ++d)
        Form1->FillScheduleGrid(*m_grid, d + 1, condition, QString(), classList);
    DM->CopyGridToScheduleTable(*m_grid, kScheduleKey);
}

void TfrmSelectSched::PrintCandidate(const QString &Line, QPagedPaintDevice &Device)
{
    ui::WaitCursor wait;
    FillPreviewGrid(Line);
    QPainter painter(&Device);
    QFont title = painter.font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    const QFont body = painter.font();
    painter.setFont(title);
    const qreal titleHeight = QFontMetricsF(painter.font(), painter.device()).height();
    painter.drawText(QRectF(0, 0, Device.width(), titleHeight), Qt::AlignLeft,
                     TranslateText(QStringLiteral("Student Schedule")));
    painter.setFont(body);
    const qreal keyHeight = QFontMetricsF(painter.font(), painter.device()).height() * 1.5;
    painter.drawText(QRectF(0, titleHeight, Device.width(), keyHeight), Qt::AlignLeft, StudentID());
    paintGrid(painter, Device, *m_grid, titleHeight + keyHeight * 1.5, !AppConfig->NoLines);
}
