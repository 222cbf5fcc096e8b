/*
 * Builds the edit tabs, one scrolling form per view, from a fixed table of control descriptions,
 * and later gives some of their labels the configured entity words. Tabs() describes each tab's
 * view, caption and controls. BuildEditTabs walks that table, makes one data-aware widget per
 * control, binds it to the view's data source and field, and adds the page to PageControl1. While
 * doing so it fills m_lookups and m_entityLabels. RelabelEditTabs reads only m_entityLabels, so it
 * has an effect only after BuildEditTabs has run.
 */
#include "records/fTables.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "platform/errors/Guard.h"
#include "platform/widgets/DBDateTimePicker.h"
#include "platform/widgets/DataControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Disabled is a DataEdit that shows its field but is switched off. Check and Radio show their own
// caption instead of a label beside them.
enum class Kind { Edit, Disabled, Lookup, Date, Check, Combo, Radio };

// What a label that reads an entity word says.
enum Relabel {
    // A Relabel is stored as an int beside its label in m_entityLabels and cast back when
    // relabelling.
    rNone,
    rClass, // ClassTerm + ":"
    rTerm,
    rRoom,
    rInstructor,
    rClassType, // ClassTerm + " " + "Type"
    rClassTypeField, // ClassTerm + " " + "type:"
    rInstructorID, // InstructorTerm + " " + "ID:"
    rStudentID, // StudentTerm + " " + "ID:"
};

using Click = void (TfrmTables::*)();

// The helpers below fill this aggregate by position, so reordering the members would silently
// shift their values.
struct Control
{
    Kind kind;
    const char *field;
    // BuildEditTabs reads caption only for check boxes and radio groups.
    const char *caption = nullptr; // the designed label (or check box) text; field + ":" when none
    TDataSource TDM::*list = nullptr; // lookups: the listed data source
    // The key field of the listed data set and its shown fields, a ";"-separated list such as
    // "StudentID;Name", both passed to setListSource as written.
    const char *key = nullptr;
    const char *shows = nullptr;
    QStringList items = {};
    Click pick = nullptr; // the "..." button beside the field
    Relabel relabel = rNone;
};

// The view indexes the data source, the page's object name and its slot in m_editTabs.
struct Tab
{
    int view;
    const char *caption; // the designed tab caption
    std::vector<Control> controls;
};

// A plain field editor; only a label given a Relabel is later rewritten.
Control edit(const char *field, Relabel relabel = rNone)
{
    return {Kind::Edit, field, nullptr, nullptr, nullptr, nullptr, {}, nullptr, relabel};
}

// An editor with a "..." button calling the given member function of the window.
Control picked(const char *field, Click pick)
{
    return {Kind::Edit, field, nullptr, nullptr, nullptr, nullptr, {}, pick};
}

// A lookup list bound to `field`, offering the records of `list` keyed by `key`.
Control lookup(const char *field, TDataSource TDM::*list, const char *key, const char *shows,
               Relabel relabel = rNone)
{
    return {Kind::Lookup, field, nullptr, list, key, shows, {}, nullptr, relabel};
}

// Lists students by ID and name; its label later reads the student term followed by "ID:".
Control studentLookup(const char *field = "StudentID")
{
    return lookup(field, &TDM::dsStudents, "StudentID", "StudentID;Name", rStudentID);
}

// Date pickers bind through their own setters, so no other member is needed.
Control date(const char *field)
{
    return {Kind::Date, field};
}

// The caption is the check box's own text; no separate label is made.
Control check(const char *field, const char *caption)
{
    return {Kind::Check, field, caption};
}

// The fixed choices of the combo box, in shown order.
Control combo(const char *field, QStringList items)
{
    return {Kind::Combo, field, nullptr, nullptr, nullptr, nullptr, std::move(items)};
}

