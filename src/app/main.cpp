#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrova"));
    window.show();
    return QApplication::exec();
}
