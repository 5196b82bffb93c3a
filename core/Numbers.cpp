#include "Numbers.h"

#include "CalcError.h"

namespace kc {
// Placeholder until the conversions land.
Int16 EntryToInt16(std::string_view) { throw CalcError(Failure::NotANumber); }
Int32 EntryToInt32(std::string_view) { throw CalcError(Failure::NotANumber); }
Currency EntryToCurrency(std::string_view) { throw CalcError(Failure::NotANumber); }
double EntryToDouble(std::string_view) { throw CalcError(Failure::NotANumber); }
Int16 DoubleToInt16(double) { throw CalcError(Failure::Overflow); }
Int32 DoubleToInt32(double) { throw CalcError(Failure::Overflow); }
std::int64_t DoubleToInt64(double) { throw CalcError(Failure::Overflow); }
Currency DoubleToCurrency(double) { throw CalcError(Failure::Overflow); }
Int32 CurrencyToInt32(Currency) { throw CalcError(Failure::Overflow); }
std::int64_t CurrencyToInt64(Currency) { throw CalcError(Failure::Overflow); }
double CurrencyToDouble(Currency v) { return static_cast<double>(v.raw) / Currency::Scale; }
Currency NegateCurrency(Currency v) { return Currency::fromRaw(-v.raw); }
Int16 MultiplyInt16(Int16 a, Int16 b) { return static_cast<Int16>(a * b); }
double Divide(double a, double b) { return a / b; }
std::string IntegerText(std::int64_t v) { return std::to_string(v); }
std::string CurrencyText(Currency v) { return std::to_string(v.raw); }
std::string SingleText(Single v) { return std::to_string(v); }
std::string DoubleText(double v) { return std::to_string(v); }
} // namespace kc