// The edit tabs in page order (the rooms tab before the requirements tab).
const std::vector<Tab> &Tabs()
{
    using T = TfrmTables;
    // Built once, on the first call, and kept for the life of the program, so the pick pointers
    // and strings stay valid.
    static const std::vector<Tab> tabs {
        {T::vAccountsReceivable,
         "Accounts Receivable",
         {{Kind::Disabled, "Invoice"},
          studentLookup(),
          lookup("Term", &TDM::dsTerms, "TermID", "Description"),
          edit("Amount"),
          date("InvoiceDate"),
          date("PayDate"),
          combo("PaymentType", {"Cash", "Check", "Visa", "MC", "Amex", "Discover"}),
          edit("CardNumber"),
          edit("CardExpireDate"),
          edit("CardSecurityCode"),
          edit("AuthorizationNumber"),
          edit("Phone"),
          edit("BillingAddress"),
          edit("Notes")}},
        {T::vAttendance,
         "Attendance",
         {studentLookup(), date("AttendanceDate"),
          lookup("ClassID", &TDM::dsClasses, "Class", "Class;Description"),
          lookup("InstructorID", &TDM::dsInstructors, "InstructorID", "Name"), edit("Note"),
          check("PartialDay", "Partial day")}},
        {T::vBuildings, "Buildings", {edit("Building"), edit("Description")}},
        {T::vClasses,
         "Classes",
         {edit("Class", rClass), edit("Description"), edit("Capacity"), edit("StartTime"),
          edit("EndTime"), picked("Days", &T::btnClassDaysClick), edit("Notes"), edit("Email"),
          picked("Color", &T::btnClassColorClick), edit("CreditHours"),
          lookup("Instructor", &TDM::dsInstructors, "InstructorID", "Name", rInstructor),
          combo("Security", {"U", "A"}),
          lookup("Term", &TDM::dsTerms, "TermID", "Description", rTerm),
          lookup("Room", &TDM::dsRooms, "RoomID", "Description", rRoom),
          lookup("Building", &TDM::dsBuildings, "Building", "Description"),
          lookup("ClassType", &TDM::dsClassTypes, "ClassType", "ClassType", rClassType),
          date("StartDate"), date("EndDate"),
          lookup("RoomType", &TDM::dsqry2, "RoomType", "RoomType")}},
        {T::vClassTimes,
         "Class Times",
         {combo("Day",
                {"Monday", "Tuesday", "WednesDay", "Thursday", "Friday", "Saturday", "Sunday"}),
          edit("StartTime"), edit("EndTime"), edit("Description"), check("Break", "Break:")}},
        {T::vClassTypes,
         "Class Types",
         {edit("ClassType", rClassType), edit("Description"),
          picked("PreReqs", &T::btnPreReqsClick), edit("Grade"),
          picked("Color", &T::btnClassTypeColorClick), edit("Cost")}},
        {T::vGradeBook,
         "Grade Book",
         {studentLookup(), date("GradeDate"), edit("PercentGrade"), edit("LetterGrade"),
          edit("Note"), lookup("ClassID", &TDM::dsClasses, "Class", "Class;Description")}},
        {T::vGroups, "Groups", {edit("Group"), edit("Grade"), edit("Capacity")}},
        {T::vHolidays, "Holidays", {date("HolidayDate"), edit("Holiday")}},
        {T::vInstructors,
         "Instructors",
         {edit("InstructorID", rInstructorID), edit("Name"), edit("Classifications"), edit("Phone"),
          edit("Address1"), edit("Address2"), edit("City"), edit("State"), edit("PostalCode"),
          edit("Notes"), edit("Priority"), edit("AvailableFrom"), edit("AvailableTo"),
          edit("MaxClassSize"), edit("MaxClasses"),
          picked("ClassQualifications", &T::btnQualificationsClick)}},
        {T::vRooms,
         "Rooms",
         {edit("RoomID", rRoom), edit("Description"), edit("Capacity"), edit("RoomType")}},
        {T::vRequirements,
         "Requirements",
         {lookup("ClassType", &TDM::dsClassTypes, "ClassType", "ClassType"),
          edit("NumberOfClasses"),
          lookup("InstructorID", &TDM::dsInstructors, "InstructorID", "InstructorID;Name"),
          lookup("RoomType", &TDM::dsqry2, "RoomType", "RoomType"),
          picked("Days", &T::btnRequirementDaysClick), edit("StartTime"), edit("EndTime"),
          edit("ClassDuration")}},
        {T::vStudents,
         "Students",
         {edit("StudentID", rStudentID),
          edit("Name"),
          edit("Classifications"),
          edit("Phone"),
          edit("Phone2"),
          edit("Phone3"),
          edit("Phone4"),
          edit("Address1"),
          edit("Address2"),
          edit("AltAddress1"),
          edit("AltAddress2"),
          edit("City"),
          edit("State"),
          edit("PostalCode"),
          edit("Ethnicity"),
          edit("Grade"),
          edit("Notes"),
          lookup("Group", &TDM::dsGroups, "Group", "Group"),
          {Kind::Radio, "Gender", "Gender", nullptr, nullptr, nullptr, {"Male", "Female"}},
          date("BirthDate")}},
        {T::vStudentClasses,
         "Student Classes",
         {studentLookup(), lookup("Class", &TDM::dsClasses, "Class", "Class;Description", rClass),
          check("Paid", "Paid")}},
        {T::vStudentDiscipline,
         "Student Discipline",
         {studentLookup(), date("DisciplineDate"), edit("Notes")}},
        {T::vStudentHealth, "Student Health", {studentLookup(), date("VisitDate"), edit("Notes")}},
        {T::vStudentPreReqs,
         "Student Pre-reqs",
         {studentLookup(),
          lookup("Class", &TDM::dsClassTypes, "ClassType", "ClassType;Description",
                 rClassTypeField)}},
        {T::vTerms, "Terms", {edit("TermID"), edit("Description")}},
    };
    return tabs;
}

} // namespace

