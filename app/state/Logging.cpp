/*
 * Defines the lcApp log category, named "orbelo.app".
 */
#include "state/Logging.h"

namespace orbelo::app {
Q_LOGGING_CATEGORY(lcApp, "orbelo.app")
}
