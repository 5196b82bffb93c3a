#include "Startup.h"

#include <QMainWindow>

namespace kc::forms {

void ShowMainWindow()
{
    auto* window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("KobutaCalc"));
    window->show();
}

} // namespace kc::forms
