#include "PrintJob.h"

namespace kc::report {

void PrintTablesOnDefaultPrinter(QWidget*)
{
}

} // namespace kc::report
