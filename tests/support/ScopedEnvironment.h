#pragma once

#include <QByteArray>

#include <optional>

namespace testing_support {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name),
          m_old(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                : std::nullopt)
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// The MAILER command that stands in for the desktop's mail program: xdg-email runs it with the
// mailto URI, which it writes to the file named by KESTROVA_MAILTO_RECORD.
inline const QByteArray kRecordingMailer
    = "/bin/sh " KESTROVA_SOURCE_DIR "/tests/support/record_mailto.sh";

} // namespace testing_support
