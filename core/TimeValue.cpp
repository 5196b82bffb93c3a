#include "TimeValue.h"

#include "CalcError.h"

namespace kc {
// Placeholder until the time-value functions land.
double FV(double, double, double, double) { throw CalcError(Failure::NoResult); }
double PMT(double, double, double, double) { throw CalcError(Failure::NoResult); }
double RATE(double, double, double, double) { throw CalcError(Failure::NoResult); }
double SavingsRate(Int16, Currency, Int32) { throw CalcError(Failure::NoResult); }
} // namespace kc
