#include "Expansion/SystemSound.h"

#include <canberra.h>

namespace SystemSound {
namespace {

// One context for the life of the process: it holds the connection to the sound server, and
// playing is asynchronous, so a context made per sound could be gone before its sound starts.
ca_context *context()
{
    static ca_context *const shared = [] {
        ca_context *made = nullptr;
        if (ca_context_create(&made) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        ca_context_change_props(made, CA_PROP_APPLICATION_NAME, "Ortix", nullptr);
        return made;
    }();
    return shared;
}

} // namespace

void play(const QString &eventID)
{
    if (ca_context *sounds = context())
        ca_context_play(sounds, 0, CA_PROP_EVENT_ID, eventID.toUtf8().constData(), nullptr);
}

} // namespace SystemSound
