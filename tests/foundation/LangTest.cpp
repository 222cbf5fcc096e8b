/*
 * Tests TLanguage, which reads a language file and sets properties of named components on the
 * program's forms, and the free functions that translate message texts through the main window's
 * language. A fixture builds two forms. Each test writes a small language file into a temporary
 * folder, lists property paths of the form Form.Component.Property in Properties, and calls
 * Translate. The tests cover each kind of property (captions, hints, list items, integers),
 * restoring the design texts, the translation events, when TranslateText and PluralOf apply a
 * language, and how a language name maps to a file.
 */
#include "foundation/Lang.h"
#include "foundation/Include.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A language file from the source tree's resources; the tests below expect it to translate the
// Save changes? message, the main form's caption and the plural of Class.
const QString kExample = QStringLiteral(KESTROVA_SOURCE_DIR "/resources/Deutsch.lng");

// Collects the list's item texts in order, for comparison with expected lists.
QStringList items(const QListWidget &list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.item(i)->text();
    return result;
}

// Two small forms as the program builds them: the main window with a button inside a group box,
// a menu and an action, and an options dialog with a list, a group box and a tab page.
class LangTest : public ::testing::Test
{
protected:
    // The action and the menu are children of the form rather than of a widget, and the tab page
    // sits inside the tab widget, so the tests expect lookup by object name to reach non-widget
    // children and nested pages.
    LangTest()
    {
        form1.setObjectName(QStringLiteral("Form1"));
        form1.setWindowTitle(QStringLiteral("Kestrova"));
        auto *box = new QGroupBox(&form1);
        auto *layout = new QVBoxLayout(box);
        btnFilter = new QPushButton(QStringLiteral("&Filter"), box);
        btnFilter->setObjectName(QStringLiteral("btnFilter"));
        layout->addWidget(btnFilter);
        edtLimit = new QLineEdit(box);
        edtLimit->setObjectName(QStringLiteral("edtLimit"));
        edtLimit->setMaxLength(15);
        mnuFile = new QMenu(QStringLiteral("&File"), &form1);
        mnuFile->setObjectName(QStringLiteral("mnuFile"));
        actExit = new QAction(QStringLiteral("E&xit"), &form1);
        actExit->setObjectName(QStringLiteral("actExit"));
        language = new TLanguage(&form1);
        language->setObjectName(QStringLiteral("Language1"));
        // Items values in the tests below are split on this separator.
        language->SetSeparator(QStringLiteral(";"));

        frmConfig.setObjectName(QStringLiteral("frmConfig"));
        lboxDOW = new QListWidget(&frmConfig);
        lboxDOW->setObjectName(QStringLiteral("lboxDOW"));
        lboxDOW->addItems({QStringLiteral("Su"), QStringLiteral("Mo")});
        grpMail = new QGroupBox(QStringLiteral("Mail"), &frmConfig);
        grpMail->setObjectName(QStringLiteral("grpMail"));
        tabs = new QTabWidget(&frmConfig);
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabScheduler"));
        tabs->addTab(page, QStringLiteral("Scheduler"));
    }

