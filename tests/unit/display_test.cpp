// Tests of module display: the columns a terminal gives a name, and names
// padded and cut by columns, never inside a UTF-8 sequence.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

// Columns as Python's unicodedata gives them (east_asian_width W or F: two;
// category Mn or Me: none; else one); the malformed bytes one each.
TEST(Display, Width)
{
    const struct {
        const char *text;
        size_t columns;
    } cases[] = {
        {"", 0},
        {"Cond-1", 6},
        {"a\tb", 3},
        {"Größe", 5},
        {"état", 4},
        {"Ærøskøbing", 10},
        {"αβγ", 3},
        {"Пётр", 4},
        {"ÅŞĦ", 3},
        {"中文", 4},
        {"日本語", 6},
        {"平均値", 6},
        {"한국", 4},
        {"ｱｲｳ", 3},      // halfwidth katakana
        {"ＡＢ", 4},      // fullwidth Latin
        {"e\xcc\x81te\xcc\x81", 3},   // e and a combining acute, twice
        {"हिन्दी", 5},    // a virama (a mark) among spacing vowel signs
        {"\xf0\x9f\x98\x80", 2},      // an emoji
        {"a\xe2\x80\x8b" "b", 2},     // a zero-width space between
        // Bytes that are not UTF-8, one column each.
        {"\xff", 1},
        {"\x80", 1},                  // a stray continuation byte
        {"\xc3(", 2},                 // a lead byte without its continuation
        {"\xe4\xb8", 2},              // the first two bytes of a wide character
        {"\xe4\xb8z", 3},
        {"\xc0\xaf", 2},              // an overlong slash
        {"\xe0\x80\xaf", 3},          // another
        {"\xed\xa0\x80", 3},          // a surrogate
        {"\xf4\x90\x80\x80", 4},      // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80", 5},  // a five-byte form
    };
    for (const auto &c : cases)
        EXPECT_EQ(display_width(c.text), c.columns) << "text=[" << c.text << "]";
}

// A cut ends where the next character would not fit, never inside a
// sequence, and keeps the marks that follow the last character kept.
TEST(Display, Cut)
{
    const struct {
        const char *text;
        size_t columns;
        size_t bytes, used;
    } cases[] = {
        {"abcdef", 3, 3, 3},
        {"abc", 9, 3, 3},
        {"abc", 0, 0, 0},
        {"Größe", 3, 4, 3},           // G r ö: ö is two bytes
        {"日本語", 5, 6, 4},           // the third character would need columns 5 and 6
        {"日本語", 6, 9, 6},
        {"e\xcc\x81" "f", 1, 3, 1},   // the acute stays with its e
        {"\xcc\x81" "ab", 1, 3, 1},   // a mark with nothing before it
        {"\xe4\xb8z", 1, 1, 1},       // malformed bytes may be parted
        {"\xf0\x9f\x98\x80!", 1, 0, 0},
    };
    for (const auto &c : cases) {
        size_t used = 99;
        EXPECT_EQ(display_cut(c.text, c.columns, &used), c.bytes)
            << "text=[" << c.text << "] columns=" << c.columns;
        EXPECT_EQ(used, c.used) << "text=[" << c.text << "]";
    }
}

std::string printed(const char *name, int columns, int cut, NameAlign align)
{
    testing::internal::CaptureStdout();
    print_name(name, columns, cut, align);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(Display, PrintName)
{
    const struct {
        const char *name;
        int columns, cut;
        NameAlign align;
        const char *out;
    } cases[] = {
        {"Größe", 9, 9, NAME_LEFT, "Größe    "},
        {"Ærøskøbing", 9, 9, NAME_LEFT, "Ærøskøbin"},
        {"Ærøskøbing", 6, 6, NAME_RIGHT, "Ærøskø"},
        {"état", 6, 6, NAME_RIGHT, "  état"},
        {"中文", 8, 8, NAME_RIGHT, "    中文"},
        {"日本語の名前", 9, 9, NAME_LEFT, "日本語の "},   // a blank where half of 名 would be
        {"日本語の名前", 9, 9, NAME_RIGHT, " 日本語の"},
        {"日本語の名前", 12, NAME_WHOLE, NAME_LEFT, "日本語の名前"},
        {"Größe", 12, NAME_WHOLE, NAME_LEFT, "Größe       "},
        {"Überschriften", 12, NAME_WHOLE, NAME_LEFT, "Überschriften"},
        {"e\xcc\x81" "e\xcc\x81" "e\xcc\x81", 2, 2, NAME_LEFT, "e\xcc\x81" "e\xcc\x81"},
        {"\xff\xfe" "abc", 3, 3, NAME_LEFT, "\xff\xfe" "a"},
        {"ab\xe4\xb8", 3, 3, NAME_LEFT, "ab\xe4"},
        {"", 6, 6, NAME_RIGHT, "      "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(printed(c.name, c.columns, c.cut, c.align), c.out) << "name=[" << c.name << "]";
}

// Whatever the name, a cut and padded name fills exactly its columns, so
// the columns after it line up; it is a start of the name that ends on a
// character's boundary, followed only by blanks.
TEST(Display, FillsItsColumns)
{
    const char *names[] = {"Größe", "日本語の名前", "e\xcc\x81te\xcc\x81", "ab中c", "\xff\xe4\xb8z",
                           "\xf0\x9f\x98\x80x", "Ærøskøbing", "ｱｲｳＡＢ", "", "plain"};
    for (const char *name : names)
        for (int w = 0; w <= 14; w++)
            for (NameAlign align : {NAME_LEFT, NAME_RIGHT}) {
                std::string out = printed(name, w, w, align);
                EXPECT_EQ(display_width(out.c_str()), static_cast<size_t>(w)) << name << " " << w;
                size_t first = out.find_first_not_of(' ');
                size_t last = out.find_last_not_of(' ');
                std::string kept = first == std::string::npos ? ""
                                                              : out.substr(first, last - first + 1);
                EXPECT_EQ(std::string(name).compare(0, kept.size(), kept), 0) << name << " " << w;
                size_t used;
                EXPECT_EQ(kept.size(), display_cut(name, w, &used)) << name << " " << w;
            }
}

// Names in ASCII print byte for byte as printf's "%-W.Cs", "%W.Cs", "%-Ws"
// print them.
TEST(Display, AsciiAsPrintf)
{
    const char *names[] = {"", "a", "pre", "Cond-12", "abcdefgh", "abcdefghi", "abcdefghijklm",
                           "with blank", "tab\there", "~!@#$%^&*()"};
    const int widths[] = {0, 1, 6, 8, 9, 12};
    for (const char *name : names)
        for (int w : widths) {
            char want[64];
            std::snprintf(want, sizeof want, "%-*.*s", w, w, name);
            EXPECT_EQ(printed(name, w, w, NAME_LEFT), want) << name << " " << w;
            std::snprintf(want, sizeof want, "%*.*s", w, w, name);
            EXPECT_EQ(printed(name, w, w, NAME_RIGHT), want) << name << " " << w;
            std::snprintf(want, sizeof want, "%-*s", w, name);
            EXPECT_EQ(printed(name, w, NAME_WHOLE, NAME_LEFT), want) << name << " " << w;
        }
}

}  // namespace