// Call once: every call adds pages and appends to m_lookups and m_entityLabels again.
void TfrmTables::BuildEditTabs()
{
    for (const Tab &tab : Tabs()) {
        // Every control of the tab binds to this one data source; only lookups also read a second,
        // listed source.
        TDataSource &source = ViewSource(tab.view);
        // The scroll area lets long forms fit; the Students tab, for example, has 20 rows.
        auto *page = new QScrollArea;
        page->setObjectName(TabName(tab.view));
        // The body follows the page's width, so the fields stretch instead of keeping their own
        // size.
        page->setWidgetResizable(true);
        auto *body = new QWidget;
        auto *form = new QFormLayout(body);
        page->setWidget(body);
        for (const Control &c : tab.controls) {
            const QString field = QString::fromLatin1(c.field);
            QWidget *control = nullptr;
            // The link stays null for date pickers, which are bound in their own case.
            widgets::FieldLink *link = nullptr;
            switch (c.kind) {
            case Kind::Edit:
            case Kind::Disabled: {
                auto *e = new widgets::DataEdit(body);
                // Disabled is used for "Invoice", which can be seen but not typed into.
                e->setEnabled(c.kind == Kind::Edit);
                link = &e->link();
                control = e;
                break;
            }
            case Kind::Lookup: {
                auto *l = new widgets::DataLookupComboBox(body);
                link = &l->link();
                // The pointer to member picks the listed data source from the data module DM,
                // which must exist before the tabs are built.
                l->setListSource((DM->*c.list).DataSet, QString::fromLatin1(c.key),
                                 QString::fromLatin1(c.shows));
                // Kept with its view so the lookups can be found by view.
                m_lookups.emplace_back(tab.view, l);
                control = l;
                break;
            }
            case Kind::Date: {
                auto *d = new TDBDateTimePicker(body);
                d->setDataSource(source.DataSet);
                d->setDataField(field);
                control = d;
                break;
            }
            case Kind::Check: {
                auto *b = new widgets::DataCheckBox(QString::fromUtf8(c.caption), body);
                link = &b->link();
                control = b;
                break;
            }
            case Kind::Combo: {
                auto *b = new widgets::DataComboBox(c.items, body);
                link = &b->link();
                control = b;
                break;
            }
            case Kind::Radio: {
                // The items' order matches the values: "Male" is stored as true and "Female" as
                // false.
                auto *r = new widgets::DataRadioGroup(QString::fromUtf8(c.caption), c.items, body);
                r->setValues({true, false});
                link = &r->link();
                control = r;
                break;
            }
            }
            // Object names are "db" plus the field, such as "dbStudentID"; fields repeat across
            // tabs, so a name is unique only within its tab.
            control->setObjectName(QStringLiteral("db") + field);
            if (link) {
                link->setDataSource(source.DataSet);
                link->setDataField(field);
            }
            // Check boxes and radio groups fill a whole row with their own caption. A Relabel
            // given to them would be ignored, since they get no label.
            if (c.kind == Kind::Check || c.kind == Kind::Radio) {
                form->addRow(control);
                continue;
            }
            // The label reads the field name and a colon, as in "Amount:", until RelabelEditTabs
            // rewrites it.
            auto *label = new QLabel(field + QLatin1Char(':'), body);
            label->setObjectName(QStringLiteral("lbl") + field);
            if (c.relabel != rNone)
                m_entityLabels.emplace_back(label, int(c.relabel));
            if (!c.pick) {
                form->addRow(label, control);
                continue;
            }
            // The control takes the stretch and the button keeps a fixed 32-pixel width.
            auto *row = new QHBoxLayout;
            row->addWidget(control, 1);
            auto *button = new QPushButton(QStringLiteral("..."), body);
            button->setObjectName(QStringLiteral("btn") + field);
            button->setFixedWidth(32);
            // Return in a field takes its value; it does not press the first pick button.
            button->setAutoDefault(false);
            // The handler ignores clicked's bool and calls the member function captured by value.
            // err::guard wraps that call.
            connect(button, &QPushButton::clicked, this,
                    err::guard([this, pick = c.pick](bool) { (this->*pick)(); }));
            row->addWidget(button);
            form->addRow(label, row);
        }
        // Stored by view, not by page position: the rooms page comes before the requirements page,
        // so page index and view differ for those two.
        m_editTabs[size_t(tab.view)] = page;
        // Pages are appended after the tabs PageControl1 already has, in Tabs() order.
        PageControl1->addTab(page, QString::fromLatin1(tab.caption));
    }
}

