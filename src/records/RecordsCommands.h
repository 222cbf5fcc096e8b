#pragma once

class TForm1;

// Registers, before start-up, the main window's commands whose windows live in this layer.
void RegisterRecordsCommands();
// Gives those commands to a created main window.
void AttachRecordsCommands(TForm1 &form);
