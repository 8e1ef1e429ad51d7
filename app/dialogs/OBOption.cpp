#include "dialogs/OBOption.h"

#include "state/Program.h"

namespace orbelo::app {

OBOption::OBOption(Program& program) : QWidget(nullptr), program_(program) {
    setObjectName(QStringLiteral("OBOption"));
}

OBOption::~OBOption() = default;

} // namespace orbelo::app
