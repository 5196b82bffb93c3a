#include "PrintJob.h"

namespace kc::report {

PrintOutcome PrintTablesOnDefaultPrinter(QWidget*)
{
    return {};
}

} // namespace kc::report
