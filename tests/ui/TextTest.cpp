// Number text, size mark-up, font measuring and line layout.
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/NumberText.h"
#include "engine/ui/TextMarkup.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <limits>

#include <cstring>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace engine;

// Checks the text path from numbers and tagged strings to laid-out glyphs, then the font atlas
// behind them. Mark-up is parsed into styled runs, and those runs are what the font lays out in a
// box, so the layout tests go through the parser too. The log and the atlas cache path are shared
// by the whole process: tests that count errors clear the log first, and tests that set a cache
// path reset it before they end. The layout tests share one loaded font, while the cache and
// release tests load their own.
TEST(NumberText, DefaultNumberText) {
    struct Case {
        double value;
        const char* text;
    };
    // The rows pin rounding to seven significant digits: 1234567.8 becomes 1234568, and 12345678
    // becomes 12345680 with a zero filling the lost place. Trailing zeros go, negative zero loses
    // its sign, and very large values switch to exponent form.
    const Case cases[] = {
        {2, "2"},
        {0.9, "0.9"},
        {0.9f, "0.9"},  // a float's binary error does not show
        {-1, "-1"},
        {0.1 + 0.2, "0.3"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {100, "100"},
        {1234567, "1234567"},
        {1234567.8, "1234568"},
        {12345678, "12345680"},
        {3.14159265, "3.141593"},
        {0.000123456789, "0.0001234568"},
        {-2.50, "-2.5"},
        {1e20, "1e+20"},
    };
    for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(TextMarkup, SizeTagsMakeRuns) {
    TextStyle base;
    base.size = 20;
    // Copies the base style and changes only the size, so a run that altered any other compared
    // part of the style would not match.
    auto sized = [&](float s) {
        TextStyle t = base;
        t.size = s;
        return t;
    };
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Sizes nest like a stack. In the a-to-e row, c is drawn at 40, closing that tag returns d to
    // 30, and closing the next returns e to the base 20. A tag that cannot be read stays in the
    // text as typed, and a run without characters is not emitted.
    const std::vector<Case> cases = {
        {"plain", {{"plain", base}}},
        {"", {}},
        {"<size=35>42%</size>", {{"42%", sized(35)}}},
        {"Level <size=50>3</size> done", {{"Level ", base}, {"3", sized(50)}, {" done", base}}},
        {"a<size=30>b<size=40>c</size>d</size>e",
         {{"a", base}, {"b", sized(30)}, {"c", sized(40)}, {"d", sized(30)}, {"e", base}}},
        {"x<size=50>y", {{"x", base}, {"y", sized(50)}}},                      // unclosed: to the end
        {"</size>z", {{"</size>z", base}}},                                     // nothing to close
        {"<size=abc>q", {{"<size=abc>q", base}}},                               // not a size
        {"<size=>q", {{"<size=>q", base}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", base}}},
        {"<size=10>", {}},                                                      // only a tag
        {"<size=12.5>s", {{"s", sized(12.5f)}}},
        {"<i>k</i>", {{"<i>k</i>", base}}},                                     // unknown tags show
    };
    for (const Case& c : cases) EXPECT_EQ(parse_markup(c.text, base), c.runs) << c.text;
}

TEST(TextMarkup, BoldAndColourTags) {
    TextStyle base;
    // Grey, so the white expected of the third run can come only from its own tag and not from the
    // base.
    base.color = {0.5f, 0.5f, 0.5f, 1.0f};
    const auto runs = parse_markup("<b>B</b><color=#ff000080>R</color><color=white>W</color><color=#zz>", base);
    // Stops the test here if the count is off, since the lines below index four runs: the three
    // tagged letters and the malformed tag kept as text.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(runs[0].style.bold);
    // The last two hex digits are alpha: 80 is 128, so the expected value is 128 / 255, about
    // 0.502.
    EXPECT_EQ(runs[1].style.color, glm::vec4(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
    EXPECT_EQ(runs[2].style.color, glm::vec4(1.0f));
    EXPECT_EQ(runs[3].text, "<color=#zz>");
    EXPECT_EQ(strip_markup("<size=35>42%</size> of <b>all</b>"), "42% of all");
}

TEST(Utf8, DecodeAndPop) {
    // The three characters take one, two and three bytes, so six bytes decode to three code
    // points.
    EXPECT_EQ(decode_utf8("aé€"), (std::u32string{U'a', U'é', U'€'}));
    // C3 opens a two-byte sequence whose second byte is absent. The result is one replacement
    // character; the string is built from a count and a character.
    EXPECT_EQ(decode_utf8("\xC3"), std::u32string(1, 0xFFFD)) << "cut short";
    // The literal is split because a hex escape would otherwise take the letter a as another
    // digit. A byte that cannot start a character costs one replacement, and decoding resumes at
    // the next byte.
    EXPECT_EQ(decode_utf8("\xFF" "a"), (std::u32string{0xFFFD, U'a'}));
    std::string s = "aé";
    // Removes both bytes of the last character; dropping a single byte would leave a broken
    // sequence behind.
    pop_utf8(s);
    EXPECT_EQ(s, "a");
    EXPECT_EQ(utf8_length("aé€"), 3u);
}

class FontTest : public ::testing::Test {
protected:
    static const Font& font() {
        // Fetched on first use and held until the process ends, so the reference returned stays
        // valid and the tests of this fixture share one font.
        static const std::shared_ptr<Font> f = Font::shared_default();
        return *f;
    }
    // Sends the text through the mark-up parser first, so tests can pass tags. The size given here
    // is only the base that a size tag overrides.
    static TextLayout lay(const std::string& text, glm::vec2 box, int align, bool wrap = true, float size = 32) {
        TextStyle s;
        s.size = size;
        LayoutOptions o;
        o.box = box;
        o.alignment = align;
        o.wrap = wrap;
        return font().layout(parse_markup(text, s), o);
    }
};

TEST_F(FontTest, AtlasIsBakedFromDejaVu) {
    ASSERT_TRUE(font().loaded());
    // One byte per pixel, with no padding between rows.
    EXPECT_EQ(font().atlas_pixels().size(),
              static_cast<std::size_t>(font().atlas_width()) * static_cast<std::size_t>(font().atlas_height()));
    EXPECT_GT(font().atlas_version(), 0);
    // Some glyph pixels are inked.
    std::size_t inked = 0;
    // Each comparison adds 0 or 1, so this counts pixels of more than half coverage. An atlas of
    // the right size but left blank would fail below.
    for (unsigned char p : font().atlas_pixels()) inked += p > 128;
    EXPECT_GT(inked, 10000u);
}

TEST_F(FontTest, MeasuringScalesWithSize) {
    const float w32 = font().text_width("Hello", 32);
    EXPECT_GT(w32, 32.0f);
    EXPECT_NEAR(font().text_width("Hello", 64), 2 * w32, 1e-3);
    // A line's width is the plain sum of its advances, with no kerning between this pair. Code
    // that places characters one by one by their advance relies on this.
    EXPECT_NEAR(font().text_width("ab", 32), font().advance('a', 32) + font().advance('b', 32), 1e-4);
    EXPECT_NEAR(font().text_width("ab\nabcd", 32), font().text_width("abcd", 32), 1e-4) << "the widest line";
    EXPECT_GT(font().text_width("Hello", 32, /*bold=*/true), w32);
    EXPECT_GT(font().line_height(32), 32.0f);
}

TEST_F(FontTest, WrapsAtWordsWithinTheWidth) {
    // Measuring the first word gives a box that holds it with 5 pixels to spare but has no room
    // for the second word beside it, whatever the font's exact metrics.
    const float word = font().text_width("transport", 32);
    const TextLayout one = lay("transport animals", {10000, 500}, UpperLeft);
    EXPECT_EQ(one.lines, 1);
    const TextLayout two = lay("transport animals", {word + 5, 500}, UpperLeft);
    EXPECT_EQ(two.lines, 2);
    EXPECT_LE(two.size.x, word + 5);
    // A glyph's rect is a position followed by a size, so x + z is its right edge.
    for (const LaidGlyph& g : two.glyphs) EXPECT_LE(g.rect.x + g.rect.z, word + 5 + 1e-3);
    // Two newlines in a row leave an empty line, and it counts: a, nothing, b makes three.
    const TextLayout hard = lay("a\n\nb", {10000, 500}, UpperLeft);
    EXPECT_EQ(hard.lines, 3);
    EXPECT_EQ(lay("unbreakableword", {40, 500}, UpperLeft).lines > 1, true) << "a long word breaks anywhere";
    EXPECT_EQ(lay("no wrap here", {40, 500}, UpperLeft, /*wrap=*/false).lines, 1);
}

TEST_F(FontTest, HugeTextsLayOutNoMoreThanTheCap) {
    // A ten-megabyte name from a save file, in one run and split over runs by mark-up, in
    // one- and multi-byte characters.
    const std::string ascii(10'000'000, 'W');
    std::string wide;
    // Two bytes per character, so a limit counted in bytes would yield fewer glyphs than the cap
    // expected below.
    for (int i = 0; i < 1'000'000; ++i) wide += "\xC3\xA9";  // é
    // The cap has to hold across runs: counted afresh for each of these two runs, it would let
    // through more glyphs in total than the cap.
    const std::string runs = "<b>" + std::string(6000, 'a') + "</b>" + std::string(6000, 'b');
    // Pointers, because a list of strings would copy the ten-megabyte text.
    for (const std::string* text : std::vector<const std::string*>{&ascii, &wide, &runs}) {
        const TextLayout l = lay(*text, {400, 60}, UpperLeft, /*wrap=*/false);
        EXPECT_EQ(l.glyphs.size(), Font::kMaxLayoutChars);
        EXPECT_EQ(l.lines, 1);
    }
    // What a screen shows is untouched.
    EXPECT_EQ(lay("Ada Lovelace", {400, 60}, UpperLeft).glyphs.size(), 11u);
}

TEST_F(FontTest, NineWayAlignment) {
    const glm::vec2 box(400, 200);
    auto bounds = [](const TextLayout& l) {
        // Starts inside out so that the first glyph sets all four sides. The result holds two
        // corners, unlike a glyph's rect, which holds a corner and a size.
        glm::vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
        for (const LaidGlyph& g : l.glyphs) {
            b.x = std::min(b.x, g.rect.x);
            b.y = std::min(b.y, g.rect.y);
            b.z = std::max(b.z, g.rect.x + g.rect.z);
            b.w = std::max(b.w, g.rect.y + g.rect.w);
        }
        return b;
    };
    const glm::vec4 ul = bounds(lay("Hi", box, UpperLeft));
    const glm::vec4 mc = bounds(lay("Hi", box, MiddleCenter));
    const glm::vec4 lr = bounds(lay("Hi", box, LowerRight));
    EXPECT_LT(ul.x, 10.0f);
    EXPECT_LT(ul.y, 20.0f);
    // The tolerances allow for ink that does not sit exactly in the middle of its line; neither
    // letter of this text reaches below the baseline, so the vertical one is wider.
    EXPECT_NEAR((mc.x + mc.z) / 2, 200.0f, 6.0f);
    EXPECT_NEAR((mc.y + mc.w) / 2, 100.0f, 12.0f);
    EXPECT_GT(lr.z, 390.0f);
    EXPECT_GT(lr.w, 180.0f);
}

TEST_F(FontTest, SizedRunsGrowTheirLine) {
    const TextLayout small = lay("42%", {400, 200}, UpperLeft);
    const TextLayout big = lay("<size=64>42</size>%", {400, 200}, UpperLeft);
    // The tallest run sets the height of the line: 64 against the base 32 doubles it, although the
    // percent sign stays at 32.
    EXPECT_NEAR(big.size.y, 2 * small.size.y, 1e-3);
    ASSERT_EQ(big.glyphs.size(), 3u);
    // The factors multiply to 1.35, so the digit at size 64 must be over 1.35 times as tall as the
    // percent sign at 32.
    EXPECT_GT(big.glyphs[0].rect.w, 1.5f * big.glyphs[2].rect.w * 0.9f);
}

TEST(FontMissing, LogsOnceAndDrawsBoxes) {
    Log::clear();
    Font f;
    EXPECT_FALSE(f.load("/no/such/font.ttf", "/no/such/bold.ttf"));
    // Both paths are missing, yet a failed load reports one error in all.
    EXPECT_EQ(Log::error_count(), 1);
    EXPECT_TRUE(Log::contains("/no/such/font.ttf"));
    TextStyle s;
    s.size = 20;
    LayoutOptions o;
    o.box = {200, 50};
    const TextLayout l = f.layout(parse_markup("ab c", s), o);
    ASSERT_EQ(l.glyphs.size(), 3u);
    // Boxes use texture 0, not the atlas, and the space still gets no box. Text keeps its place
    // and width, so a screen without its font can still be laid out.
    for (const LaidGlyph& g : l.glyphs) EXPECT_EQ(g.texture, 0);
    EXPECT_GT(f.text_width("abc", 20), 0.0f);
    Log::clear();
}

// The atlas kept between runs: a second load reads it and lays texts out exactly as a bake
// does; a kept file that is damaged, or was baked from other files, is baked over.
TEST(FontCache, KeptAtlasMatchesABakeAndBadFilesAreBakedOver) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time apart, and clearing the directory
    // makes the first load below a real bake.
    const fs::path dir = fs::temp_directory_path() / ("at-font-cache-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path file = dir / "font-atlas.bin";
    // Set before any load, because load is what reads and writes the kept file. The directory does
    // not exist yet; the first load has to create it.
    Font::set_cache_file(file);

    // The text uses both faces and characters outside ASCII, so the comparison reaches beyond the
    // basic letters of one face.
    auto layout_of = [](const Font& f) {
        TextStyle s;
        s.size = 30;
        LayoutOptions o;
        o.box = {300, 200};
        return f.layout(parse_markup("Sheep <b>level</b> 2 – 1:08 ★ €", s), o);
    };
    auto same = [&](const Font& a, const Font& b) {
        EXPECT_EQ(a.atlas_width(), b.atlas_width());
        EXPECT_EQ(a.atlas_height(), b.atlas_height());
        EXPECT_TRUE(a.atlas_pixels() == b.atlas_pixels());
        EXPECT_EQ(a.line_height(20, true), b.line_height(20, true));
        const TextLayout la = layout_of(a), lb = layout_of(b);
        // An assertion inside a lambda leaves only the lambda. That is enough to keep the loop
        // below from indexing past the shorter list.
        ASSERT_EQ(la.glyphs.size(), lb.glyphs.size());
        for (std::size_t i = 0; i < la.glyphs.size(); ++i) {
            EXPECT_EQ(la.glyphs[i].rect, lb.glyphs[i].rect) << i;
            EXPECT_EQ(la.glyphs[i].uv, lb.glyphs[i].uv) << i;
            EXPECT_EQ(la.glyphs[i].texture, lb.glyphs[i].texture) << i;
        }
    };

    Font baked;
    ASSERT_TRUE(baked.load(Font::kRegularPath, Font::kBoldPath));
    ASSERT_TRUE(fs::exists(file));
    const auto kept_size = fs::file_size(file);
    Font read;
    ASSERT_TRUE(read.load(Font::kRegularPath, Font::kBoldPath));
    same(baked, read);

    // The stream closes when the lambda returns, before the loop below truncates and rewrites the
    // same file.
    const std::string full = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Places in the file: magic, key length, key, width, height, then the first face's ascent,
    // descent and line gap, then its glyphs (4 texture floats, offset, size, advance, present).
    std::uint32_t key_size = 0;
    std::memcpy(&key_size, full.data() + 4, sizeof key_size);
    // The 16 bytes are four 4-byte fields: magic, key length, width and height. The key lies among
    // them, hence its length is added.
    const std::size_t kAscent = 16 + key_size;
    const std::size_t kFirstGlyph = kAscent + 12;
    // Takes the bytes by value, so each damaged variant starts from an intact copy.
    const auto with_float = [](std::string bytes, std::size_t at, float v) {
        std::memcpy(bytes.data() + at, &v, sizeof v);
        return bytes;
    };
    // Within a glyph the texture floats fill bytes 0 to 15, the offset starts at 16, the size at
    // 24 and the advance at 32. Values such as 3e38 are finite, so a check for NaN and infinity
    // alone would let them pass; the range has to be checked too.
    const std::string damaged[] = {
        "",
        "garbage",
        full.substr(0, full.size() / 2),                 // cut short
        full + "x",                                      // one byte too many
        std::string(4, 'T') + full.substr(4),            // wrong magic
        full.substr(0, 8) + "X" + full.substr(9),        // another key
        with_float(full, kAscent, std::numeric_limits<float>::quiet_NaN()),
        with_float(full, kAscent, 3e38f),
        with_float(full, kAscent + 8, -3e38f),                     // line gap
        with_float(full, kFirstGlyph + 16 + 16, std::numeric_limits<float>::quiet_NaN()),  // advance
        with_float(full, kFirstGlyph + 16, -3e38f),                // offset
        with_float(full, kFirstGlyph + 16 + 8, std::numeric_limits<float>::infinity()),  // size
        with_float(full, kFirstGlyph, std::numeric_limits<float>::quiet_NaN()),  // texture place
        with_float(full, kFirstGlyph + 4, 2.5f),                   // texture place off the atlas
    };
    for (const std::string& bad : damaged) {
        // The temporary stream is flushed and closed at the end of this statement, so load sees
        // the damaged bytes complete.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        Log::clear();
        Font f;
        ASSERT_TRUE(f.load(Font::kRegularPath, Font::kBoldPath)) << bad.size();
        same(baked, f);
        // A bad kept file is an ordinary reason to bake again and is not logged as an error.
        EXPECT_EQ(Log::error_count(), 0);
        // Shows the rewrite for variants that changed the length; for those of equal length, the
        // comparison with the baked font above is what counts.
        EXPECT_EQ(fs::file_size(file), kept_size) << "baked over: " << bad.size();
    }

    // Baked from other files (here the bold face for both): its own atlas, not the kept one.
    Font other;
    ASSERT_TRUE(other.load(Font::kBoldPath, Font::kBoldPath));
    // The first letter is set in the regular face, which here comes from the bold file, so its
    // place in the atlas differs. Equal places would mean the kept atlas had been taken despite
    // the different source.
    EXPECT_NE(layout_of(other).glyphs.front().uv, layout_of(baked).glyphs.front().uv);

    // The path outlives this test, so it is reset before the directory goes; later loads would
    // otherwise still use it.
    Font::set_cache_file({});
    fs::remove_all(dir);
}

// A renderer drops the atlas's pixels once uploaded: they come back identical on the next ask,
// read from the kept file or baked again, and the version stays (so nothing uploads twice).
TEST(FontAtlas, ReleasedPixelsComeBackIdentical) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("at-font-release-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Font baked;
    ASSERT_TRUE(baked.load(Font::kRegularPath, Font::kBoldPath));
    // A copy that stays put for both passes below, whatever the fonts do with their own pixels.
    const std::vector<unsigned char> first = baked.atlas_pixels();

    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept file" : "baked again");
        // Set before the load on each pass. The first pass has no kept file, so released pixels
        // can only come from baking again.
        Font::set_cache_file(kept ? dir / "font-atlas.bin" : fs::path());
        Font f;
        ASSERT_TRUE(f.load(Font::kRegularPath, Font::kBoldPath));
        const int version = f.atlas_version();
        const float width = f.text_width("Sheep level 1", 24, true);
        f.release_atlas_pixels();
        EXPECT_FALSE(f.atlas_pixels_resident());
        EXPECT_EQ(f.text_width("Sheep level 1", 24, true), width);  // measuring needs no pixels
        EXPECT_EQ(f.atlas_version(), version);
        // Asking for the pixels is what brings them back, so the resident check has to follow this
        // line.
        EXPECT_TRUE(f.atlas_pixels() == first);
        EXPECT_TRUE(f.atlas_pixels_resident());
        // Released twice and asked again: still the same.
        f.release_atlas_pixels();
        f.release_atlas_pixels();
        EXPECT_TRUE(f.atlas_pixels() == first);
    }

    // The fallback atlas of a font that failed to load is kept as it is.
    Log::clear();
    Font missing;
    EXPECT_FALSE(missing.load("/no/such/font.ttf", "/no/such/bold.ttf"));
    // Releasing does nothing here: with neither font file readable, there is no source to restore
    // the single pixel from.
    missing.release_atlas_pixels();
    EXPECT_TRUE(missing.atlas_pixels_resident());
    EXPECT_EQ(missing.atlas_pixels().size(), 1u);
    Log::clear();

    Font::set_cache_file({});
    fs::remove_all(dir);
}
