#include "Support/SnapshotMode.h"

#include <QtGlobal>

namespace SnapshotMode {

bool isActive()
{
    return !qEnvironmentVariableIsEmpty(outputDirEnvKey);
}

} // namespace SnapshotMode
