#pragma once
// How deeply a JSON text nests, measured before it is parsed: a text from outside (a preference
// file, a datagram) that nests too deeply is refused unread, because the parsed value's copy,
// dump and destruction recurse once a level and a deep enough one overflows the stack.
#include <climits>
#include <string_view>

namespace platform {

// How deeply arrays and objects nest in `json`, counted without parsing (brackets inside texts
// do not count). The count stops once it is past `limit`, so a huge text costs no more than
// the limit's worth of it.
int JsonNesting(std::string_view json, int limit = INT_MAX);

}  // namespace platform
