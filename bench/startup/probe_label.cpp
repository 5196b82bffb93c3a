// A second yardstick: an empty Qt window with one line of text in the default
// font, which is the first use of the font system that any text costs.

#include "FirstShown.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("KobutaCalc")));
    window.show();
    new FirstShown(&window);
    return app.exec();
}
