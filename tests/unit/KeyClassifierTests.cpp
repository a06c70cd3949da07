#include "Keys/KeyClassifier.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyClassifier, ActionPerKeyCode)
{
    EXPECT_EQ(KeyClassifier::action(51), KeyAction::deleteLast);
    for (int code : {36, 48, 53, 76, 115, 116, 117, 119, 121, 123, 124, 125, 126})
        EXPECT_EQ(KeyClassifier::action(code), KeyAction::clearBuffer) << code;
    // Letters, space, help, function keys and codes outside the keyboard's range type text.
    for (int code : {0, 49, 114, 122, 96, 127, 50, -1, 500, 65535})
        EXPECT_EQ(KeyClassifier::action(code), KeyAction::literal) << code;
}

} // namespace
