// The two modes in which a press registers a signal or records a timer step
// instead of sending: RegisterByPress and CodeEntryPress.
#include "app/TZeControll.h"

namespace zecon {

void TZeControll::RegisterByPress(int number, const std::string& category) {
  // Register-on-press mode cannot be entered yet; this is reached only with its flag on.
}

void TZeControll::CodeEntryPress(int number, const std::string& category, const std::string& maker) {
  // Code-entry mode cannot be entered yet; this is reached only with its flag on.
}

}  // namespace zecon
