// The main program file: the start sequence of Veltrano Skiftra.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrano Skiftra"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veltrano Skiftra"));
    window.resize(900, 640);
    window.show();
    return app.exec();
}
