#pragma once

#include <exception>

// The error filter in front of the crash report. Exceptions of the kinds that ordinary use can
// cause (masked-edit input, data set, table engine, socket, printer, parser, file creation, file
// opening, out of memory, conversion) are shown in an "Error..." box with the exception's message,
// untranslated, and marked handled; every other exception is left to the crash report. Nothing
// happens for an empty `exception`.
void FilterKnownExceptions(std::exception_ptr exception, bool &handled);

// Registers FilterKnownExceptions with the crash reporter; called once at start-up.
void RegisterExceptionFilter();