// Rewrites each registered label from the terms in AppConfig. Only the fixed words go through
// TranslateText; the term is used as configured.
void TfrmTables::RelabelEditTabs()
{
    const TConfig &config = *AppConfig;
    const QString colon = QStringLiteral(":");
    const QString blank = QStringLiteral(" ");
    for (const auto &[label, kind] : m_entityLabels) {
        // Each stored int came from a Relabel, so every case of the enum is covered.
        switch (Relabel(kind)) {
        case rClass:
            label->setText(config.ClassTerm + colon);
            break;
        case rTerm:
            label->setText(config.TermTerm + colon);
            break;
        case rRoom:
            label->setText(config.RoomTerm + colon);
            break;
        case rInstructor:
            label->setText(config.InstructorTerm + colon);
            break;
        case rClassType:
            // There is no colon here, unlike rClassTypeField. With a class term of "Course", this
            // gives "Course Type", while rClassTypeField gives "Course type:".
            label->setText(config.ClassTerm + blank + TranslateText(QStringLiteral("Type")));
            break;
        case rClassTypeField:
            label->setText(config.ClassTerm + blank + TranslateText(QStringLiteral("type:")));
            break;
        case rInstructorID:
            label->setText(config.InstructorTerm + blank + TranslateText(QStringLiteral("ID:")));
            break;
        case rStudentID:
            label->setText(config.StudentTerm + blank + TranslateText(QStringLiteral("ID:")));
            break;
        case rNone:
            break;
        }
    }
}
