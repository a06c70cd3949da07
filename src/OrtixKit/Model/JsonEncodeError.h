#pragma once

#include "Model/JsonPlacedError.h"

// A record holds a value the library file cannot represent: an invalid date, a date outside the
// years 1 to 9999, or a delay that is not a finite number. Nothing is written, so the file on disk
// stays as it was; `what()` names the place, e.g. "groups[1].snippets[0].createdAt: not a valid date".
class JsonEncodeError : public JsonPlacedError<JsonEncodeError> {
public:
    using JsonPlacedError::JsonPlacedError;
};
