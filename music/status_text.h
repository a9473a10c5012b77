// What a failed load means, in words.
#pragma once

#include <cstdint>

// One wording for each of the loader's status codes.
const char* DSMStatusText(std::int16_t Status);
