#pragma once
// The program's logging category ("orbelo.app"): warnings go to the log, never to stdout.

#include <QLoggingCategory>

namespace orbelo::app {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
}
