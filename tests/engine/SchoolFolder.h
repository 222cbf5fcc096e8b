#pragma once

#include "DataFolderFixture.h"

#include <gtest/gtest.h>

// A data folder with every table, filled by a few INSERT statements, and the data module opened
// on it. Login security is off (every user is an administrator) unless a test says otherwise.
class SchoolFolder : public testing::Test
{
protected:
    TDM &open(const char *rows);
    // The values of the first column of `sql`, each as its display text.
    QStringList column(const QString &sql);

    DataFolderFixture folder;
    TDM *dm = nullptr;
};
