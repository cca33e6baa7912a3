#include "app/Application.h"

#include <QApplication>
#include <QMainWindow>

int runQuarzel(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Quarzel");
    w.resize(800, 600);
    w.show();
    return app.exec();
}
