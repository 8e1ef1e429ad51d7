#include "toolkit/Logging.h"

namespace orbelo::app {
// Debug messages (every failed sequencer command) only when asked for:
// QT_LOGGING_RULES="orbelo.app.debug=true".
Q_LOGGING_CATEGORY(lcApp, "orbelo.app", QtInfoMsg)
} // namespace orbelo::app
