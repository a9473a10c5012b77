// Times as a person reads them: minutes, seconds and tenths ("1:02.4").
#pragma once

#include <string>

std::string ClockText(double Ms);
