#include "platform/errors/Exceptions.h"

#include "platform/errors/StackTrace.h"

namespace err {

KesError::KesError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message),
      m_raisedAt(captureStack())
{
}

EngineError::EngineError(int code, const QString &message)
    : KesError(Kind::Engine, message), m_code(code)
{
}

} // namespace err
