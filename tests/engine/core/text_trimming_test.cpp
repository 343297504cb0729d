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

}  // namespace
}  // namespace rirazovar
