#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace ui {

// Shows `shape` over the whole application while it lives, when `shown`, and restores the cursor
// before it however the scope ends.
class ScopedCursor
{
public:
    ScopedCursor(Qt::CursorShape shape, bool shown) : m_shown(shown)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(shape);
    }
    ~ScopedCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    ScopedCursor(const ScopedCursor &) = delete;
    ScopedCursor &operator=(const ScopedCursor &) = delete;

protected:
    static bool guiApplication()
    {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    }

private:
    bool m_shown;
};

// Shows the wait cursor while database work runs and restores the previous one however the work
// ends. Without a GUI application (a command-line tool) it does nothing.
class WaitCursor : public ScopedCursor
{
public:
    WaitCursor() : ScopedCursor(Qt::WaitCursor, guiApplication()) { }
};

// Shows the normal cursor while a window waits for the user inside work that shows the wait
// cursor; the wait cursor returns when the window closes. Outside such work it does nothing.
class NormalCursor : public ScopedCursor
{
public:
    NormalCursor()
        : ScopedCursor(Qt::ArrowCursor,
                       guiApplication() && QGuiApplication::overrideCursor() != nullptr)
    {
    }
};

} // namespace ui
