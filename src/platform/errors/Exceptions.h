#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

// The program's exception hierarchy. Every error the program raises on purpose derives from
// KesError; the top-level error filter decides by kind whether a plain "Error..." box suffices
// or whether a crash report is due. Out-of-memory stays std::bad_alloc.
namespace err {

enum class Kind {
    Engine, // the table engine (SQLite layer)
    DataSet, // operation on a closed data set, not in edit mode, ...
    Conversion, // a text that is not a valid integer, date, ...
    FileCreate,
    FileOpen,
    Socket,
    Printer,
    Parser,
    MaskEdit, // masked-edit input that does not fit its mask
    General, // everything else the program raises; goes to the crash report
};

class KesError : public std::runtime_error
{
public:
    KesError(Kind kind, const QString &message);

    Kind kind() const noexcept { return m_kind; }
    QString message() const { return m_message; }
    // For an error of kind General: the return addresses of the stack where it was raised,
    // innermost first, for the crash report; empty for the other kinds.
    const std::vector<void *> &raisedAt() const noexcept { return m_raisedAt; }

private:
    Kind m_kind;
    QString m_message;
    std::vector<void *> m_raisedAt;
};

// Error of the table engine, with its numeric code (see db::EngineCode).
class EngineError : public KesError
{
public:
    EngineError(int code, const QString &message);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};

template<Kind K> class ErrorOf : public KesError
{
public:
    explicit ErrorOf(const QString &message) : KesError(K, message) { }
};

using DataSetError = ErrorOf<Kind::DataSet>;
using ConversionError = ErrorOf<Kind::Conversion>;
using FileCreateError = ErrorOf<Kind::FileCreate>;
using FileOpenError = ErrorOf<Kind::FileOpen>;
using SocketError = ErrorOf<Kind::Socket>;
using PrinterError = ErrorOf<Kind::Printer>;
using ParserError = ErrorOf<Kind::Parser>;
using MaskEditError = ErrorOf<Kind::MaskEdit>;
using GeneralError = ErrorOf<Kind::General>;

} // namespace err
