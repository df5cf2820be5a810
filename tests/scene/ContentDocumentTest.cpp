/*
 * Holds the project's own JSON reader against nlohmann::json: a text one of them reads must be
 * read by the other into the same values, and a text one refuses must be refused by both. Tables
 * of texts drive most of the tests, with a fresh Document for each text. Further tests cover the
 * nesting limit handed to parse, the byte offset and message of a refusal, the file reader that
 * turns such an offset into a line and column, and member lookup on a parsed root.
 */
#include "engine/scene/ContentDocument.h"
#include "engine/scene/ContentFile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

using engine::content::Document;
using Json = nlohmann::json;

namespace {

// Same types all the way down (an unsigned 1 is not a signed 1 nor 1.0), same values.
bool same(const Json& a, const Json& b) {
    // The library's own == compares numbers across kinds, so 1, 1u and 1.0 would pass as equal.
    // Comparing the types first at every level catches a reader that stores a number as the wrong
    // kind.
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // The library keeps object members sorted by key, so both iterators meet the same keys in
        // step whatever order the text had. The size check above keeps ib from running past its
        // end.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !same(ia.value(), ib.value())) return false;
        return true;
    }
    return a == b;
}

TEST(ContentDocument, ReadsWhatTheJsonLibraryReadsIntoTheSameValues) {
    // The long numbers sit at the edges of the 64-bit types: 18446744073709551615 is the largest
    // unsigned value, and one more becomes a double. The last case gives its length because the
    // text holds a zero byte, which the library takes as the end of the input; without the length,
    // std::string would drop everything from that byte on.
    const std::string cases[] = {
        R"({"b": 1, "a": [true, false, null], "c": {"x": -0, "y": -0.0, "z": 0.5}})",
        R"({"k": 1, "a": 0, "k": {"replaced": true}, "A": 2, "": 3})",  // a repeated key keeps its last value
        R"({"z":1,"y":2,"x":3,"w":4,"v":5,"u":6,"t":7,"s":8,"r":9,"q":10,"p":11,"o":12,"n":13,"m":14,"l":15,"k":16,"j":17,"j":18})",
        "[0, -1, 2147483648, -2147483649, 18446744073709551615, 18446744073709551616, -9223372036854775808,"
        " -9223372036854775809, 1.5e3, 1E+2, 1e-400, 2.5e-310, 123456789012345678901234567890]",
        R"(["a\"b\\c\/\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00\u0000x", "caf\u00E9", ""])",
        "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\"]",  // UTF-8 as written
        "\xEF\xBB\xBF{\"bom\": true}",
        " \t\r\n[ 1 , 2 ]\n",
        R"([{}, [], "", [[]], {"a": {}}])",
        "\"just a text\"",
        "42",
        std::string("[1] \0 after the end", 20),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const Json expected = Json::parse(text);
        Document doc;
        // The rest of the loop body reads the root, so a refused text ends the test here. All
        // nesting in these cases stays far below the 128 levels allowed.
        ASSERT_TRUE(doc.parse(text, 128));
        EXPECT_TRUE(same(doc.root().to_json(), expected)) << doc.root().dump() << " vs " << expected.dump();
    }
}

TEST(ContentDocument, RefusesWhatTheJsonLibraryRefuses) {
    // Two of the texts contain a zero byte and are built with a length of 4. Built from the bare
    // literal, "[1\0]" would shrink to "[1" and "\0[1]" to an empty text, and both would be
    // refused for another reason.
    const std::string cases[] = {
        "",
        "   ",
        "[1,]",
        "{\"a\": 1,}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[1e+]",
        "[-]",
        "[+1]",
        "[- 1]",
        "tru",
        "nul",
        "True",
        "[1] 2",
        "{'a': 1}",
        "{\"a\" 1}",
        "{\"a\": }",
        "{1: 2}",
        "/* note */ 1",
        "[\"abc",
        "[\"abc\"",
        "NaN",
        "[Infinity]",
        "[1e400]",
        "[-1e400]",
        "\xEF\xBB{}",
        std::string("[1\0]", 4),
        std::string("\0[1]", 4),
        "[\"\x01\"]",
        "[\"tab\there\"]",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\\u12G4\"]",
        "[\"\\ud800\"]",
        "[\"\\udc00\"]",
        "[\"\\ud800\\u0041\"]",
        "[\"\\ud800x\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xC2\"]",
        "[\"\x80\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xE0\x80\x80\"]",
        "[\"\xF0\x80\x80\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xF5\x80\x80\x80\"]",
        "[\"\xF0\x9F\x98\"]",
        "[\"\xE2\x82\"]",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // With the last argument false the library returns a discarded value instead of throwing,
        // so this line confirms that the case really is one the library refuses.
        EXPECT_TRUE(Json::parse(text, nullptr, false).is_discarded());
        Document doc;
        EXPECT_FALSE(doc.parse(text, 128));
        // A refused text must leave a null root, not the values read before the error.
        EXPECT_TRUE(doc.root().is_null());
    }
}

