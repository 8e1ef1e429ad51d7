#pragma once

#include "orbelo/sequencer/Errors.h"

namespace orbelo::seq {

// Which of the program's six failure texts an error number of the front selects.
ErrorText errorTextFor(int error);

} // namespace orbelo::seq
