#include "dialogs/Propaty.h"

#include "state/Program.h"

namespace orbelo::app {

Propaty::Propaty(Program& program) : QWidget(nullptr), program_(program) {
    setObjectName(QStringLiteral("Propaty"));
}

Propaty::~Propaty() = default;

qint16 Propaty::FillEntryDialog(qint16 index) {
    program_.PropIndex = index;
    return 1;
}

} // namespace orbelo::app
