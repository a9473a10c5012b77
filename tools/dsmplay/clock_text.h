// Times as a person reads them: minutes, seconds and tenths ("1:02.4"), or as many decimals
// of a second as asked, up to thousandths ("1:02.437").
#pragma once

#include <string>

std::string ClockText(double ms, int decimals = 1);
