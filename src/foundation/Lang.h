#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QTabWidget;

// Translation of forms from a language file: an ini file (UTF-8) with the section "Translations"
// (key: a property path as listed in Properties; value: the property's new text, a list's items
// joined by the form's Separator) and the section "Messages" (key: an English message text;
// value: its translation). Missing files, sections, keys, components or properties leave the
// English text and show nothing.
//
// A property path is "Form.Component.Property" or "Form.Property", each part trimmed and matched
// regardless of case: the form is a window of the application, the component any object below
// it. Property names are Qt property names, and also the names the language files use:
// "Caption" (a window's title, a button's, label's or action's text, a group box's or menu's
// title, a tab page's tab text), "Hint" (the tool tip) and "Items" (the entries of a combo box
// or list widget, or a property "items" holding a string list).
class TLanguage : public QObject
{
    Q_OBJECT

public:
    using NotifyEvent = std::function<void(QObject *sender)>;
    // Called before each property is set; the handler may change `newValue`. `oldValue` is the
    // property's current text, empty for a property that is no text.
    using TLanguageNotifyEvent
        = std::function<void(QObject *sender, QObject *component, const QString &propertyName,
                             const QString &oldValue, QString &newValue)>;

    explicit TLanguage(QObject *owner);

    // Sets every listed property of the owner's application windows from LanguageFile.
    void Translate();
    // Gives every property that Translate has changed back the text it had before its first
    // translation: the English of the design.
    void RestoreDesign();
    // The "Messages" entry of `text` in LanguageFile, or `text` itself when there is none. The
    // file is read anew on every call.
    QString LookupMessage(const QString &text) const;

    const QString &Separator() const { return m_separator; }
    // An empty or blank separator is stored as ",".
    void SetSeparator(const QString &separator);

    QString LanguageFile;
    QStringList Properties;
    NotifyEvent OnBeforeTranslation;
    NotifyEvent OnAfterTranslation;
    TLanguageNotifyEvent OnTranslate;

private:
    void applyValue(const QString &path, QString value);
    QStringList splitItems(const QString &value) const;
    // Keeps what `component` shows under `name` before a translation first changes it.
    void rememberDesign(QObject *component, const QString &name, QTabWidget *tabs, bool isItems);

    struct DesignText
    {
        QPointer<QObject> component;
        QString name;
        QTabWidget *tabs;
        bool isItems;
        QVariant value;
    };

    QString m_separator;
    std::vector<DesignText> m_design;
};

// The language file of `language` in `programFolder` (which ends with "/"): accepted only as the
// bare name of an existing ".lng" file there (no folder part, no "." or ".."), so a setting
// cannot make the program read a file elsewhere. Empty when not accepted.
QString LanguageFileFor(const QString &programFolder, const QString &language);

// What every translated form does when it is created: unless `language` is exactly "English",
// point `component` at the language's file in `programFolder` and translate the form. False when
// nothing was translated (English, or no such language file).
bool ApplyLanguage(TLanguage &component, const QString &programFolder, const QString &language);

// The state TranslateText depends on, filled by the layers above: the configuration registers a
// function giving its Language setting while the configuration object exists (and an empty
// function when it goes); the main window registers its Language1 while it exists.
void SetConfiguredLanguageHook(std::function<QString()> configuredLanguage);
void SetMainWindowLanguage(TLanguage *component);
// The configured language, when the configuration exists; the main window's component, when the
// main window exists; nullptr otherwise.
const std::function<QString()> &ConfiguredLanguageHook();
TLanguage *MainWindowLanguage();
