/*
 * Lets a user move classes between an enrolled list and an available list for one student or
 * group, then saves them. Picking an ID reloads the enrolled list and rebuilds the available one.
 * Moving items right and dropping are also followed by RebuildAvailable, which asks DM what can be
 * offered given the enrolled list. Save works in one of two ways. Normally it replaces the ID's
 * StudentClasses rows in one transaction, after checking that the ID exists, that no classes
 * conflict and that the user may edit them, and can then mail drop notices. In AutoMode it turns
 * the desired classes into schedule combinations shown in TfrmSelectSched. DragIndex, set when a
 * drag starts, passes the dragged row from one list box to the drop handler.
 */
#include "mainwindow/fSelClass.h"

#include "engine/DataMod.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/Security.h"
#include "foundation/VelDBISAM.h"
#include "foundation/Velkor.h"
#include "foundation/fMail.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fSelectSched.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/CompletingComboBox.h"

#include <QCheckBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <functional>
#include <memory>

TfrmSelectClass *frmSelectClass = nullptr;

// Builds the message for an unknown ID, worded for groups when SchedulingType is non-zero.
// asReason picks the lower-case form for use inside a sentence. For student S1, it gives the
// translated No student with ID, a space, and S1.
QString NoEnrolleeText(const QString &ID, bool asReason)
{
    const bool byGroups = AppConfig->SchedulingType != 0;
    const char *text = byGroups ? (asReason ? "no group with ID" : "No group with ID")
                                : (asReason ? "no student with ID" : "No student with ID");
    return TranslateText(QString::fromLatin1(text)) + QLatin1Char(' ') + ID;
}

namespace {

constexpr int kHelpContext = 140;

// A list box whose items are dragged to either list of the dialog: a drag over it is accepted
// when it comes from a list box, and a drop is handed to the form, which moves the one dragged
// item itself (the source never removes anything on its own).
class DragListBox : public QListWidget
{
public:
    using Dropped = std::function<void(QListWidget *source, int index)>;

    // Extended selection lets the buttons move several items at once. CopyAction is the default so
    // that Qt never removes the source item after a drop; lboxEnrollDragDrop does that instead.
    DragListBox(QWidget *parent, std::function<void()> dragStarted, Dropped dropped)
        : QListWidget(parent), m_dragStarted(std::move(dragStarted)), m_dropped(std::move(dropped))
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::CopyAction);
    }

