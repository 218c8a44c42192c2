#pragma once
#include <string_view>

// True for an empty text or one made only of white space (ASCII and the Unicode spaces).
bool IsBlank(std::string_view text);
