#include "platform/errors/Exceptions.h"

#include "platform/errors/StackTrace.h"

namespace err {

KesError::KesError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message),
      // Only errors of no known kind end in a crash report; the others are raised in ordinary
      // use, sometimes once per row of a long run, and skip the cost of recording the stack.
      m_raisedAt(kind == Kind::General ? captureStack() : std::vector<void *>())
{
}

EngineError::EngineError(int code, const QString &message)
    : KesError(Kind::Engine, message), m_code(code)
{
}

} // namespace err