    // Rewrites Test.lng on each call and points the component at it; an ASSERT failure here
    // returns only from this helper, not from the test.
    void writeLanguage(const QByteArray &text)
    {
        QFile f(dir.filePath(QStringLiteral("Test.lng")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        language->LanguageFile = f.fileName();
    }

    QTemporaryDir dir;
    QWidget form1;
    QDialog frmConfig;
    QPushButton *btnFilter;
    QLineEdit *edtLimit;
    QMenu *mnuFile;
    QAction *actExit;
    TLanguage *language;
    QListWidget *lboxDOW;
    QGroupBox *grpMail;
    QTabWidget *tabs;
};

TEST_F(LangTest, TranslatesTheFormsFromALanguageFile)
{
    writeLanguage("[Translations]\n"
                  "Form1.Caption=Kestrova - Stundenplan\n"
                  "Form1.btnFilter.Caption=Fil&tern\n"
                  "Form1.btnFilter.Hint=Ansicht filtern\n"
                  "Form1.mnuFile.Caption=&Datei\n"
                  "Form1.actExit.Caption=&Beenden\n"
                  "frmConfig.Caption=Optionen\n"
                  "frmConfig.lboxDOW.Items=So; Mo; Di; Mi; Do; Fr; Sa\n"
                  "frmConfig.grpMail.Caption=E-Mail\n"
                  "frmConfig.tabScheduler.Caption=Planer\n"
                  "\n[Messages]\n"
                  "Save changes?=\xc3\x84nderungen speichern?\n");
    // Paths match regardless of case and leading spaces. A blank entry, a missing component and a
    // missing form are each skipped without stopping the others.
    language->Properties = {
        QStringLiteral("Form1.Caption"),
        QStringLiteral(" form1.BTNFILTER.caption"),
        QStringLiteral("FORM1.BTNFILTER.HINT"),
        QStringLiteral("Form1.mnuFile.Caption"),
        QStringLiteral("Form1.actExit.Caption"),
        QStringLiteral("frmConfig.Caption"),
        QStringLiteral("frmConfig.lboxDOW.Items"),
        QStringLiteral("frmConfig.grpMail.Caption"),
        QStringLiteral("frmConfig.tabScheduler.Caption"),
        QStringLiteral("   "),
        QStringLiteral("Form1.btnMissing.Caption"),
        QStringLiteral("frmNowhere.lboxDOW.Items"),
    };
    language->Translate();

    EXPECT_EQ(form1.windowTitle(), QStringLiteral("Kestrova - Stundenplan"));
    EXPECT_EQ(btnFilter->text(), QStringLiteral("Fil&tern"));
    EXPECT_EQ(btnFilter->toolTip(), QStringLiteral("Ansicht filtern"));
    EXPECT_EQ(mnuFile->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(actExit->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(frmConfig.windowTitle(), QStringLiteral("Optionen"));
    // Spaces after each separator are trimmed from the items.
    EXPECT_EQ(items(*lboxDOW), QStringLiteral("So,Mo,Di,Mi,Do,Fr,Sa").split(','));
    EXPECT_EQ(grpMail->title(), QStringLiteral("E-Mail"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Planer"));
    EXPECT_EQ(language->LookupMessage(QStringLiteral("Save changes?")),
              QStringLiteral("Änderungen speichern?"));
    // A message with no entry in the file comes back unchanged.
    EXPECT_EQ(language->LookupMessage(QStringLiteral("No entry")), QStringLiteral("No entry"));
}

// What a translation changed goes back to the design's text, whatever kind of property it is.
TEST_F(LangTest, RestoreDesignGivesEveryTranslatedPropertyItsEnglishBack)
{
    writeLanguage("[Translations]\n"
                  "Form1.Caption=Stundenplan\n"
                  "Form1.btnFilter.Hint=Ansicht filtern\n"
                  "Form1.mnuFile.Caption=&Datei\n"
                  "frmConfig.lboxDOW.Items=So; Mo\n"
                  "frmConfig.tabScheduler.Caption=Planer\n");
    language->Properties = {"Form1.Caption", "Form1.btnFilter.Hint", "Form1.mnuFile.Caption",
                            "frmConfig.lboxDOW.Items", "frmConfig.tabScheduler.Caption"};
    // The tooltip gets a design value first. Translating twice then checks that restore brings
    // back the design text, not the first translation's output.
    btnFilter->setToolTip(QStringLiteral("Change filter"));
    language->Translate();
    language->Translate();
    ASSERT_EQ(mnuFile->title(), QStringLiteral("&Datei"));
    language->RestoreDesign();
    EXPECT_EQ(form1.windowTitle(), QStringLiteral("Kestrova"));
    EXPECT_EQ(btnFilter->toolTip(), QStringLiteral("Change filter"));
    EXPECT_EQ(mnuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(items(*lboxDOW), (QStringList {"Su", "Mo"}));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Scheduler"));
}

TEST_F(LangTest, AppliesValuesByTheKindOfProperty)
{
    // The lower-case section name shows that section lookup ignores case. An empty value leaves
    // the caption alone, an integer property rejects 4x and keeps 15, a string property is set,
    // and an unknown property is skipped.
    writeLanguage("[translations]\n"
                  "Form1.Caption=\n"
                  "frmConfig.lboxDOW.Items= a ;; b ;  \n"
                  "Form1.edtLimit.maxLength=4x\n"
                  "Form1.edtLimit.placeholderText=Grenze\n"
                  "Form1.btnFilter.NoSuchProperty=x\n");
    const std::vector<QString> lines
        = {QStringLiteral("Form1.Caption"), QStringLiteral("frmConfig.lboxDOW.Items"),
           QStringLiteral("Form1.edtLimit.maxLength"),
           QStringLiteral("Form1.edtLimit.placeholderText"),
           QStringLiteral("Form1.btnFilter.NoSuchProperty")};
    language->Properties = QStringList(lines.begin(), lines.end());
    language->Translate();

    EXPECT_EQ(form1.windowTitle(), QStringLiteral("Kestrova"));
    // Each item is trimmed, and the empty item between two separators is kept, but the blank after
    // the last separator is dropped.
    EXPECT_EQ(items(*lboxDOW), (QStringList {QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(edtLimit->maxLength(), 15);
    EXPECT_EQ(edtLimit->placeholderText(), QStringLiteral("Grenze"));

    // The spaces around 40 are trimmed before the number is converted.
    writeLanguage("[Translations]\nForm1.edtLimit.maxLength= 40 \nfrmConfig.lboxDOW.Items=Mo;Tu\n");
    // A separator made only of spaces makes Separator report a comma, so the value Mo;Tu stays one
    // item.
    language->SetSeparator(QStringLiteral("  "));
    EXPECT_EQ(language->Separator(), QStringLiteral(","));
    language->Translate();
    EXPECT_EQ(edtLimit->maxLength(), 40);
    EXPECT_EQ(items(*lboxDOW), QStringList {QStringLiteral("Mo;Tu")});
}

TEST_F(LangTest, EventsSeeEachPropertyAndMayChangeItsValue)
{
    writeLanguage("[Translations]\nForm1.btnFilter.Caption=Filtern\nfrmConfig.lboxDOW.Items=x\n");
    language->Properties
        = {QStringLiteral("Form1.btnFilter.Caption"), QStringLiteral("frmConfig.lboxDOW.Items")};
    QStringList seen;
    // The before and after events fire once per Translate, with the component itself as sender.
    // OnTranslate fires once per property with the current value and may rewrite the new one; for
    // Items the old value arrives empty.
    language->OnBeforeTranslation
        = [&](QObject *sender) { seen << QStringLiteral("before ") + sender->objectName(); };
    language->OnAfterTranslation = [&](QObject *) { seen << QStringLiteral("after"); };
    language->OnTranslate = [&](QObject *, QObject *component, const QString &property,
                                const QString &oldValue, QString &newValue) {
        seen << component->objectName() + '.' + property + ':' + oldValue + "->" + newValue;
        newValue = newValue.toUpper();
    };
    language->Translate();

    EXPECT_EQ(seen,
              (QStringList {QStringLiteral("before Language1"),
                            QStringLiteral("btnFilter.Caption:&Filter->Filtern"),
                            QStringLiteral("lboxDOW.Items:->x"), QStringLiteral("after")}));
    EXPECT_EQ(btnFilter->text(), QStringLiteral("FILTERN"));
    EXPECT_EQ(items(*lboxDOW), QStringList {QStringLiteral("X")});
}

TEST_F(LangTest, TranslateTextPassesTextsUnchangedUntilConfigurationAndMainWindowExist)
{
    const QString save = QStringLiteral("Save changes?");
    QString configured = QStringLiteral("Deutsch");
    language->LanguageFile = kExample;

    // With no configured-language hook set, the text comes back unchanged.
    EXPECT_EQ(TranslateText(save), save);
    SetConfiguredLanguageHook([&] { return configured; });
    EXPECT_EQ(TranslateText(save), save) << "no main window yet";
    SetMainWindowLanguage(language);
    EXPECT_EQ(TranslateText(save), QStringLiteral("Änderungen speichern?"));
    EXPECT_EQ(TranslateText(QStringLiteral("Not in the file")), QStringLiteral("Not in the file"));
    // Class is matched by the file, but CLASS is not and just gets an s appended; an empty word
    // stays empty.
    EXPECT_EQ(PluralOf(QStringLiteral("Class")), QStringLiteral("Classen"));
    EXPECT_EQ(PluralOf(QStringLiteral("CLASS")), QStringLiteral("CLASSs"));
    EXPECT_EQ(PluralOf(QString()), QString());

    // Only the exact name English switches translation off and gives English plurals; english in
    // lower case counts as another language and still translates.
    configured = QStringLiteral("English");
    EXPECT_EQ(TranslateText(save), save);
    EXPECT_EQ(PluralOf(QStringLiteral("Class")), QStringLiteral("Classes"));
    configured = QStringLiteral("english");
    EXPECT_EQ(TranslateText(save), QStringLiteral("Änderungen speichern?"));

    // Once the component is deleted, TranslateText stops using it. The hook and the main window
    // language are reset afterwards so later tests start without them.
    delete language;
    EXPECT_EQ(TranslateText(save), save) << "main window gone";
    SetConfiguredLanguageHook({});
    SetMainWindowLanguage(nullptr);
}

TEST_F(LangTest, ALanguageWithoutItsFileLeavesTextsAsTheyAreAndOpensNoFile)
{
    // The list is static because a lambda that captures cannot convert to the plain function
    // pointer QtMessageHandler.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { warnings << message; });
    // LanguageFile is never set in this test, so translating must neither change the text nor warn
    // about opening a file.
    SetConfiguredLanguageHook([] { return QStringLiteral("Deutsch"); });
    SetMainWindowLanguage(language);
    const QString save = QStringLiteral("Save changes?");
    EXPECT_EQ(TranslateText(save), save);
    SetConfiguredLanguageHook({});
    SetMainWindowLanguage(nullptr);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList());
}

TEST_F(LangTest, AcceptsOnlyTheBareNameOfALanguageFileInTheProgramFolder)
{
    const QString folder = dir.path() + QLatin1Char('/');
    QFile::copy(kExample, folder + QStringLiteral("Deutsch.lng"));
    QDir(folder).mkdir(QStringLiteral("sub"));
    QFile::copy(kExample, folder + QStringLiteral("sub/Deutsch.lng"));

    // Only a bare name of an existing .lng file directly in the folder is accepted. Names with a
    // folder part, dot names, an empty name and a name with no file all give an empty path.
    EXPECT_EQ(LanguageFileFor(folder, QStringLiteral("Deutsch")), folder + "Deutsch.lng");
    for (const char *name : {"sub/Deutsch", "../Deutsch", "..", ".", "", "Français", "sub"})
        EXPECT_EQ(LanguageFileFor(folder, QString::fromUtf8(name)), QString()) << name;

    language->Properties = {QStringLiteral("Form1.Caption")};
    // English and a name with a folder part apply nothing and leave the caption; Deutsch loads the
    // copied file and translates it.
    EXPECT_FALSE(ApplyLanguage(*language, folder, QStringLiteral("English")));
    EXPECT_FALSE(ApplyLanguage(*language, folder, QStringLiteral("sub/Deutsch")));
    EXPECT_EQ(form1.windowTitle(), QStringLiteral("Kestrova"));
    EXPECT_TRUE(ApplyLanguage(*language, folder, QStringLiteral("Deutsch")));
    EXPECT_EQ(form1.windowTitle(), QStringLiteral("Kestrova - Stundenplan"));
}

} // namespace
