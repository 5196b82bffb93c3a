#include "Startup.h"

#include "AppIcon.h"
#include "Font.h"
#include "frmMain.h"

#include <QApplication>

namespace kc::forms {

void SetUpApplication()
{
    platform::InstallApplicationFont();
    QApplication::setWindowIcon(resources::AppIcon());
    // The program ends when its last window has closed, whichever it is.
    QApplication::setQuitOnLastWindowClosed(true);
}

void ShowMainWindow()
{
    frmMain::Show();
}

} // namespace kc::forms
