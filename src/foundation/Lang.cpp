/*
 * Applies language files to live Qt widgets. Translate loads the file's "Translations" section
 * once. For each listed path, applyValue walks the dotted path from the application's windows down
 * through their child objects, maps the file's property name to a Qt property, a tab text or a
 * list's entries, and writes the value. Before the first change of each component and property,
 * rememberDesign keeps what was shown, so RestoreDesign can put the design text back. Two
 * function-local statics hold the configured-language hook and the main window's component for the
 * layers above.
 */
#include "foundation/Lang.h"

#include "platform/ini/ProfileFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

const QString kEnglish = QStringLiteral("English");

bool sameName(const QString &a, const QString &b)
{
    // Every name the language files give (forms, components, properties) is matched without regard
    // to case, so "okbutton.caption" finds OkButton's text.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first window of the application named `name`, or the first object below `owner` so named.
QObject *componentNamed(QObject *owner, const QString &name)
{
    // With no owner yet, the first part of a path names a top-level window; later parts search all
    // descendants of the previous match, not only direct children, and the first match wins.
    if (!owner) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (sameName(window->objectName(), name))
                return window;
        return nullptr;
    }
    for (QObject *child : owner->findChildren<QObject *>())
        if (sameName(child->objectName(), name))
            return child;
    return nullptr;
}

// Qt's own property lookup is case-sensitive, so the property table is scanned to keep the files'
// case-insensitive names; an invalid QMetaProperty means no such property.
QMetaProperty propertyNamed(const QObject *component, const QString &name)
{
    const QMetaObject *meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (sameName(QString::fromLatin1(meta->property(i).name()), name))
            return meta->property(i);
    return {};
}

// The tab widget that shows `component` as one of its pages, if any.
QTabWidget *tabsOf(QObject *component)
{
    // A QTabWidget keeps its pages inside an internal QStackedWidget, so a page's grandparent is
    // the tab widget; indexOf confirms the page really is one of its tabs.
    auto *page = qobject_cast<QWidget *>(component);
    if (!page || !qobject_cast<QStackedWidget *>(page->parentWidget()))
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// The Qt property that the language files' "Caption" means for `component`.
QString captionProperty(const QObject *component)
{
    // Checked in order: group boxes and menus first, then any window, then whichever of "text" or
    // "title" the object has, with "windowTitle" as the last fallback.
    if (qobject_cast<const QGroupBox *>(component) || qobject_cast<const QMenu *>(component))
        return QStringLiteral("title");
    const auto *widget = qobject_cast<const QWidget *>(component);
    if (widget && widget->isWindow())
        return QStringLiteral("windowTitle");
    if (propertyNamed(component, QStringLiteral("text")).isValid())
        return QStringLiteral("text");
    if (propertyNamed(component, QStringLiteral("title")).isValid())
        return QStringLiteral("title");
    return QStringLiteral("windowTitle");
}

// The Qt property that a property name of the language files stands for.
QString qtPropertyName(const QObject *component, const QString &name)
{
    if (sameName(name, QStringLiteral("Caption")))
        return captionProperty(component);
    if (sameName(name, QStringLiteral("Hint")))
        return QStringLiteral("toolTip");
    return name;
}

// Replaces the entries of a list-like component; false when it has none.
bool setItems(QObject *component, const QStringList &items)
{
    if (auto *combo = qobject_cast<QComboBox *>(component)) {
        // The selection is kept by position: if index 2 was current and the new list has at least
        // 3 entries, index 2 stays current; otherwise the combo keeps whatever clear and addItems
        // left.
        const int current = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        if (current < items.size())
            combo->setCurrentIndex(current);
        return true;
    }
    if (auto *list = qobject_cast<QListWidget *>(component)) {
        list->clear();
        list->addItems(items);
        return true;
    }
    const QMetaProperty itemsProperty = propertyNamed(component, QStringLiteral("items"));
    // The write succeeds only for a string-list property named "items"; anything else reports
    // false and changes nothing.
    return itemsProperty.isValid() && itemsProperty.metaType().id() == QMetaType::QStringList
        && itemsProperty.write(component, items);
}

std::function<QString()> &configuredLanguage()
{
    // Function-local statics are created on first use, so the hook and the component can be set
    // from any layer regardless of static initialisation order.
    static std::function<QString()> hook;
    return hook;
}

QPointer<TLanguage> &mainWindowLanguage()
{
    static QPointer<TLanguage> component;
    return component;
}

} // namespace

