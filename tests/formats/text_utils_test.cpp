/*
 * Strings are run through the blank trimming and integer parsing helpers, and the results are
 * compared with fixed values. TryStrToInt reports bad text by returning false, StrToInt by a
 * TException that quotes it.
 */
#include <gtest/gtest.h>

#include "formats/errors.h"
#include "formats/text_utils.h"

namespace {

TEST(TextUtils, TrimBlanksRemovesControlCharactersButNotOtherSpaces)
{
    EXPECT_EQ(TrimBlanks(QString::fromUtf8(" \t\r\n x y \x01")), "x y");
    // A no-break space is no blank in the files' sense.
    EXPECT_EQ(TrimBlanks(QString::fromUtf8("\xC2\xA0x")), QString::fromUtf8("\xC2\xA0x"));
    EXPECT_EQ(TrimBlanks(""), "");
    EXPECT_EQ(TrimBlanks("   "), "");
}

TEST(TextUtils, IntegerConversion)
{
    // Hex may fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is refused as too
    // large. A sign goes before the hex prefix, and blanks around a number are not skipped.
    struct
    {
        const char* Text;
        bool Ok;
        int Value;
    } cases[] = {
        {"0", true, 0},
        {"-1", true, -1},
        {"+42", true, 42},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, int(-2147483647 - 1)},
        {"2147483648", false, 0},
        {"$10", true, 16},
        {"0x10", true, 16},
        {"0XfF", true, 255},
        {"$FFFFFFFF", true, -1},
        {"$100000000", false, 0},
        {"-$10", true, -16},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.5", false, 0},
        {"12a", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so a call that returns true without setting v fails the check
        // below.
        int v = 12345;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.Text), v), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Text;
        }
    }
}

TEST(TextUtils, StrToIntReportsTheOffendingText)
{
    try {
        StrToInt("abc");
        // Reached when nothing was thrown; FAIL returns from the test, so the last check is then
        // skipped.
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(StrToInt("-7"), -7);
}

} // namespace
