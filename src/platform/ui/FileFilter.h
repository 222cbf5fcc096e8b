#pragma once

#include <QString>

namespace ui {

// A file filter written as the program's texts and language files carry it,
// "Description|patterns|Description|patterns" with patterns separated by ";", in the form of a Qt
// file dialog: "Description (patterns);;Description (patterns)".
QString qtFileFilter(const QString &filter);

} // namespace ui
