// What ends the setup when an exception reaches no handler. The C++ runtime's own answer prints
// the exception's type to a console the setup does not have, and to name the type it links the
// runtime's demangler, some 46 KB of a program that must stay small. Defined here, the
// runtime's version and its demangler stay out of the setup; the log says what happened.

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "log/Logger.h"

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  LOG_PRINT(kLog_Error, "the setup ends: %s reached no handler", type ? type->name() : "a terminate call");
  std::abort();
}

}  // namespace __gnu_cxx
