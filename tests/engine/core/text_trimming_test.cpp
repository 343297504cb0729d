#include <gtest/gtest.h>

#include "engine/core/text_trimming.h"

namespace rirazovar {
namespace {

TEST(Stripped, RemovesWhiteSpaceAndInformationSeparatorsAtBothEnds)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\x1f 40 \n", "40"},
        {"4 0", "4 0"},  // inner spaces stay
        {"\x1c\x1d\x1e\x1f", ""},
        {" \t\r\n\v\f", ""},
        {"", ""},
        {"\u00a0\u2003\u3000Mum\u2028\u2029\u0085", "Mum"},  // no-break, em and ideographic spaces; line breaks
        {"\u200bMum\u200b", "\u200bMum\u200b"},  // the zero-width space has no White_Space property
        {"\ufeffMum", "\ufeffMum"},             // nor the byte-order mark
        {"\x1b" "40", "\x1b" "40"},             // other controls stay
        {"\u2665 ", "\u2665"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripped(c.text), c.expected) << '"' << c.text << '"';
}

TEST(IsSpaceOrLineBreak, TrimsSpacesAndLineBreaksButNotInformationSeparators)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {" \t\r\n\v\fNote\u0085\u2028\u2029\u00a0\u3000", "Note"},
        {"\x1fNote\x1c", "\x1fNote\x1c"},  // stripped() would remove these
        {"\u200bNote", "\u200bNote"},
        {"\n \n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmedBy(c.text, isSpaceOrLineBreak), c.expected) << '"' << c.text << '"';
}

TEST(TrimmedAndCut, TrimsThenCountsUserPerceivedCharacters)
{
    const struct {
        const char* text;
        std::size_t limit;
        const char* expected;
    } cases[] = {
        {"\n  Ring twice \t\n", 200, "Ring twice"},
        {" abcdef ", 3, "abc"},                          // the limit counts after trimming
        {"e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301"},  // an accent stays with its letter
        {"\U0001F44B\U0001F3FD\U0001F1F3\U0001F1F1!", 2, "\U0001F44B\U0001F3FD\U0001F1F3\U0001F1F1"},  // emoji
        {"\r\n\u2028 \r\n", 300, ""},
        {"a\r\nb", 2, "a\r\n"},                       // CR LF is one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmedAndCut(c.text, c.limit), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace rirazovar
