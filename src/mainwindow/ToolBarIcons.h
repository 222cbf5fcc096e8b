#pragma once

#include <QIcon>

// The pictures of the main window's tool bar and menus, drawn by the program itself.
enum class ToolIcon {
    Filter,
    AddClass,
    Find,
    FindNext,
    AutoSchedule,
    Refresh,
    Report,
    Data,
    Config,
    Help
};

// The picture of `kind` at 32 by 32 pixels (the tool bar's size; menus scale it down).
QIcon ToolBarIcon(ToolIcon kind);
