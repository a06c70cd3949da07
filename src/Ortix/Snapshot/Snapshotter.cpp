#include "Snapshot/Snapshotter.h"

#include <QtGlobal>

namespace Snapshotter {

bool isActive()
{
    return !qEnvironmentVariableIsEmpty(outputDirEnvKey);
}

} // namespace Snapshotter
