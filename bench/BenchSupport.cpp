#include "BenchSupport.h"

namespace bench {

void isolateEnvironment(const QString &root)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
}

void printRatio(const char *label, double ours, double reference)
{
    std::printf("%-40s ours %10.4f s  reference %10.4f s  ratio %6.2f\n", label, ours, reference,
                reference > 0 ? ours / reference : 0.0);
}

} // namespace bench