protected:
    void startDrag(Qt::DropActions supportedActions) override
    {
        // The form records the dragged row before the drag begins, since only that one index is
        // handed over at the drop.
        m_dragStarted();
        QListWidget::startDrag(supportedActions);
    }
    void dragEnterEvent(QDragEnterEvent *event) override { acceptFromListBox(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { acceptFromListBox(event); }
    void dropEvent(QDropEvent *event) override
    {
        // Drops from widgets that are not list boxes are refused.
        auto *source = qobject_cast<QListWidget *>(event->source());
        if (!source) {
            event->ignore();
            return;
        }
        // A drop on empty space below the last item gives count(), which means appending.
        QListWidgetItem *at = itemAt(event->position().toPoint());
        // dropEvent is not passed to QListWidget, so Qt inserts nothing itself; the item comes
        // only from the form's handler.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Wrapped in err::guarded because the handler reaches the database through
        // RebuildAvailable.
        err::guarded([&] { m_dropped(source, at ? row(at) : count()); });
    }

private:
    static void acceptFromListBox(QDragMoveEvent *event)
    {
        if (qobject_cast<QListWidget *>(event->source())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    std::function<void()> m_dragStarted;
    Dropped m_dropped;
};

QStringList itemsOf(const QListWidget &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// Replaces the whole contents of the list.
void setItems(QListWidget &list, const QStringList &items)
{
    list.clear();
    list.addItems(items);
}

// Walks `from` and appends each moved item to `to`: every item when `all`, else the selected ones.
void moveItems(QListWidget &from, QListWidget &to, bool all)
{
    // i moves past kept items only, because takeItem shifts the later items up. With a, b, c and
    // only b selected: a stays and i becomes 1, b moves, and c is now at index 1 and is checked
    // next.
    int i = 0;
    while (i < from.count()) {
        if (all || from.item(i)->isSelected()) {
            to.addItem(from.item(i)->text());
            delete from.takeItem(i);
        } else {
            ++i;
        }
    }
}

} // namespace

TfrmSelectClass::TfrmSelectClass(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectClass"));
    setWindowTitle(QStringLiteral("Class Selector"));
    ui::setHelpContext(*this, kHelpContext);

    lblStudent = new QLabel(QStringLiteral("Student:"), this);
    lblStudent->setObjectName(QStringLiteral("lblStudent"));
    cboStudent = new TCompletingComboBox(this);
    cboStudent->setObjectName(QStringLiteral("cboStudent"));
    cboStudent->setEditable(true);
    cboStudent->setTextCompletion(true);
    cboStudent->setInsertPolicy(QComboBox::NoInsert);
    chkOverridePreReqs = new QCheckBox(QStringLiteral("Override Pre-requisites"), this);
    chkOverridePreReqs->setObjectName(QStringLiteral("chkOverridePreReqs"));
    chkOverridePreReqs->setToolTip(QStringLiteral("Set to ignore class pre-requisites"));

    lblEnrolled = new QLabel(QStringLiteral("Enrolled classes"), this);
    lblEnrolled->setObjectName(QStringLiteral("lblEnrolled"));
    lblAvailable = new QLabel(QStringLiteral("Available classes"), this);
    lblAvailable->setObjectName(QStringLiteral("lblAvailable"));
    // Each callback captures a reference to the member pointer itself, not its value, because the
    // list box it names does not exist yet when the callback is built.
    const auto dragFrom
        = [this](QListWidget *&list) { return [this, &list] { DragIndex = list->currentRow(); }; };
    const auto dropOn = [this](QListWidget *&list) {
        return [this, &list](QListWidget *source, int index) {
            lboxEnrollDragDrop(source, list, index);
        };
    };
    // The member is assigned after the callbacks are built; they read it through the captured
    // reference only once a drag happens.
    lboxEnroll = new DragListBox(this, dragFrom(lboxEnroll), dropOn(lboxEnroll));
    lboxEnroll->setObjectName(QStringLiteral("lboxEnroll"));
    lboxAvail = new DragListBox(this, dragFrom(lboxAvail), dropOn(lboxAvail));
    lboxAvail->setObjectName(QStringLiteral("lboxAvail"));

    const auto button
        = [this](QPushButton *&member, const char *name, const char *caption, const char *hint) {
              member = new QPushButton(QString::fromUtf8(caption), this);
              member->setObjectName(QString::fromLatin1(name));
              member->setToolTip(QString::fromUtf8(hint));
              // Auto-default is off on every button, so Enter triggers only Save, which is made
              // the default below.
              member->setAutoDefault(false);
          };
    button(btnAllLeft, "btnAllLeft", "<<", "Move all left");
    button(btnLeft, "btnLeft", "<", "Move selected to left");
    button(btnRight, "btnRight", ">", "Move selected to right");
    button(btlAllRight, "btlAllRight", ">>", "Move all to right");
    button(btnOK, "btnOK", "&Save", "Save the schedule");
    btnOK->setDefault(true);
    button(btnCancel, "btnCancel", "&Cancel", "");

    auto *layout = new QGridLayout(this);
    auto *studentRow = new QHBoxLayout;
    studentRow->addWidget(lblStudent);
    studentRow->addWidget(cboStudent, 1);
    studentRow->addWidget(chkOverridePreReqs);
    layout->addLayout(studentRow, 0, 0, 1, 3);
    layout->addWidget(lblEnrolled, 1, 0);
    layout->addWidget(lblAvailable, 1, 2);
    layout->addWidget(lboxEnroll, 2, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {btnAllLeft, btnLeft, btnRight, btlAllRight})
        moves->addWidget(b);
    moves->addStretch();
    layout->addLayout(moves, 2, 1);
    layout->addWidget(lboxAvail, 2, 2);
    auto *closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(btnOK);
    closing->addWidget(btnCancel);
    layout->addLayout(closing, 3, 0, 1, 3);

    const auto guardedClick = [this](QPushButton *b, std::function<void()> click) {
        // Every click runs through err::guard; the bool that clicked carries is dropped.
        connect(b, &QPushButton::clicked, this, err::guard([click](bool) { click(); }));
    };
    guardedClick(btnLeft, [this] { MoveLeft(false); });
    guardedClick(btnAllLeft, [this] { MoveLeft(true); });
    guardedClick(btnRight, [this] { MoveRight(false); });
    guardedClick(btlAllRight, [this] { MoveRight(true); });
    guardedClick(btnOK, [this] { btnOKClick(); });
    // Cancel rejects without saving anything.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on either list shows information for the clicked class.
    for (QListWidget *list : {lboxEnroll, lboxAvail})
        connect(list, &QListWidget::itemDoubleClicked, this,
                err::guard([this, list](QListWidgetItem *) { lboxEnrollDblClick(list); }));

    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    Language1->Properties = {
        QStringLiteral("frmSelectClass.Caption"),
        QStringLiteral("frmSelectClass.chkOverridePreReqs.Caption"),
        QStringLiteral("frmSelectClass.chkOverridePreReqs.Hint"),
        QStringLiteral("frmSelectClass.btnAllLeft.Hint"),
        QStringLiteral("frmSelectClass.btnLeft.Hint"),
        QStringLiteral("frmSelectClass.btnRight.Hint"),
        QStringLiteral("frmSelectClass.btlAllRight.Hint"),
        QStringLiteral("frmSelectClass.btnOK.Caption"),
        QStringLiteral("frmSelectClass.btnOK.Hint"),
        QStringLiteral("frmSelectClass.btnCancel.Caption"),
    };
    FormCreate();
    // Connected after the combo is filled, so that creation refills nothing.
    connect(cboStudent, &QComboBox::editTextChanged, this,
            err::guard([this](const QString &) { cboStudentChange(); }));
}

void TfrmSelectClass::FormCreate()
{
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    QString word;
    // Type 1 uses Group and Assigned; other types use the configured student term and Enrolled.
    if (AppConfig->SchedulingType == 1) {
        lblStudent->setText(QStringLiteral("Group:"));
        word = TranslateText(QStringLiteral("Assigned"));
    } else {
        lblStudent->setText(AppConfig->StudentTerm + QLatin1Char(':'));
        word = TranslateText(QStringLiteral("Enrolled"));
    }
    lblEnrolled->setText(word + QLatin1Char(' ') + PluralOf(AppConfig->ClassTerm));
    lblAvailable->setText(TranslateText(QStringLiteral("Available")) + QLatin1Char(' ')
                          + PluralOf(AppConfig->ClassTerm));
    QStringList ids;
    if (AppConfig->SchedulingType != 0)
        DM->FillGroupList(ids);
    else
        DM->FillStudentList(ids);
    cboStudent->addItems(ids);
    // No ID is preselected and the text is empty, so both lists stay empty until one is chosen.
    cboStudent->setCurrentIndex(-1);
    cboStudent->setEditText(QString());
    // Overriding prerequisites is open to everyone when security is off, and only to
    // administrators when it is on.
    chkOverridePreReqs->setEnabled(!Secure->Enabled || AppConfig->IsAdmin);
}

void TfrmSelectClass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs under err::guarded, so its errors do not leave showEvent.
    err::guarded([this] { FormShow(); });
}

void TfrmSelectClass::FormShow()
{
    raise();
    activateWindow();
    // Captions change only in AutoMode, where the left list holds desired classes and Save becomes
    // OK.
    if (!AutoMode)
        return;
    lblEnrolled->setText(TranslateText(QStringLiteral("Desired")) + QLatin1Char(' ')
                         + AppConfig->ClassTerm);
    btnOK->setText(TranslateText(QStringLiteral("OK")));
    btnCancel->setText(TranslateText(QStringLiteral("Cancel")));
}

void TfrmSelectClass::cboStudentChange()
{
    const QString student = cboStudent->currentText();
    // In AutoMode the left list starts empty: the desired classes are picked by hand, not loaded
    // from enrolments.
    lboxEnroll->clear();
    if (AutoMode) {
        RebuildAvailable();
        return;
    }
    QStringList enrolled;
    // The enrolled classes are the StudentClasses rows whose StudentID equals the typed ID, quoted
    // by QuotedSql.
    DM->FillStudentClassList(enrolled,
                             QStringLiteral("[StudentID] = ") + engine::QuotedSql(student));
    lboxEnroll->addItems(enrolled);
    RebuildAvailable();
}

void TfrmSelectClass::RebuildAvailable()
{
    const QString student = cboStudent->currentText();
    QStringList offered;
    // AutoMode offers the class types the ID is eligible for. Otherwise the offer is computed from
    // the current enrolled list, the ID and the override box.
    if (AutoMode)
        DM->FillEligibleClassTypes(student, offered, chkOverridePreReqs->isChecked());
    else
        DM->FillAvailableClasses(offered, itemsOf(*lboxEnroll), student,
                                 chkOverridePreReqs->isChecked());
    setItems(*lboxAvail, offered);
}

void TfrmSelectClass::MoveLeft(bool All)
{
    // No rebuild after moving left; the moved items are simply gone from the available list.
    moveItems(*lboxAvail, *lboxEnroll, All);
}

void TfrmSelectClass::MoveRight(bool All)
{
    // Nothing is moved when the enrolled list is empty.
    if (lboxEnroll->count() == 0)
        return;
    moveItems(*lboxEnroll, *lboxAvail, All);
    // The rebuild replaces the available list, so moved classes appear where DM's list puts them,
    // not where they were appended.
    RebuildAvailable();
}

void TfrmSelectClass::lboxEnrollDragDrop(QListWidget *Source, QListWidget *Target, int Index)
{
    // A stale or unset DragIndex drops nothing, e.g. -1 from currentRow when no row is current.
    if (DragIndex < 0 || DragIndex >= Source->count())
        return;
    Target->insertItem(Index, Source->item(DragIndex)->text());
    // Within one list, inserting above the dragged row pushes it down one place. Dragging row 3 to
    // index 1 puts the copy at 1; the original is now row 4, and that is the row removed.
    if (Source == Target && Index < DragIndex)
        ++DragIndex;
    delete Source->takeItem(DragIndex);
    // Rebuilt after every drop, even within one list.
    RebuildAvailable();
}

void TfrmSelectClass::lboxEnrollDblClick(QListWidget *Sender)
{
    if (AutoMode || !Sender->currentItem())
        return;
    DM->GetClassInfoText(Sender->currentItem()->text());
}

void TfrmSelectClass::btnOKClick()
{
    // The wait cursor lasts for the whole save, including any dialog it opens.
    ui::WaitCursor wait;
    OpenTable(DM->tblClasses);
    OpenTable(DM->tblStudentClasses);
    // Both tables are refreshed first, so the checks and writes below see current rows.
    DM->tblStudentClasses.refresh();
    DM->tblClasses.refresh();
    if (AutoMode)
        SaveAutomatic();
    else
        SaveManual();
}

void TfrmSelectClass::SaveAutomatic()
{
    const QString student = cboStudent->currentText();
    // An empty ID skips the work but still clears the form below.
    if (!student.isEmpty()) {
        if (!DM->EnrolleeExists(student)) {
            ui::dialogs().showMessage(NoEnrolleeText(student));
            return;
        }
        QStringList combinations;
        // Combinations are built from the desired classes; an empty result means no schedule fits
        // them.
        DM->BuildClassCombinations(itemsOf(*lboxEnroll), combinations, student);
        if (combinations.isEmpty()) {
            ui::dialogs().showMessage(TranslateText(QStringLiteral("A schedule with these"))
                                      + QLatin1Char(' ') + PluralOf(AppConfig->ClassTerm)
                                      + QLatin1Char(' ')
                                      + TranslateText(QStringLiteral("is not available.")));
        } else {
            auto dialog = std::make_unique<TfrmSelectSched>(this);
            // frmSelectSched points at the dialog only while it runs. The guard, declared after
            // the dialog, resets the pointer before unique_ptr deletes the dialog, on return or on
            // exception.
            frmSelectSched = dialog.get();
            dialog->ListBox1->addItems(combinations);
            const auto forget = qScopeGuard([] { frmSelectSched = nullptr; });
            // The cursor is normal while the modal dialog runs inside btnOKClick's wait cursor.
            const ui::NormalCursor normal;
            dialog->exec();
        }
    }
    // The form is cleared after each attempt and the dialog is not accepted, so the next ID can be
    // entered.
    cboStudent->setEditText(QString());
    lboxEnroll->clear();
    lboxAvail->clear();
}

// Refuses when any class being added (in After, not in Before) or dropped (in Before, not in
// After) fails CanEditClass, and names the first such class. With Before a, b and After b, c, c is
// checked first, then a.
bool TfrmSelectClass::MayChangeEnrolment(const QStringList &Before, const QStringList &After)
{
    const auto refused = [this](const QStringList &from, const QStringList &to) {
        for (const QString &cls : from)
            if (!to.contains(cls) && !DM->CanEditClass(cls)) {
                ui::dialogs().showMessage(
                    TranslateText(QStringLiteral("Only Administrators may edit class enrollment."))
                    + QLatin1Char(' ') + cls);
                return true;
            }
        return false;
    };
    return !refused(After, Before) && !refused(Before, After);
}

void TfrmSelectClass::SaveManual()
{
    // Ordinary users are stopped at once when users are set to read-only.
    if (OrdinaryUser() && AppConfig->UsersReadOnly) {
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("Only Administrators may edit class enrollment.")));
        return;
    }
    const QStringList classes = itemsOf(*lboxEnroll);
    const QString student = cboStudent->currentText();
    // Saving an empty list for an ID that is gone still clears the rows left behind under it.
    if (!classes.isEmpty() && !DM->EnrolleeExists(student)) {
        ui::dialogs().showMessage(NoEnrolleeText(student));
        return;
    }
    // Each pair is checked once: with three classes, (0,1), (0,2) and (1,2). The first conflict
    // stops the save.
    for (int i = 0; i < classes.size(); ++i)
        for (int j = i + 1; j < classes.size(); ++j)
            if (DM->ClassesConflict(classes[i], classes[j])) {
                ui::dialogs().showMessage(classes[i] + QLatin1Char(' ')
                                          + TranslateText(QStringLiteral("conflicts with"))
                                          + QLatin1Char(' ') + classes[j]);
                return;
            }
    // The stored enrolment is read before anything is deleted; it serves both the edit-rights
    // check and the drop notices.
    QStringList before;
    DM->FillStudentClassList(before, QStringLiteral("[StudentID] = ") + engine::QuotedSql(student));
    if (!MayChangeEnrolment(before, classes))
        return;

    db::Table &rows = DM->tblStudentClasses;
    try {
        // The delete and all inserts share one transaction, and commit is reached only after every
        // row is posted.
        db::Transaction transaction(DM->DB);
        DM->qry.close();
        DM->qry.setSql(QStringLiteral("DELETE from StudentClasses Where StudentID = ")
                       + engine::QuotedSql(student));
        DM->qry.execSql();
        for (const QString &cls : classes) {
            rows.append();
            rows.fieldByName(QStringLiteral("StudentID")).setAsString(student);
            rows.fieldByName(QStringLiteral("Class")).setAsString(cls);
            rows.post();
        }
        transaction.commit();
    } catch (const std::exception &error) {
        // On failure a half-filled record is cancelled and the table reloaded before the message
        // is shown.
        if (rows.active()) {
            rows.cancel();
            rows.refresh();
        }
        // A KesError shows its own message; any other exception shows what().
        const auto *kes = dynamic_cast<const err::KesError *>(&error);
        ui::dialogs().showMessage(kes ? kes->message() : QString::fromLocal8Bit(error.what()));
        return;
    }
    rows.refresh();
    // Notices go out only for drops that were stored.
    if (!AppConfig->Mail->NotifyOnDrop)
        return;
    const QString kept = classes.join(QLatin1Char('\n'));
    for (const QString &cls : before)
        if (!kept.contains(cls))
            SendDropNotice(student, cls);
}

