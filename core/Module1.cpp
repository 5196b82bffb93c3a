#include "Module1.h"
namespace kc { CalcDataType CalcData; }
