#pragma once

#include <QDialog>

class DetailGrid;
class QComboBox;
class QLabel;
class QPushButton;
class TCompletingComboBox;
class TDBDateTimePicker;

namespace widgets {
class DataEdit;
class DataLookupComboBox;
} // namespace widgets

// The accounts-receivable window (module fAccountsReceivable): the invoices of a chosen student
// from the data module's AccountsReceivable table, created, edited, saved and deleted through
// data-bound controls; the payment type is stored as the position of its entry in a fixed list.
// The grid masks the card number and hides the security code; the edit fields hold them whole.
// Its texts are not translated.
class TfrmAccountsReceivable : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAccountsReceivable(QWidget *parent = nullptr);
    ~TfrmAccountsReceivable() override;

    QLabel *lblStudent;
    TCompletingComboBox *cboStudent;
    DetailGrid *DBGrid1;
    QPushButton *New;
    QPushButton *Edit;
    QPushButton *Save;
    widgets::DataEdit *DBEdit44; // Notes
    widgets::DataEdit *DBEdit43; // BillingAddress
    TDBDateTimePicker *DBDateTimePicker10; // PayDate
    TDBDateTimePicker *DBDateTimePicker9; // InvoiceDate
    widgets::DataEdit *DBEdit6; // Amount
    widgets::DataLookupComboBox *DBLookupComboBox17; // Term
    widgets::DataLookupComboBox *DBLookupComboBox16; // StudentID
    widgets::DataEdit *DBEdit4; // Invoice
    widgets::DataEdit *DBEdit42; // Phone
    widgets::DataEdit *DBEdit41; // AuthorizationNumber
    widgets::DataEdit *DBEdit40; // CardSecurityCode
    widgets::DataEdit *DBEdit39; // CardExpireDate
    widgets::DataEdit *DBEdit7; // CardNumber
    QPushButton *btnDelete;
    QComboBox *cboPaymentType;

    void FormCreate();
    void FormClose();
    void cboStudentChange();
    void DBGrid1CellClick();
    void NewClick();
    void EditClick();
    void SaveClick();
    void btnDeleteClick();

protected:
    void done(int result) override;

private:
    void SetDataControlsEnabled(bool Enabled);
    // Drops an invoice that is being added or changed and was not saved.
    void CancelPendingInvoice();
    // Selects the payment-type entry of the current invoice (none for an empty value).
    void ShowPaymentType();

    bool m_closed = false;
};

// The window while it is shown; null otherwise.
extern TfrmAccountsReceivable *frmAccountsReceivable;