TEST(ContentDocument, RefusesArraysAndObjectsNestedBeyondItsLimit) {
    // Opens arrays at even levels and objects at odd ones, then closes them in reverse. A depth of
    // 3 gives [{"k":[1]}], so both kinds of container count towards the limit while the 1 inside
    // adds no level.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += i % 2 ? "{\"k\":" : "[";
        s += "1";
        for (int i = depth - 1; i >= 0; --i) s += i % 2 ? "}" : "]";
        return s;
    };
    Document doc;
    EXPECT_TRUE(doc.parse(nested(128), 128));
    EXPECT_FALSE(doc.parse(nested(129), 128));
    // These brackets are never closed, so the text is refused in any case. The point is that the
    // reader stops at its limit instead of going 100,000 levels down the stack.
    EXPECT_FALSE(doc.parse(std::string(100000, '['), 128));
}

TEST(ContentDocument, SaysWhereAndWhyItRefusesAText) {
    using What = engine::content::ReadError::What;
    struct Case {
        std::string text;
        What what;
        std::size_t offset;   // the byte that broke it
        std::string message;  // part of the message
    };
    // Offsets count from 0, so the 129th bracket, the first one over the limit of 128, is the byte
    // at offset 128.
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    // The offset names the byte that could not continue the text, as in [1 2], where the 2 is at
    // 3. Text that ends too early gives its own length, so "[1, 2" gives 5. A number out of range
    // and a lone surrogate are given by their first byte instead: the minus sign of -1e400 is at
    // 4.
    const Case cases[] = {
        {"{\"a\": 1,,}", What::Syntax, 8, "unexpected ','; expected a quoted key"},
        {"{\"a\" 1}", What::Syntax, 5, "unexpected '1'; expected ':'"},
        {"[1, 2", What::Syntax, 5, "unexpected the end of the text; expected ',' or ']'"},
        {"[1 2]", What::Syntax, 3, "expected ',' or ']'"},
        {"{\"a\": 1 \"b\"}", What::Syntax, 8, "expected ',' or '}'"},
        {"[tru]", What::Syntax, 4, "unexpected ']'"},
        {"[01]", What::Syntax, 2, "unexpected '1'"},
        {"[1.]", What::Syntax, 3, "expected a digit"},
        {"\"a\\qb\"", What::Syntax, 3, "expected an escape"},
        {"\"a\x01\"", What::Syntax, 2, "control character"},
        {"\"\xC3(\"", What::Syntax, 2, "UTF-8"},
        {"\"\\uDC00\"", What::Syntax, 1, "surrogate"},
        {"\"abc", What::Syntax, 4, "closing"},
        {"1 2", What::Syntax, 2, "expected the end of the text"},
        {"[0, -1e400]", What::NumberOutOfRange, 4, "-1e400"},
        {deep, What::TooDeep, 128, ""},
    };
    for (const Case& c : cases) {
        Document doc;
        engine::content::ReadError error;
        ASSERT_FALSE(doc.parse(c.text, 128, &error)) << c.text;
        EXPECT_EQ(error.what, c.what) << c.text;
        EXPECT_EQ(error.offset, c.offset) << c.text;
        // An empty expected message is found in any string, so the nesting case checks just the
        // kind and the offset.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << ": " << error.message;
    }
}

TEST(ContentFile, ReadsAFileOrNamesItWithLineAndColumn) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("at-content-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::string text;  // empty: no file
        std::string problem;  // empty: read
    };
    // Lines and columns count from 1. In broken.json the second line starts with two spaces, "A"
    // fills columns 3 to 5, and the unexpected "B" begins at column 7.
    const Case cases[] = {
        {"good.json", "{\"scenes\": [\"A\", \"B\"]}", ""},
        {"broken.json", "{\"scenes\": [\n  \"A\" \"B\"]}", "broken.json: syntax error at line 2, column 7: "},
        {"huge.json", "[1e999]", "huge.json: number out of range at line 1, column 2: 1e999"},
        {"missing.json", "", "missing.json: cannot read the file"},
    };
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the read below.
        if (!c.text.empty()) std::ofstream(path) << c.text;
        std::string problem;
        const auto json = engine::content::read_json_file(path, problem);
        if (c.problem.empty()) {
            ASSERT_TRUE(json) << c.name << ": " << problem;
            EXPECT_EQ(*json, Json::parse(c.text)) << c.name;
        } else {
            EXPECT_FALSE(json) << c.name;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(ContentDocument, FindsMembersAndKeepsTextsOfTheFile) {
    // The members are out of alphabetical order, and one key is written with an escape.
    const std::string text = R"({"m": 1, "e\u00e9": 2, "b": [1, 2, 3], "a": "plain", "l": 5, "k": 6, "j": 7, "i": 8, "h": 9})";
    Document doc;
    ASSERT_TRUE(doc.parse(text, 128));
    const auto& root = doc.root();
    ASSERT_TRUE(root.find("a"));
    EXPECT_EQ(root.find("a")->text(), "plain");
    // The text of "a" has no escapes and must point into the source string itself. That string
    // therefore has to stay alive and unchanged for as long as such texts are used.
    EXPECT_GE(root.find("a")->text().data(), text.data());  // not copied
    EXPECT_LT(root.find("a")->text().data(), text.data() + text.size());
    ASSERT_TRUE(root.find("e\xC3\xA9"));
    EXPECT_EQ(root.find("e\xC3\xA9")->unsigned_integer(), 2u);
    ASSERT_TRUE(root.find("h"));
    EXPECT_EQ(root.find("b")->size(), 3u);
    EXPECT_FALSE(root.find("c"));
    EXPECT_FALSE(root.find("b")->find("a"));  // not an object
}

}  // namespace
