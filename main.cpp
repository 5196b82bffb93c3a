#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    kc::forms::SetUpApplication();
    kc::forms::ShowMainWindow();
    return app.exec();
}
