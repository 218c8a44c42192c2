/*
 * Turns a contained exception into one log line, rethrowing it here to read its text.
 */
#include "platform/fault.h"

namespace platform {

void ReportFault(const char* where, const std::exception_ptr& error) {
  // Stays for a null pointer or a type outside std::exception.
  std::string what = "unknown error";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  log::Line(std::string("fault in ") + where + ": " + what);
}

}  // namespace platform
