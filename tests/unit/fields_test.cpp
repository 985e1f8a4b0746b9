// Tests of module fields: lines cut at a separator with CSV quoting, rows
// of any length read from a descriptor, column lists by number, range and
// name, and the hint for a word that holds another separator.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

struct SplitCase {
    const char *line;
    int separator;
    int maxfields;
    int ret;
    std::vector<std::string> fields;
    std::vector<int> quoted;   // empty: none quoted
};

TEST(FieldsSplit, CutsTrimsAndUnquotes)
{
    const SplitCase cases[] = {
        {"", ',', 5, 0, {}, {}},
        {" \t\r", ',', 5, 0, {}, {}},
        {"1,2,3", ',', 5, 3, {"1", "2", "3"}, {}},
        {" 1 , 2\t,3 \r", ',', 5, 3, {"1", "2", "3"}, {}},
        {"1,,3", ',', 5, 3, {"1", "", "3"}, {}},
        {",", ',', 5, 2, {"", ""}, {}},
        {"1,2,", ',', 5, 3, {"1", "2", ""}, {}},
        {"a b,c", ',', 5, 2, {"a b", "c"}, {}},
        // Quotes: a separator inside does not cut, "" is one quote.
        {"\"a,b\",c", ',', 5, 2, {"a,b", "c"}, {1, 0}},
        {"\"say \"\"hi\"\"\",2", ',', 5, 2, {"say \"hi\"", "2"}, {1, 0}},
        {"\"\",\"x\"", ',', 5, 2, {"", "x"}, {1, 1}},
        {"\"\"\"\"", ',', 5, 1, {"\""}, {1}},
        {"  \" kept \"  ,1", ',', 5, 2, {" kept ", "1"}, {1, 0}},
        {"\"1\",2\r", ',', 5, 2, {"1", "2"}, {1, 0}},
        // A quote that is not the field's first character is text.
        {"4\",5", ',', 5, 2, {"4\"", "5"}, {}},
        {"ab\"c,d\"", ',', 5, 2, {"ab\"c", "d\""}, {}},
        // One that never closes takes the rest of the line.
        {"1,\"2,3", ',', 5, 2, {"1", "2,3"}, {0, 1}},
        {"\"", ',', 5, 1, {""}, {1}},
        // Text after the closing quote stays with the field.
        {"\"a\"b,c", ',', 5, 2, {"ab", "c"}, {1, 0}},
        // A tab separator cuts although it is a blank; spaces are trimmed.
        {"1\t 2 \t\t3", '\t', 5, 4, {"1", "2", "", "3"}, {}},
        // A line of blanks has no field, even where a tab is the separator.
        {"\t", '\t', 5, 0, {}, {}},
        {"1;2,5", ';', 5, 2, {"1", "2,5"}, {}},
        // Too many fields: maxfields stored, one more reported.
        {"1,2,3", ',', 2, 3, {"1", "2"}, {}},
        {"1,2", ',', 2, 2, {"1", "2"}, {}},
    };
    for (const auto &c : cases) {
        std::vector<char> line(c.line, c.line + strlen(c.line) + 1);
        std::vector<char *> fields(c.maxfields + 1, nullptr);
        std::vector<unsigned char> quoted(c.maxfields + 1, 9);
        int ret = fields_split(line.data(), c.separator, fields.data(), quoted.data(), c.maxfields);
        ASSERT_EQ(ret, c.ret) << "line=[" << c.line << "]";
        EXPECT_EQ(fields[c.maxfields], nullptr) << "line=[" << c.line << "]";
        for (size_t i = 0; i < c.fields.size(); i++) {
            EXPECT_EQ(std::string(fields[i]), c.fields[i]) << "line=[" << c.line << "] " << i;
            int want = c.quoted.empty() ? 0 : c.quoted[i];
            EXPECT_EQ(quoted[i], want) << "line=[" << c.line << "] " << i;
        }
    }
}

// Rows from a pipe, read through a small block so that lines cross reads.
std::vector<std::vector<std::string>> read_rows(const std::string &text, int separator,
                                                std::vector<long long> *linenos)
{
    int fd[2];
    EXPECT_EQ(pipe(fd), 0);
    EXPECT_EQ(write(fd[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd[1]);
    char block[7];
    Input in;
    input_open(&in, fd[0], block, sizeof block);
    FieldLine row;
    std::vector<std::vector<std::string>> rows;
    while (fields_read(&row, &in, separator) == 1) {
        std::vector<std::string> fields;
        for (int i = 0; i < row.count; i++)
            fields.push_back(row.field[i]);
        rows.push_back(fields);
        linenos->push_back(row.lineno);
    }
    fields_free(&row);
    close(fd[0]);
    return rows;
}

TEST(RowRead, LinesOfAnyLengthCutIntoFields)
{
    std::string longname(5000, 'n');
    std::string text = "a," + longname + ",\"c,d\"\n\n1 2 , 3,\r\n";
    std::vector<long long> linenos;
    auto rows = read_rows(text, ',', &linenos);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"a", longname, "c,d"}));
    EXPECT_TRUE(rows[1].empty());
    EXPECT_EQ(rows[2], (std::vector<std::string>{"1 2", "3", ""}));
    EXPECT_EQ(linenos, (std::vector<long long>{1, 2, 3}));
}