TLanguage::TLanguage(QObject *owner) : QObject(owner) { }

void TLanguage::SetSeparator(const QString &separator)
{
    // m_separator starts out empty, and splitItems then treats the whole value as one item; once
    // SetSeparator has been called it is never empty.
    m_separator = separator.trimmed().isEmpty() ? QStringLiteral(",") : separator;
}

void TLanguage::Translate()
{
    if (OnBeforeTranslation)
        OnBeforeTranslation(this);
    // The file is loaded once per Translate, and every listed path is looked up in that one copy;
    // blank lines in Properties are skipped.
    const ini::ProfileDocument file = ini::ProfileFile(LanguageFile).load();
    for (const QString &line : std::as_const(Properties))
        if (!line.trimmed().isEmpty())
            applyValue(line, file.readString(QStringLiteral("Translations"), line, QString()));
    if (OnAfterTranslation)
        OnAfterTranslation(this);
}

QString TLanguage::LookupMessage(const QString &text) const
{
    // A language whose file is missing from the program folder was never applied: no file to
    // read, so every text stays as it is.
    if (LanguageFile.isEmpty())
        return text;
    // Reads only the "Messages" section and falls back to the key itself, so an untranslated
    // message comes back unchanged.
    return ini::ProfileFile(LanguageFile).readString(QStringLiteral("Messages"), text, text);
}

QStringList TLanguage::splitItems(const QString &value) const
{
    // With separator ",", "Red, Green," splits into "Red", " Green" and ""; the blank last item is
    // dropped and the rest trimmed, giving "Red" and "Green".
    QStringList items = m_separator.isEmpty() ? QStringList {value} : value.split(m_separator);
    if (items.last().trimmed().isEmpty())
        items.removeLast();
    for (QString &item : items)
        item = item.trimmed();
    return items;
}

void TLanguage::applyValue(const QString &path, QString value)
{
    QString rest = path.trimmed();
    if (rest.isEmpty())
        return;
    QObject *component = nullptr;
    bool missing = false;
    // Every part before the last dot names an object; the text after the last dot is the property.
    // For "MainForm.OkButton.Caption", MainForm is found among the windows, OkButton below it, and
    // "Caption" remains. Once a part is not found, later parts are not looked up. A path with no
    // dot leaves component null and is ignored.
    for (qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0;
         dot = rest.indexOf(QLatin1Char('.'))) {
        const QString part = rest.left(dot).trimmed();
        rest = rest.mid(dot + 1).trimmed();
        if (!missing)
            component = componentNamed(component, part);
        missing = missing || !component;
    }
    // An empty translation never overwrites the design text, so a key left blank in the file keeps
    // the English.
    if (missing || !component || value.isEmpty())
        return;

    const QString name = rest;
    QTabWidget *tabs = sameName(name, QStringLiteral("Caption")) ? tabsOf(component) : nullptr;
    const bool isItems = sameName(name, QStringLiteral("Items"));
    // Tab captions and item lists are not written through a Qt property, so no property is looked
    // up for them.
    const QMetaProperty property = tabs || isItems
        ? QMetaProperty()
        : propertyNamed(component, qtPropertyName(component, name));

    if (OnTranslate) {
        QString oldValue;
        if (tabs)
            oldValue = tabs->tabText(tabs->indexOf(static_cast<QWidget *>(component)));
        else if (property.isValid() && property.metaType().id() == QMetaType::QString)
            oldValue = property.read(component).toString();
        // newValue is passed by reference, so the handler can change the text that is then
        // remembered against and written below.
        OnTranslate(this, component, name, oldValue, value);
    }

    // The design value is captured after the handler runs but before the write, so it still holds
    // what the component showed before this translation.
    rememberDesign(component, name, tabs, isItems);
    if (tabs) {
        tabs->setTabText(tabs->indexOf(static_cast<QWidget *>(component)), value);
        return;
    }
    if (isItems) {
        setItems(component, splitItems(value));
        return;
    }
    if (!property.isValid() || !property.isWritable())
        return;
    switch (property.metaType().id()) {
    case QMetaType::QString:
        property.write(component, value);
        break;
    case QMetaType::Int: {
        bool ok = false;
        // A translation for an integer property that does not parse as a base-10 number is
        // skipped.
        const int number = value.toInt(&ok, 10);
        if (ok)
            property.write(component, number);
        break;
    }
    case QMetaType::QStringList:
        property.write(component, splitItems(value));
        break;
    default:
        break;
    }
}

