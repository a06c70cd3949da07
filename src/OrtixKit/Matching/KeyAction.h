#pragma once

// What a pressed key does to the engine's buffer of typed characters.
enum class KeyAction {
    deleteLast,     // remove the last character
    clearBuffer,    // the caret may have moved or the line ended: throw the buffer away
    literal,        // the key typed characters; append them
};
