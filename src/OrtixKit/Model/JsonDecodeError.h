#pragma once

#include "Model/JsonPlacedError.h"

// The one error of the core: a library document that cannot be read. `what()` is a one-line
// message naming the place, e.g. "groups[0].snippets[2].label: missing".
class JsonDecodeError : public JsonPlacedError<JsonDecodeError> {
public:
    using JsonPlacedError::JsonPlacedError;
};
