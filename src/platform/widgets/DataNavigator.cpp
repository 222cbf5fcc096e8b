/*
 * Builds a row of ten tool buttons, one per Button value, and sends each click through err::guard
 * to BtnClick, which runs the matching DataSet action. updateButtons works out which buttons are
 * enabled from the bound data set's activity, state, position and whether it can be modified. It
 * runs at construction, after each click, when the source changes, and from the observer callbacks
 * whenever the data set or its record changes. Binding and unbinding both go through
 * db::switchObserved.
 */
#include "platform/widgets/DataNavigator.h"

#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace widgets {

namespace {

struct ButtonLook
{
    const char *name;
    const char *hint;
    QStyle::StandardPixmap icon;
};

// Entries must stay in the order of the Button enum, because the constructor looks up a button's
// look by its enum value.
constexpr std::array<ButtonLook, DataNavigator::Count> kLooks {{
    {"First", "First record", QStyle::SP_MediaSkipBackward},
    {"Prior", "Prior record", QStyle::SP_MediaSeekBackward},
    {"Next", "Next record", QStyle::SP_MediaSeekForward},
    {"Last", "Last record", QStyle::SP_MediaSkipForward},
    {"Insert", "Insert record", QStyle::SP_FileIcon},
    {"Delete", "Delete record", QStyle::SP_TrashIcon},
    {"Edit", "Edit record", QStyle::SP_FileDialogDetailedView},
    {"Post", "Post edit", QStyle::SP_DialogApplyButton},
    {"Cancel", "Cancel edit", QStyle::SP_DialogCancelButton},
    {"Refresh", "Refresh data", QStyle::SP_BrowserReload},
}};

} // namespace

DataNavigator::DataNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < Count; ++i) {
        const ButtonLook &look = kLooks[size_t(i)];
        auto *button = new QToolButton(this);
        // Gives each button a findable object name, for example "First" becomes "navFirst".
        button->setObjectName(QStringLiteral("nav") + QLatin1String(look.name));
        button->setToolTip(QString::fromLatin1(look.hint));
        button->setIcon(style()->standardIcon(look.icon));
        button->setAutoRaise(true);
        layout->addWidget(button);
        m_buttons[size_t(i)] = button;
        // Captured by value, so each button's lambda keeps its own Button even though the loop
        // variable moves on.
        const auto which = Button(i);
        connect(button, &QToolButton::clicked, this,
                err::guard([this, which](bool) { BtnClick(which); }));
    }
    layout->addStretch();
    // With no data set bound, active is false and the state is Inactive, so every button starts
    // disabled.
    updateButtons();
}

DataNavigator::~DataNavigator()
{
    // Passes nullptr as the new data set so that the navigator is no longer bound when it goes
    // away.
    db::switchObserved(*this, m_dataSet, nullptr);
}

void DataNavigator::setDataSource(db::DataSet *dataSet)
{
    if (db::switchObserved(*this, m_dataSet, dataSet))
        updateButtons();
}

void DataNavigator::BtnClick(Button which)
{
    // Does not check whether the button is enabled; an unbound navigator just ignores the call.
    if (!m_dataSet)
        return;
    db::DataSet &set = *m_dataSet;
    switch (which) {
    case First:
        set.first();
        break;
    case Prior:
        set.prior();
        break;
    case Next:
        set.next();
        break;
    case Last:
        set.last();
        break;
    case Insert:
        set.insert();
        break;
    case Delete:
        // Uses the owner's question if DeleteQuestion is set; the record is removed only on Ok,
        // and Cancel leaves it in place.
        if (ui::dialogs().confirmDestructive(DeleteQuestion ? DeleteQuestion()
                                                            : QStringLiteral("Delete record?"),
                                             ui::Buttons::OkCancel)
            == ui::Answer::Ok)
            set.remove();
        break;
    case Edit:
        set.edit();
        break;
    case Post:
        set.post();
        break;
    case Cancel:
        set.cancel();
        break;
    case Refresh:
        set.refresh();
        break;
    // Count is not a button; it is listed only so the switch covers every enumerator.
    case Count:
        break;
    }
    // Runs even when the action changed nothing, so a direct BtnClick call also leaves the buttons
    // current.
    updateButtons();
}

void DataNavigator::updateButtons()
{
    const bool active = m_dataSet && m_dataSet->active();
    const db::DataSetState state = active ? m_dataSet->state() : db::DataSetState::Inactive;
    const bool browsing = state == db::DataSetState::Browse;
    const bool editing = state == db::DataSetState::Edit || state == db::DataSetState::Insert;
    const bool modifiable = active && m_dataSet->canModify();
    // An inactive data set counts as empty and at both ends, so no navigation or modifying button
    // can be enabled.
    const bool empty = !active || m_dataSet->isEmpty();
    const bool atStart = !active || m_dataSet->bof();
    const bool atEnd = !active || m_dataSet->eof();
    // One flag per button in enum order. Example: an active, modifiable set in Browse on the first
    // of three records has bof true, so First and Prior are off; Next, Last, Insert, Delete, Edit
    // and Refresh are on; Post and Cancel are off.
    const std::array<bool, Count> enabled {
        browsing && !atStart,
        browsing && !atStart,
        browsing && !atEnd,
        browsing && !atEnd,
        modifiable && browsing,
        modifiable && browsing && !empty,
        modifiable && browsing && !empty,
        editing,
        editing,
        browsing,
    };
    for (int i = 0; i < Count; ++i)
        m_buttons[size_t(i)]->setEnabled(enabled[size_t(i)]);
}

} // namespace widgets
