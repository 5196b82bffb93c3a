// The program's own start-up (as main.cpp), quitting once the input window shows.

#include "FirstShown.h"
#include "Startup.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    kc::forms::SetUpApplication();
    kc::forms::ShowMainWindow();
    new FirstShown(kc::forms::frmMain::Current());
    return app.exec();
}