// Fills the shared TMail settings, then sends through a TfrmMail window. When the class has no
// e-mail address, the fields stay filled but nothing is sent.
void TfrmSelectClass::SendDropNotice(const QString &StudentID, const QString &Class)
{
    TMail &mail = *AppConfig->Mail;
    mail.MailTo = DM->GetClassEmail(Class);
    // Without a default sender address, the sender is the OS user name with the configured domain
    // appended.
    mail.MailFrom = !mail.DefaultFromEMailAddress.isEmpty() ? mail.DefaultFromEMailAddress
                                                            : GetWindowsUserName() + mail.Domain;
    mail.Subject = StudentID + QLatin1Char(' ') + TranslateText(QStringLiteral("has dropped"))
        + QLatin1Char(' ') + Class + QLatin1Char('.');
    mail.Body = TranslateText(QStringLiteral("Just a reminder not that")) + QLatin1Char(' ')
        + mail.Subject;
    mail.Attachment.clear();
    if (mail.MailTo.isEmpty())
        return;
    auto window = std::make_unique<TfrmMail>(this);
    frmMail = window.get();
    // frmMail points at the window only while it runs, and the guard resets the pointer before the
    // window is deleted.
    const auto forget = qScopeGuard([] { frmMail = nullptr; });
    window->Initialize();
    window->SpeedButton1Click();
}
