/*
 * Records return addresses with backtrace and turns them into text lines. dladdr supplies the
 * module and symbol, and the ABI demangler makes names readable. captureStack's vector can be
 * stored, as KesError does, and formatted later by describeStack.
 */
#include "platform/errors/StackTrace.h"

#include <QStringList>

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace err {

namespace {

// backtrace keeps the innermost 64 frames of a deeper stack.
constexpr int kMaxFrames = 64;

// __cxa_demangle returns memory from malloc, which must be released with free.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};

} // namespace

std::vector<void *> captureStack()
{
    void *frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    // Frame 0 is captureStack itself, which is dropped.
    if (n <= 1)
        return {};
    return std::vector<void *>(frames + 1, frames + n);
}

QString demangled(const char *name)
{
    if (!name)
        return QStringLiteral("(unknown)");
    int status = 0;
    std::unique_ptr<char, FreeDeleter> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status));
    // A nonzero status, such as for a name that is not mangled, falls back to the name as given.
    return QString::fromLatin1(status == 0 && readable ? readable.get() : name);
}

QString describeStack(const std::vector<void *> &frames)
{
    QStringList lines;
    for (void *address : frames) {
        Dl_info info {};
        QString line = QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(address), 0, 16);
        if (::dladdr(address, &info) != 0) {
            const QString module = QString::fromLocal8Bit(info.dli_fname).section('/', -1);
            const quintptr base = reinterpret_cast<quintptr>(info.dli_fbase);
            // Example: address 0x7f0000001234 in libfoo.so loaded at 0x7f0000000000 gives
            // "0x7f0000001234 libfoo.so+0x1234", followed by the function name when dladdr found
            // one.
            line += QStringLiteral(" %1+0x%2")
                        .arg(module)
                        .arg(reinterpret_cast<quintptr>(address) - base, 0, 16);
            if (info.dli_sname)
                line += QStringLiteral(" ") + demangled(info.dli_sname);
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace err
