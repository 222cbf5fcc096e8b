#pragma once

#include "foundation/Config.h"

#include "ScriptedDialogs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A program folder "app/", a data folder "data/" and a home folder "home/" in a temporary
// folder, with the user's home and application-data folders pointed into it so that nothing
// touches the real home. AppConfig is a fresh configuration on these folders (not yet loaded);
// dialogs are scripted.
class SettingsFixture : public ::testing::Test
{
protected:
    SettingsFixture()
    {
        const QString home = root.filePath(QStringLiteral("home"));
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            if (qEnvironmentVariableIsSet(name))
                saved[name] = qgetenv(name);
            else
                saved[name] = std::nullopt;
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
        QDir(root.path()).mkpath(QStringLiteral("app"));
        QDir(root.path()).mkpath(QStringLiteral("data"));
        QDir(root.path()).mkpath(QStringLiteral("home"));
        AppConfig = std::make_unique<TConfig>();
        AppDir = appDir();
        AppConfig->DataDir = dataDir();
    }
    ~SettingsFixture() override
    {
        AppConfig.reset();
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString appDir() const { return root.path() + QStringLiteral("/app/"); }
    QString dataDir() const { return root.path() + QStringLiteral("/data/"); }
    QString homeDir() const { return root.path() + QStringLiteral("/home/"); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    testing_support::ScopedScriptedDialogs dialogs;

private:
    std::map<const char *, std::optional<QByteArray>> saved;
};