namespace {

QStringList itemsOf(QObject *component)
{
    QStringList items;
    if (auto *combo = qobject_cast<QComboBox *>(component)) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    } else if (auto *list = qobject_cast<QListWidget *>(component)) {
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    } else {
        items = component->property("items").toStringList();
    }
    return items;
}

} // namespace

void TLanguage::rememberDesign(QObject *component, const QString &name, QTabWidget *tabs,
                               bool isItems)
{
    // Only the first translation of a component and property is kept. After two translations,
    // RestoreDesign goes back to the design text, not to the first language.
    for (const DesignText &kept : m_design)
        if (kept.component == component && sameName(kept.name, name))
            return;
    QVariant value;
    if (tabs)
        value = tabs->tabText(tabs->indexOf(static_cast<QWidget *>(component)));
    else if (isItems)
        value = itemsOf(component);
    else if (const QMetaProperty property
             = propertyNamed(component, qtPropertyName(component, name));
             property.isValid())
        value = property.read(component);
    else
        return;
    // The component is held by QPointer, so RestoreDesign can skip entries whose object has since
    // been destroyed.
    m_design.push_back({component, name, tabs, isItems, value});
}

void TLanguage::RestoreDesign()
{
    for (const DesignText &kept : m_design) {
        QObject *component = kept.component.data();
        if (!component)
            continue;
        if (kept.tabs) {
            const int page = kept.tabs->indexOf(static_cast<QWidget *>(component));
            if (page >= 0)
                kept.tabs->setTabText(page, kept.value.toString());
        } else if (kept.isItems) {
            setItems(component, kept.value.toStringList());
        } else {
            const QMetaProperty property
                = propertyNamed(component, qtPropertyName(component, kept.name));
            if (property.isValid() && property.isWritable())
                property.write(component, kept.value);
        }
    }
}

QString LanguageFileFor(const QString &programFolder, const QString &language)
{
    // Rejecting empty names, "." and "..", any slash or backslash, and NUL keeps the name a single
    // file name inside programFolder. For example, "/opt/app/" with "French" gives
    // "/opt/app/French.lng" if that file exists.
    if (language.isEmpty() || language == QLatin1String(".") || language == QLatin1String("..")
        || language.contains(QLatin1Char('/')) || language.contains(QLatin1Char('\\'))
        || language.contains(QChar(0)))
        return {};
    const QString path = programFolder + language + QStringLiteral(".lng");
    return QFileInfo(path).isFile() ? path : QString();
}

bool ApplyLanguage(TLanguage &component, const QString &programFolder, const QString &language)
{
    // The comparison is exact and case-sensitive: "english" is not treated as English and is
    // looked up as a file.
    if (language == kEnglish)
        return false;
    const QString file = LanguageFileFor(programFolder, language);
    if (file.isEmpty())
        return false;
    component.LanguageFile = file;
    component.Translate();
    return true;
}

void SetConfiguredLanguageHook(std::function<QString()> hook)
{
    configuredLanguage() = std::move(hook);
}

void SetMainWindowLanguage(TLanguage *component)
{
    mainWindowLanguage() = component;
}

const std::function<QString()> &ConfiguredLanguageHook()
{
    return configuredLanguage();
}

TLanguage *MainWindowLanguage()
{
    return mainWindowLanguage().data();
}
