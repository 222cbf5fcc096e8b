#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// Plays the user at the program's own modal dialogs: each action is applied, in order, to the
// next modal dialog that is open (a real exec() runs underneath). A dialog left open by an action
// gets the next action. Dialogs still open when the actions run out are rejected and fail the test.
class ModalScript
{
public:
    using Action = std::function<void(QDialog &)>;

    ModalScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    ModalScript &then(Action action)
    {
        m_actions.push_back(std::move(action));
        return *this;
    }
    bool done() const { return m_actions.empty(); }

private:
    void tick()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || m_busy)
            return;
        m_busy = true;
        if (m_actions.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
            dialog->reject();
        } else {
            Action action = std::move(m_actions.front());
            m_actions.pop_front();
            action(*dialog);
        }
        m_busy = false;
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    bool m_busy = false;
};
