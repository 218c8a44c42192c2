/*
 * Measures bracket depth in one pass, tracking whether the scan is inside a string and whether a
 * backslash came just before, so that \" does not end the string.
 */
#include "platform/json_nesting.h"

#include <algorithm>

namespace platform {

int JsonNesting(std::string_view json, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char ch : json) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (ch == '\\') {
        escaped = true;
      } else if (ch == '"') {
        inString = false;
      }
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      deepest = std::max(deepest, ++depth);
      // The result can pass the limit by one: with limit 2, "[[[[" stops at the third bracket and
      // returns 3.
      if (deepest > limit) break;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace platform