TEST(RowRead, WithoutSeparatorWordsAsParselinSplitsThem)
{
    std::vector<long long> linenos;
    auto rows = read_rows("\"x y\" z\n 1  2 3", 0, &linenos);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"x y", "z"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "2", "3"}));
}

struct SelectCase {
    const char *list;
    bool header;
    int ncolumns;
    int maxcolumns;
    int ret;
    std::vector<int> columns;
    const char *bad;   // the item at fault, for an error
};

TEST(FieldsSelect, NumbersRangesAndNames)
{
    char n0[] = "", n1[] = "weight", n2[] = "group", n3[] = "dose", n4[] = "12";
    char *names[] = {n0, n1, n2, n3, n4};
    const SelectCase cases[] = {
        {"2", false, 5, 20, 1, {1}, ""},
        {"2,3", false, 5, 20, 2, {1, 2}, ""},
        {"3,2,3", false, 5, 20, 3, {2, 1, 2}, ""},
        {"2-4", false, 5, 20, 3, {1, 2, 3}, ""},
        {"4-", false, 5, 20, 2, {3, 4}, ""},
        {"-2", false, 5, 20, 2, {0, 1}, ""},
        {"5", false, 5, 20, 1, {4}, ""},
        {"weight", true, 5, 20, 1, {1}, ""},
        {"dose,weight", true, 5, 20, 2, {3, 1}, ""},
        {"1,group", true, 5, 20, 2, {0, 2}, ""},
        // A number is a column number, even where a header name is one.
        {"12", true, 5, 20, FIELDS_BEYOND, {}, "12"},
        {"6", false, 5, 20, FIELDS_BEYOND, {}, "6"},
        {"2-6", false, 5, 20, FIELDS_BEYOND, {}, "2-6"},
        {"7-", false, 5, 20, FIELDS_BEYOND, {}, "7-"},
        {"99999999999999", false, 5, 20, FIELDS_BEYOND, {}, "99999999999999"},
        {"0", false, 5, 20, FIELDS_BAD_LIST, {}, "0"},
        {"0-2", false, 5, 20, FIELDS_BAD_LIST, {}, "0-2"},
        {"3-2", false, 5, 20, FIELDS_BAD_LIST, {}, "3-2"},
        {"-", false, 5, 20, FIELDS_BAD_LIST, {}, "-"},
        {"2,,3", false, 5, 20, FIELDS_BAD_LIST, {}, ""},
        {"", false, 5, 20, FIELDS_BAD_LIST, {}, ""},
        {"2,", true, 5, 20, FIELDS_BAD_LIST, {}, ""},
        {"1-2-3", false, 5, 20, FIELDS_BAD_LIST, {}, "1-2-3"},
        {"2--3", true, 5, 20, FIELDS_BAD_LIST, {}, "2--3"},
        {"weight", false, 5, 20, FIELDS_NEEDS_HEADER, {}, "weight"},
        {"2,Weight", true, 5, 20, FIELDS_UNKNOWN_NAME, {}, "Weight"},
        {"1-3", false, 5, 2, 3, {0, 1}, ""},
        {"1-", false, 5, 5, 5, {0, 1, 2, 3, 4}, ""},
    };
    for (const auto &c : cases) {
        int columns[21];
        const char *bad = nullptr;
        int badlen = -1;
        int ret = fields_select(c.list, c.header ? names : nullptr, c.header ? 5 : 0, c.ncolumns,
                                columns, c.maxcolumns, &bad, &badlen);
        ASSERT_EQ(ret, c.ret) << c.list;
        if (ret < 0) {
            EXPECT_EQ(std::string(bad, badlen), c.bad) << c.list;
            continue;
        }
        int stored = ret > c.maxcolumns ? c.maxcolumns : ret;
        EXPECT_EQ(std::vector<int>(columns, columns + stored), c.columns) << c.list;
    }
}

TEST(FieldsSelect, EveryErrorHasItsOwnText)
{
    const int codes[] = {FIELDS_BAD_LIST, FIELDS_UNKNOWN_NAME, FIELDS_BEYOND, FIELDS_NEEDS_HEADER};
    for (int a : codes) {
        for (int b : codes) {
            if (a != b) {
                EXPECT_STRNE(fields_error(a), fields_error(b));
            }
        }
    }
}

TEST(SeparatorHint, NamesTheSeparatorTheWordHolds)
{
    struct Case {
        const char *word;
        int separator;
        const char *option;   // null: no hint
    };
    const Case cases[] = {
        {"g1,g2", 0, "-t ,"},
        {"1;2", 0, "-t ';'"},
        {"1\t2", 0, "-t tab"},
        {"1;2", ',', "-t ';'"},
        {"1,5", ';', "-t ,"},
        {"1,5", ',', nullptr},
        {"abc", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case &c : cases) {
        std::string hint = separator_hint(c.word, c.separator);
        if (c.option == nullptr) {
            EXPECT_EQ(hint, "") << c.word;
            continue;
        }
        EXPECT_EQ(hint.front(), '\t') << c.word;
        EXPECT_EQ(hint.back(), '\n') << c.word;
        EXPECT_NE(hint.find(std::string(c.option) + " cuts"), std::string::npos) << hint;
        EXPECT_NE(hint.find("-H"), std::string::npos) << hint;
    }
}

}  // namespace
