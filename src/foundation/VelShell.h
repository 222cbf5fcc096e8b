#pragma once

#include <QString>

// The shell's special-folder number of the user's application-data folder, the only folder the
// program asks for.
constexpr int CSIDL_APPDATA = 26;

// The special folder with the shell number `folder`, with a trailing "/"; empty for a folder
// this system does not know or that cannot be determined.
QString GetSpecialFolderPath(int folder);

// Opens a web address, "mailto:" address or local file (a path) in its associated program. With
// `ask` the user is first asked "Connect to the Internet now?" and anything but Yes returns
// false. When the desktop cannot open it: the box "Could not start your Internet browser",
// caption "Launch Error", and false.
bool OpenUrl(const QString &url, bool ask);

// Opens the file `fileName` with its associated program (a file is never run itself); a bare
// program name that is no file, such as an editor's, starts that program from the PATH. On
// failure: the box "Could not launch " + fileName, caption "Launch Error", and false.
bool LaunchFile(const QString &fileName);

// The same; a program started by name gets `params` as its one argument.
bool LaunchFileWithParams(const QString &fileName, const QString &params);
