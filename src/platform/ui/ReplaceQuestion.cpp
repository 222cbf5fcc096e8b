/*
 * Lists the paths other than `chosen` that already exist and asks once whether to replace them,
 * returning true without a question when there are none.
 */
#include "platform/ui/ReplaceQuestion.h"

#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFileInfo>

namespace ui {

bool mayReplace(const QString &chosen, const QStringList &paths)
{
    QStringList existing;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        // isSymLink() also catches a link whose target is missing, which exists() reports as
        // absent.
        if (path != chosen && (file.exists() || file.isSymLink()))
            existing << QDir::toNativeSeparators(path);
    }
    if (existing.isEmpty())
        return true;
    const QString text = existing.size() == 1
        ? QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(existing.front())
        : QStringLiteral("%1 and %2 more files already exist.\nDo you want to replace them?")
              .arg(existing.front())
              .arg(existing.size() - 1);
    return dialogs().confirmDestructive(text) == Answer::Yes;
}

} // namespace ui
