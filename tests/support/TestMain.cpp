#include <QApplication>

#include <gtest/gtest.h>

// The leak check of the sanitizer build skips what the system libraries keep for the life of the
// process, however the test program is started.
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" KESTROVA_LSAN_SUPPRESSIONS;
}

// Every test program runs inside a QApplication so that widget tests and Qt's event loop work;
// ctest sets QT_QPA_PLATFORM=offscreen.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
