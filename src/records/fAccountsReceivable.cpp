/*
 * Edits the invoices in the data module's accounts receivable table, one student at a time. The
 * constructor builds controls bound to that table's data set; FormCreate opens the tables and sets
 * an empty StudentID range, which each edit of the student box moves to the typed student. The
 * payment type box is unbound: SaveClick copies its index into PaymentType before posting and
 * ShowPaymentType reads it back. FormClose runs once, from done or the destructor, dropping any
 * unsaved invoice and clearing range and index.
 */
#include "records/fAccountsReceivable.h"

#include "engine/DataMod.h"
#include "foundation/VelDBISAM.h"
#include "platform/errors/Guard.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/DBDateTimePicker.h"
#include "platform/widgets/DataControls.h"
#include "records/DetailGrid.h"
#include "records/RecordGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

TfrmAccountsReceivable *frmAccountsReceivable = nullptr;

namespace {

// Shared by FormCreate and cboStudentChange, whose range values are keys of this index.
const QString kStudentIndex = QStringLiteral("StudentID");

// The payment types by their stored number.
const QStringList &paymentTypes()
{
    // A name's position is the number stored in PaymentType, from 0 for Cash to 5 for Discover;
    // the payment type box's indexes and the delegate both depend on this order.
    static const QStringList names {QStringLiteral("Cash"), QStringLiteral("Check"),
                                    QStringLiteral("Visa"), QStringLiteral("MC"),
                                    QStringLiteral("Amex"), QStringLiteral("Discover")};
    return names;
}

// Shows a stored payment type by its name, as the payment type box does.
class PaymentTypeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        bool number = false;
        const int type = value.toInt(&number);
        // A number in range shows its name (2 shows "Visa"); a null, non-number or out-of-range
        // value such as 7 falls back to the default text.
        return number && type >= 0 && type < paymentTypes().size()
            ? paymentTypes().at(type)
            : QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

TfrmAccountsReceivable::TfrmAccountsReceivable(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccountsReceivable"));
    setWindowTitle(QStringLiteral("Accounts Receivable"));
    db::DataSet *invoices = DM->dsAccountsReceivable.DataSet;

    lblStudent = new QLabel(QStringLiteral("Student:"), this);
    cboStudent = new TCompletingComboBox(this);
    cboStudent->setObjectName(QStringLiteral("cboStudent"));
    cboStudent->setTextCompletion(true);
    DBGrid1 = MakeRecordGrid(this);
    // Each button is created with the dialog as parent, named, and connected through err::guard to
    // the given member function; clicked's bool is ignored.
    const auto button
        = [this](QPushButton *&member, const char *name, void (TfrmAccountsReceivable::*click)()) {
              member = new QPushButton(QString::fromLatin1(name), this);
              member->setObjectName(QString::fromLatin1(name));
              // Return in a field takes its value; no button is pressed by it (New would post
              // the invoice and start an empty one).
              member->setAutoDefault(false);
              connect(member, &QPushButton::clicked, this,
                      err::guard([this, click](bool) { (this->*click)(); }));
          };
    button(New, "New", &TfrmAccountsReceivable::NewClick);
    button(Edit, "Edit", &TfrmAccountsReceivable::EditClick);
    button(Save, "Save", &TfrmAccountsReceivable::SaveClick);

    const auto edit
        = [this, invoices](widgets::DataEdit *&member, const char *name, const char *field) {
              member = new widgets::DataEdit(this);
              member->setObjectName(QString::fromLatin1(name));
              member->link().setDataSource(invoices);
              member->link().setDataField(QString::fromLatin1(field));
          };
    const auto picker
        = [this, invoices](TDBDateTimePicker *&member, const char *name, const char *field) {
              member = new TDBDateTimePicker(this);
              member->setObjectName(QString::fromLatin1(name));
              member->setDataSource(invoices);
              member->setDataField(QString::fromLatin1(field));
          };
    // The list table is opened before it becomes the box's list source.
    const auto lookup
        = [this, invoices](widgets::DataLookupComboBox *&member, const char *name,
                           const char *field, db::Table &list, const char *key, const char *shown) {
              member = new widgets::DataLookupComboBox(this);
              member->setObjectName(QString::fromLatin1(name));
              OpenTable(list);
              member->setListSource(&list, QString::fromLatin1(key), QString::fromLatin1(shown));
              member->link().setDataSource(invoices);
              member->link().setDataField(QString::fromLatin1(field));
          };
    OpenTable(DM->tblAccountsReceivable);
    edit(DBEdit44, "DBEdit44", "Notes");
    edit(DBEdit43, "DBEdit43", "BillingAddress");
    picker(DBDateTimePicker10, "DBDateTimePicker10", "PayDate");
    picker(DBDateTimePicker9, "DBDateTimePicker9", "InvoiceDate");
    edit(DBEdit6, "DBEdit6", "Amount");
    lookup(DBLookupComboBox17, "DBLookupComboBox17", "Term", DM->tblTerms, "TermID", "Description");
    lookup(DBLookupComboBox16, "DBLookupComboBox16", "StudentID", DM->tblStudents, "StudentID",
           "StudentID;Name");
    edit(DBEdit4, "DBEdit4", "Invoice");
    edit(DBEdit42, "DBEdit42", "Phone");
    edit(DBEdit41, "DBEdit41", "AuthorizationNumber");
    edit(DBEdit40, "DBEdit40", "CardSecurityCode");
    edit(DBEdit39, "DBEdit39", "CardExpireDate");
    edit(DBEdit7, "DBEdit7", "CardNumber");
    button(btnDelete, "Delete", &TfrmAccountsReceivable::btnDeleteClick);
    // The object name set from the caption "Delete" is replaced by the member's name.
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    cboPaymentType = new QComboBox(this);
    cboPaymentType->setObjectName(QStringLiteral("cboPaymentType"));
    cboPaymentType->addItems(paymentTypes());
    // Nothing is shown, and Save stores no type, until an invoice is displayed.
    cboPaymentType->setCurrentIndex(-1);
    // These six start disabled, while the other bound edits start enabled; SetDataControlsEnabled
    // later enables or disables all of them together.
    for (QWidget *designDisabled :
         std::initializer_list<QWidget *> {DBDateTimePicker10, DBDateTimePicker9, DBEdit6,
                                           DBLookupComboBox17, DBLookupComboBox16, DBEdit4})
        designDisabled->setEnabled(false);

    auto *fields = new QGridLayout;
    // Each column c takes two grid columns, caption at 2c and control at 2c + 1; example: c = 1
    // uses columns 2 and 3.
    const auto row = [this, fields](int r, int c, const char *caption, QWidget *control) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        fields->addWidget(control, r, c * 2 + 1);
    };
    row(0, 0, "Invoice:", DBEdit4);
    row(1, 0, "Student ID:", DBLookupComboBox16);
    row(2, 0, "Term:", DBLookupComboBox17);
    row(3, 0, "Amount:", DBEdit6);
    row(4, 0, "Invoice date:", DBDateTimePicker9);
    row(5, 0, "Pay date:", DBDateTimePicker10);
    row(6, 0, "Payment type:", cboPaymentType);
    row(7, 0, "Billing address:", DBEdit43);
    row(8, 0, "Notes:", DBEdit44);
    row(0, 1, "Card number:", DBEdit7);
    row(1, 1, "Card expire date:", DBEdit39);
    row(2, 1, "Card security code:", DBEdit40);
    row(3, 1, "Authorization number:", DBEdit41);
    row(4, 1, "Phone:", DBEdit42);
    auto *top = new QHBoxLayout;
    top->addWidget(lblStudent);
    top->addWidget(cboStudent, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {New, Edit, Save, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    layout->addLayout(fields);
    resize(760, 600);

    connect(DBGrid1, &QAbstractItemView::clicked, this,
            err::guard([this](const QModelIndex &) { DBGrid1CellClick(); }));
    // FormCreate runs before editTextChanged is connected, so clearing the student text there does
    // not call cboStudentChange.
    FormCreate();
    connect(cboStudent, &QComboBox::editTextChanged, this,
            err::guard([this](const QString &) { cboStudentChange(); }));
}

TfrmAccountsReceivable::~TfrmAccountsReceivable()
{
    // Skipped when done already closed the window, and when the data module no longer exists.
    if (!m_closed && DM)
        FormClose();
}

void TfrmAccountsReceivable::FormCreate()
{
    // The grid, the delegate's column and the range below all work on this table.
    db::Table &invoices = DM->tblAccountsReceivable;
    OpenTable(invoices);
    // An invoice left unsaved by an earlier use of the table (one whose save was refused) would
    // be posted, and refused again, by the change of index: the window starts without it.
    CancelPendingInvoice();
    OpenTable(DM->tblStudents);
    OpenTable(DM->tblTerms);
    QStringList students;
    DM->FillStudentList(students);
    cboStudent->addItems(students);
    // No student is selected and the edit text is blank until the user picks or types one.
    cboStudent->setCurrentIndex(-1);
    cboStudent->setEditText(QString());
    DBGrid1->setDataSet(DM->dsAccountsReceivable.DataSet);
    // The delegate is parented to the grid, and columnOf maps the PaymentType field index to its
    // grid column.
    DBGrid1->setItemDelegateForColumn(
        DetailGridModel::columnOf(invoices.fieldIndex(QStringLiteral("PaymentType"))),
        new PaymentTypeDelegate(DBGrid1));
    invoices.setIndexName(kStudentIndex);
    // With both range ends empty, only invoices whose StudentID key is the empty string are in
    // range, so the grid starts without any student's invoices.
    invoices.setRange({QString()}, {QString()});
}

void TfrmAccountsReceivable::ShowPaymentType()
{
    db::Table &invoices = DM->tblAccountsReceivable;
    // With no invoice in range there is no current row to read, so the box shows nothing.
    if (invoices.isEmpty()) {
        cboPaymentType->setCurrentIndex(-1);
        return;
    }
    const db::Field type = invoices.fieldByName(QStringLiteral("PaymentType"));
    // An invoice saved without a payment type shows none: it was not paid in cash.
    cboPaymentType->setCurrentIndex(type.isNull() ? -1 : int(type.asInteger()));
}

void TfrmAccountsReceivable::cboStudentChange()
{
    db::Table &invoices = DM->tblAccountsReceivable;
    invoices.setIndexName(kStudentIndex);
    // Both range ends are the box's current text, so only invoices whose StudentID equals it
    // exactly stay in range; partial text matches none.
    invoices.setRange({cboStudent->currentText()}, {cboStudent->currentText()});
    ShowPaymentType();
}

// A click makes the clicked row current; the payment type box then shows that row's type.
void TfrmAccountsReceivable::DBGrid1CellClick()
{
    cboPaymentType->setCurrentIndex(-1);
    ShowPaymentType();
}

void TfrmAccountsReceivable::NewClick()
{
    db::Table &invoices = DM->tblAccountsReceivable;
    // Append puts the table into insert state on a new empty row.
    invoices.append();
    // The new invoice takes the selected student's ID, through the lookup box's field StudentID,
    // so it belongs to the student the range shows.
    invoices.fieldByName(DBLookupComboBox16->link().dataField())
        .setAsString(cboStudent->currentText());
    // The new invoice has no payment type until one is chosen; the shown one is another's.
    cboPaymentType->setCurrentIndex(-1);
    // This also enables the six controls that start disabled.
    SetDataControlsEnabled(true);
}

void TfrmAccountsReceivable::EditClick()
{
    DM->tblAccountsReceivable.edit();
    SetDataControlsEnabled(true);
}

void TfrmAccountsReceivable::SaveClick()
{
    db::Table &invoices = DM->tblAccountsReceivable;
    // With no type chosen (index -1) PaymentType is left as it is. Example: choosing "Visa" stores
    // 2.
    if (cboPaymentType->currentIndex() >= 0)
        invoices.fieldByName(QStringLiteral("PaymentType"))
            .setAsInteger(cboPaymentType->currentIndex());
    // If post throws, the next line is not reached and the data controls stay enabled.
    invoices.post();
    SetDataControlsEnabled(false);
}

void TfrmAccountsReceivable::btnDeleteClick()
{
    // Deletes the current invoice at once; nothing here asks for confirmation.
    DM->tblAccountsReceivable.remove();
    SetDataControlsEnabled(false);
}

void TfrmAccountsReceivable::CancelPendingInvoice()
{
    db::Table &invoices = DM->tblAccountsReceivable;
    // Cancel runs only on an open table that is inserting or editing; otherwise nothing changes.
    if (invoices.active()
        && (invoices.state() == db::DataSetState::Insert
            || invoices.state() == db::DataSetState::Edit))
        invoices.cancel();
}

void TfrmAccountsReceivable::SetDataControlsEnabled(bool Enabled)
{
    // Only direct children that are bound controls are switched; buttons, the grid, the student
    // box and the unbound payment type box keep their state.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<widgets::DataEdit *>(child)
            || qobject_cast<widgets::DataLookupComboBox *>(child)
            || qobject_cast<widgets::DataComboBox *>(child)
            || qobject_cast<TDBDateTimePicker *>(child))
            child->setEnabled(Enabled);
}

void TfrmAccountsReceivable::done(int result)
{
    // Accept, reject and close all pass through done; m_closed keeps FormClose to a single run.
    if (!m_closed)
        FormClose();
    QDialog::done(result);
}

void TfrmAccountsReceivable::FormClose()
{
    // Set first so that the destructor does not close again.
    m_closed = true;
    // The grid is detached before the cancel and the range removal below, so no grid is showing
    // the data set while they happen.
    DBGrid1->setDataSet(nullptr);
    // Closing the window is not Save: a new or changed invoice that was not saved is dropped.
    CancelPendingInvoice();
    db::Table &invoices = DM->tblAccountsReceivable;
    if (invoices.active() && invoices.hasRange())
        invoices.cancelRange();
    // The empty name returns the shared table to its default index after the window's StudentID
    // index.
    invoices.setIndexName(QString());
}
