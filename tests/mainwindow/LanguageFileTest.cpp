// The German file the program ships names only components that exist, each of them translated,
// and English brings every text back.
#include "mainwindow/fConfig.h"

#include "foundation/Config.h"
#include "foundation/Lang.h"

#include "ProgramFixture.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <map>

namespace {

// The [Translations] section of the shipped file: path = text.
std::map<QString, QString> shippedTranslations()
{
    // The expected texts come from the source tree's copy of the file, the same one the test later
    // copies next to the program, so the check is against exactly what ships.
    QFile file(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/Deutsch.lng"));
    // A failed open is only recorded. The loop then sees no lines and the map comes back empty,
    // which the size check in the test reports.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<QString, QString> entries;
    bool inside = false;
    // Lines are split on '\n' only. trimmed() then strips the '\r' of CRLF lines along with any
    // surrounding blanks.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Every section header resets the flag, so only lines between "[Translations]" and the
        // next header count, and blank lines and ';' lines are skipped. The key is the text before
        // the first '=' and the value is everything after it. For example,
        // "Form1.File1.Caption=&Datei" gives "Form1.File1.Caption" → "&Datei". A repeated key
        // keeps its last value.
        if (line.startsWith(u'['))
            inside = line == QLatin1String("[Translations]");
        else if (inside && !line.isEmpty() && !line.startsWith(u';'))
            entries[line.section(u'=', 0, 0)] = line.section(u'=', 1);
    }
    // Being a std::map, the entries iterate in path order.
    return entries;
}

// What a component shows under a property name of the language files.
QString shown(QObject *component, const QString &property)
{
    // "Hint" reads the tooltip. Any component that is not a QAction is assumed to be a QWidget.
    if (property == QLatin1String("Hint")) {
        if (auto *action = qobject_cast<QAction *>(component))
            return action->toolTip();
        return static_cast<QWidget *>(component)->toolTip();
    }
    // "Items" joins the list's entries with "; ". A component that is not a QListWidget gives an
    // empty string, because the loop never runs.
    if (property == QLatin1String("Items")) {
        QStringList items;
        auto *list = qobject_cast<QListWidget *>(component);
        for (int i = 0; list && i < list->count(); ++i)
            items << list->item(i)->text();
        return items.join(QStringLiteral("; "));
    }
    // Any other property is read by kind, and the order matters: menu title, action text, group
    // box title, window title, tab label, then the widget's "text" property. A page of a
    // QTabWidget sits inside the tab widget's internal QStackedWidget, so its label is looked up
    // through the grandparent.
    if (auto *menu = qobject_cast<QMenu *>(component))
        return menu->title();
    if (auto *action = qobject_cast<QAction *>(component))
        return action->text();
    if (auto *group = qobject_cast<QGroupBox *>(component))
        return group->title();
    auto *widget = static_cast<QWidget *>(component);
    if (widget->isWindow())
        return widget->windowTitle();
    if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget()))
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            return tabs->tabText(tabs->indexOf(widget));
    // A widget without a "text" property gives an empty string here.
    return widget->property("text").toString();
}

// The component a path names below `window` ("Form1.File1.Caption"), or the window itself.
QObject *componentOf(QWidget &window, const QString &path)
{
    // A two-part path such as "Form1.Caption" names the window itself. Any longer path is looked
    // up by its second part alone, as an object name searched recursively below the window, and
    // findChild gives null when nothing matches.
    const QStringList parts = path.split(u'.');
    if (parts.size() == 2)
        return &window;
    return window.findChild<QObject *>(parts[1]);
}

class LanguageFileTest : public ProgramFixture
{
protected:
    // `window`'s entries of the shipped file, each checked to be listed by the window's
    // translation component and to name a component it has; path -> what it shows now.
    std::map<QString, QString> shownTexts(QWidget &window, const QStringList &listed)
    {
        // Only entries whose first part equals the window's object name belong to this window.
        // Each one must be listed by the translation component and must name a component. A path
        // that names nothing is reported and left out of the map.
        std::map<QString, QString> texts;
        for (const auto &[path, text] : shippedTranslations()) {
            if (path.section(u'.', 0, 0) != window.objectName())
                continue;
            EXPECT_TRUE(listed.contains(path)) << path.toStdString() << " is not translated";
            QObject *component = componentOf(window, path);
            EXPECT_NE(component, nullptr) << path.toStdString() << " names no component";
            if (component)
                texts[path] = shown(component, path.section(u'.', -1));
        }
        return texts;
    }

    // Looks for the language menu item by its exact text. When none matches, a failure is recorded
    // but the test goes on.
    void chooseLanguage(const QString &name)
    {
        for (QAction *item : form->Language2->actions())
            if (item->text() == name) {
                item->trigger();
                return;
            }
        ADD_FAILURE() << "no language item " << name.toStdString();
    }
};

TEST_F(LanguageFileTest, EveryNameOfTheGermanFileIsTranslatedAndEnglishComesBack)
{
    // QFile::copy will not overwrite an existing file. The program is then reopened so that the
    // newly created window finds the copied language file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/Deutsch.lng"),
                            appDir() + QStringLiteral("Deutsch.lng")));
    closeProgram();
    openProgram();
    const std::map<QString, QString> german = shippedTranslations();
    // These lower bounds keep the loops below from passing vacuously on an empty or unread file.
    ASSERT_GT(german.size(), 80u);
    // The English texts are recorded before switching, so the switch back can be compared with
    // them exactly.
    const std::map<QString, QString> english = shownTexts(*form, form->Language1->Properties);
    ASSERT_GT(english.size(), 50u);

    chooseLanguage(QStringLiteral("Deutsch"));
    // german.at cannot throw here, because every path shownTexts returns was read from the same
    // file.
    for (const auto &[path, text] : shownTexts(*form, form->Language1->Properties))
        EXPECT_EQ(text, german.at(path)) << path.toStdString();
    {
        TfrmConfig dialog;
        // The days are written as settings codes and RefreshOptions reloads them. The five codes
        // should then select five of the seven entries, which show in German.
        AppConfig->DaysOfWeek = QStringLiteral("Mo,Tu,We,Th,Fr");
        AppConfig->WriteOptions();
        dialog.RefreshOptions();
        for (const auto &[path, text] : shownTexts(dialog, dialog.Language1->Properties))
            EXPECT_EQ(text, german.at(path)) << path.toStdString();
        ASSERT_EQ(dialog.lboxDOW->count(), 7);
        // The days show in German and are still stored as the settings' codes.
        EXPECT_EQ(dialog.lboxDOW->item(1)->text(), QStringLiteral("Mo"));
        EXPECT_EQ(dialog.lboxDOW->item(2)->text(), QStringLiteral("Di"));
        EXPECT_EQ(dialog.lboxDOW->selectedItems().size(), 5);
    }

    chooseLanguage(QStringLiteral("English"));
    // Switching back must also store the name "English" in the settings, and a dialog created
    // afterwards must show English.
    EXPECT_EQ(AppConfig->Language, QStringLiteral("English"));
    EXPECT_EQ(shownTexts(*form, form->Language1->Properties), english);
    EXPECT_EQ(form->File1->title(), QStringLiteral("&File"));
    TfrmConfig dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kestrova Configuration"));
    EXPECT_EQ(dialog.lboxDOW->item(2)->text(), QStringLiteral("Tu"));
}

} // namespace
