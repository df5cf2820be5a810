/*
 * Builds the JSON tree inside the document's arena, looks members up in it and converts it back to
 * the library's type. Document::parse runs a Reader over the text by recursive descent; children
 * of open arrays and objects wait on two shared stacks until their container closes, then move to
 * the arena as one block. Document::assign reaches the same layout from a library tree through
 * Reader::copy. The first failure is recorded in the Reader and travels up as false to parse,
 * which reports it and empties the document. Clearing, parsing or assigning again invalidates
 * Values and views taken from the document earlier.
 */
#include "engine/scene/ContentDocument.h"

#include "engine/core/Utf8.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::content {

const Value* Value::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    const Member* first = members_;
    const Member* last = members_ + size_;
    // Up to 8 members are compared one after another; larger objects use a binary search, which
    // works only because object() and copy() leave members sorted by key.
    if (size_ <= 8) {
        for (const Member* m = first; m != last; ++m)
            if (m->key == key) return &m->value;
        return nullptr;
    }
    // lower_bound gives the first key not less than the wanted one, which may be a different key
    // or the end. Searching b among a, c, d and so on lands on c, so the key is compared once more
    // before its value is returned.
    const Member* at =
        std::lower_bound(first, last, key, [](const Member& m, std::string_view k) { return m.key < k; });
    return at != last && at->key == key ? &at->value : nullptr;
}

nlohmann::json Value::to_json() const {
    switch (kind_) {
        case Kind::Null:
            return nullptr;
        case Kind::Boolean:
            return b_;
        case Kind::Integer:
            return i_;
        case Kind::Unsigned:
            return u_;
        case Kind::Float:
            return d_;
        case Kind::Text:
            return std::string(text());
        case Kind::Array: {
            // Starting from an explicit array keeps an empty one as [] on output; a
            // default-constructed json would be null.
            nlohmann::json a = nlohmann::json::array();
            a.get_ref<nlohmann::json::array_t&>().reserve(size_);
            for (const Value& v : *this) a.push_back(v.to_json());
            return a;
        }
        case Kind::Object: {
            nlohmann::json o = nlohmann::json::object();
            for (const Member* m = members_begin(); m != members_end(); ++m)
                o.emplace(std::string(m->key), m->value.to_json());
            return o;
        }
    }
    return nullptr;
}

// Converts the whole subtree on each call and gives compact text without line breaks.
std::string Value::dump() const { return to_json().dump(); }

// Reads one text into its document. Recursion goes no deeper than the nesting limit.
class Reader {
public:
    Reader(Document& doc, std::string_view text, int max_depth)
        : doc_(doc), p_(text.data()), end_(text.data() + text.size()), max_depth_(max_depth) {}

    bool run(Value& out) {
        // The cast matters where char is signed: a plain comparison of *p_ with 0xEF would then
        // never match.
        if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {  // a byte order mark
            if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF)
                return fail(p_, "a byte order mark or a value");
            p_ += 3;
        }
        skip_space();
        if (!value(out)) return false;
        skip_space();
        // Only a NUL that follows the root value and its white space ends the input this way;
        // whatever comes after it is not looked at.
        if (p_ == end_ || *p_ == '\0') return true;  // the library reads a NUL as the end of its input
        return fail(p_, "the end of the text");
    }

    // Where reading stopped and why: the first failure, which is the innermost one.
    void error(std::string_view text, ReadError& out) const {
        out.what = what_;
        // The offset is a pointer difference, so text has to be the same view the Reader was built
        // with.
        out.offset = fail_at_ ? static_cast<std::size_t>(fail_at_ - text.data()) : 0;
        if (what_ == ReadError::What::NumberOutOfRange) {
            // The message is the number as written, for example 1e999, taken from its first
            // character up to token_end_.
            out.message = std::string(fail_at_, token_end_);
            return;
        }
        if (what_ == ReadError::What::TooDeep) {
            // No wording is supplied for this case; a caller tells it from what and offset.
            out.message.clear();
            return;
        }
        std::string found;
        if (!fail_at_ || fail_at_ == end_) {
            found = "the end of the text";
        } else {
            const auto c = static_cast<unsigned char>(*fail_at_);
            // Printable ASCII is quoted as it stands; other bytes are shown in hex, so a stray tab
            // reads as byte 0x09 and cannot garble the message.
            if (c >= 0x20 && c < 0x7F)
                found = std::string("'") + static_cast<char>(c) + "'";
            else
                found = fmt::format("byte 0x{:02X}", c);
        }
        out.message = fmt::format("unexpected {}; expected {}", found, expected_ ? expected_ : "a value");
    }

    // Rebuilds a library value in doc's arena, recursing into children. Texts and keys are copied
    // too, so the result does not depend on j afterwards.
    static Value copy(Document& doc, const nlohmann::json& j) {
        Value v;
        switch (j.type()) {
            case nlohmann::json::value_t::null:
            case nlohmann::json::value_t::discarded:
            case nlohmann::json::value_t::binary:
                // Binary and discarded values have no counterpart in Kind and become Null, as v
                // starts out.
                break;
            case nlohmann::json::value_t::boolean:
                v.kind_ = Kind::Boolean;
                v.b_ = j.get<bool>();
                break;
            case nlohmann::json::value_t::number_integer:
                v.kind_ = Kind::Integer;
                v.i_ = j.get<std::int64_t>();
                break;
            case nlohmann::json::value_t::number_unsigned:
                v.kind_ = Kind::Unsigned;
                v.u_ = j.get<std::uint64_t>();
                break;
            case nlohmann::json::value_t::number_float:
                v.kind_ = Kind::Float;
                v.d_ = j.get<double>();
                break;
            case nlohmann::json::value_t::string: {
                const std::string& s = j.get_ref<const std::string&>();
                v.kind_ = Kind::Text;
                v.s_ = store(doc, s);
                v.size_ = static_cast<std::uint32_t>(s.size());
                break;
            }
            case nlohmann::json::value_t::array: {
                auto* items = static_cast<Value*>(doc.allocate(sizeof(Value) * j.size()));
                std::size_t n = 0;
                // The arena hands out raw bytes, so elements are constructed in place. The block
                // is reserved before the recursion; later allocations may add chunks but do not
                // move it.
                for (const auto& e : j) new (&items[n++]) Value(copy(doc, e));
                v.kind_ = Kind::Array;
                v.items_ = items;
                v.size_ = static_cast<std::uint32_t>(n);
                break;
            }
            case nlohmann::json::value_t::object: {
                auto* members = static_cast<Member*>(doc.allocate(sizeof(Member) * j.size()));
                std::size_t n = 0;
                // The library iterates an object in key order with unique keys, so the block
                // already has the order find() needs and no sort follows.
                for (auto it = j.begin(); it != j.end(); ++it) {
                    const char* key = store(doc, it.key());
                    new (&members[n++]) Member{std::string_view(key, it.key().size()), copy(doc, it.value())};
                }
                v.kind_ = Kind::Object;
                v.members_ = members;
                v.size_ = static_cast<std::uint32_t>(n);
                break;
            }
        }
        return v;
    }

private:
    // Keeps the details of the first call only and returns false, so a caller can report and leave
    // in one statement. Both expected and token_end are stored as bare pointers and must outlive
    // the Reader's use of them.
    bool fail(const char* at, const char* expected, ReadError::What what = ReadError::What::Syntax,
              const char* token_end = nullptr) {
        if (!fail_at_) {
            fail_at_ = at;
            expected_ = expected;
            what_ = what;
            token_end_ = token_end;
        }
        return false;
    }

    static const char* store(Document& doc, std::string_view s) {
        char* at = static_cast<char*>(doc.allocate(s.size()));
        // On a fresh document a zero-byte allocation can return null, which memcpy must not be
        // given. The stored bytes have no terminating NUL; the length is kept beside the pointer.
        if (!s.empty()) std::memcpy(at, s.data(), s.size());
        return at;
    }

    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        // The failure points at the first byte that differs: for nulx that is x, at offset 3 of
        // the word. The position moves on only after the whole word matched.
        for (std::size_t i = 0; i < word.size(); ++i)
            if (p_ + i == end_ || p_[i] != word[i]) return fail(p_ + i, "a value");
        p_ += word.size();
        return true;
    }

    // Picks the reader from the first byte alone, with no backtracking; white space must already
    // be skipped. On failure out may be half written, and callers drop it.
    bool value(Value& out) {
        if (p_ == end_) return fail(p_, "a value");
        switch (*p_) {
            case '{':
                return object(out);
            case '[':
                return array(out);
            case '"': {
                std::string_view s;
                if (!text(s)) return false;
                out.kind_ = Kind::Text;
                out.s_ = s.data();
                out.size_ = static_cast<std::uint32_t>(s.size());
                return true;
            }
            case 't':
                out.kind_ = Kind::Boolean;
                out.b_ = true;
                return literal("true");
            case 'f':
                out.kind_ = Kind::Boolean;
                out.b_ = false;
                return literal("false");
            case 'n':
                out.kind_ = Kind::Null;
                return literal("null");
            default:
                // Characters that start no value also end up here, and number() refuses them with
                // the message "a value".
                return number(out);
        }
    }

    bool array(Value& out) {
        // Counted before the comparison and before p_ moves: with max_depth 1, [1] passes, while
        // [[1]] fails with the offset on the second bracket. The count is lowered only on success,
        // since a failure ends the whole read.
        if (++depth_ > max_depth_) return fail(p_, nullptr, ReadError::What::TooDeep);
        ++p_;
        skip_space();
        // An index rather than a pointer, because nested arrays push onto the same vector and may
        // reallocate it. In [1,[2,3]] the inner array starts at base 1, takes 2 and 3 off again
        // when it closes, and is then pushed as the outer array's second element.
        const std::size_t base = items_.size();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                Value v;
                if (!value(v)) return false;
                items_.push_back(v);
                skip_space();
                if (p_ != end_ && *p_ == ',') {
                    ++p_;
                    skip_space();
                    // The loop goes straight back to value(), so a trailing comma as in [1,] is
                    // refused at the closing bracket.
                    continue;
                }
                if (p_ != end_ && *p_ == ']') {
                    ++p_;
                    break;
                }
                return fail(p_, "',' or ']'");
            }
        }
        const std::size_t n = items_.size() - base;
        auto* items = static_cast<Value*>(doc_.allocate(sizeof(Value) * n));
        // Copying a Value copies its pointer and not what it points to, so nested blocks stay
        // where they are in the arena.
        if (n) std::memcpy(static_cast<void*>(items), items_.data() + base, sizeof(Value) * n);
        // Drops this array's elements so that the enclosing array's own are on top again and stay
        // contiguous.
        items_.resize(base);
        out.kind_ = Kind::Array;
        out.items_ = items;
        out.size_ = static_cast<std::uint32_t>(n);
        --depth_;
        return true;
    }

    bool object(Value& out) {
        if (++depth_ > max_depth_) return fail(p_, nullptr, ReadError::What::TooDeep);
        ++p_;
        skip_space();
        const std::size_t base = members_.size();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                // Checked on each round, so {"a":1,} fails at the brace: after a comma another key
                // has to follow.
                if (p_ == end_ || *p_ != '"') return fail(p_, "a quoted key");
                Member m;
                if (!text(m.key)) return false;
                skip_space();
                if (p_ == end_ || *p_ != ':') return fail(p_, "':'");
                ++p_;
                skip_space();
                if (!value(m.value)) return false;
                // Pushed only once its value is complete. Nested objects have by then removed
                // their members from the stack, so those of this object lie side by side from base
                // on.
                members_.push_back(m);
                skip_space();
                if (p_ != end_ && *p_ == ',') {
                    ++p_;
                    skip_space();
                    continue;
                }
                if (p_ != end_ && *p_ == '}') {
                    ++p_;
                    break;
                }
                return fail(p_, "',' or '}'");
            }
        }
        std::size_t n = members_.size() - base;
        auto* members = static_cast<Member*>(doc_.allocate(sizeof(Member) * n));
        std::uninitialized_copy(members_.begin() + static_cast<std::ptrdiff_t>(base), members_.end(), members);
        members_.resize(base);
        // Key order, a repeated key keeping its last value.
        const auto by_key = [](const Member& a, const Member& b) { return a.key < b.key; };
        bool ordered = true;
        // The test is strict, so two equal neighbours also count as unordered and reach the
        // duplicate removal below. Text already in strict key order skips both steps.
        for (std::size_t i = 1; i < n && ordered; ++i) ordered = members[i - 1].key < members[i].key;
        if (!ordered) {
            if (n <= 16) {  // insertion, stable like the sort below
                for (std::size_t i = 1; i < n; ++i) {
                    const Member m = members[i];
                    std::size_t at = i;
                    // Moves larger keys one place up until m fits. An equal key stops the loop,
                    // which keeps repeated keys in the order they were written.
                    for (; at > 0 && m.key < members[at - 1].key; --at) members[at] = members[at - 1];
                    members[at] = m;
                }
            } else {
                std::stable_sort(members, members + n, by_key);
            }
            // Equal keys are now neighbours with the latest last, so overwriting the kept one
            // leaves the final value. For b:1, a:2, b:3 the sort gives a:2, b:1, b:3 and this pass
            // leaves a:2, b:3 with n = 2. The freed slots stay unused in the arena.
            std::size_t kept = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (kept > 0 && members[kept - 1].key == members[i].key)
                    members[kept - 1] = members[i];
                else
                    members[kept++] = members[i];
            }
            n = kept;
        }
        out.kind_ = Kind::Object;
        out.members_ = members;
        out.size_ = static_cast<std::uint32_t>(n);
        --depth_;
        return true;
    }

    // One well-formed UTF-8 sequence of two bytes or more at p_, as the library checks it.
    bool utf8() {
        const char* bad = nullptr;
        // A length of 0 means the sequence was refused, and bad then marks the byte to report.
        const std::size_t n = utf8_sequence_length(p_, end_, &bad);
        if (n == 0) return fail(bad, "well-formed UTF-8");
        p_ += n;
        return true;
    }

    // Reads four digits in either case, shifting the earlier ones up by 4 bits each time: 00e9
    // becomes 0xE9. Since p_ is already past the character when it is judged, the failure is put
    // at p_ - 1.
    bool hex4(unsigned& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            if (p_ == end_) return fail(p_, "four hex digits after \\u");
            const char c = *p_++;
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail(p_ - 1, "four hex digits after \\u");
        }
        return true;
    }

    // A quoted text at p_; it points into the file's text unless it has escapes.
    bool text(std::string_view& out) {
        // Skips the opening quote, which the caller has checked.
        ++p_;
        const char* start = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                // No backslash was met, so the view covers the source bytes directly and nothing
                // is allocated.
                out = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            // Leaves p_ on the backslash; the second loop starts with it after the part already
            // read has been copied.
            if (c == '\\') break;
            if (c < 0x20) return fail(p_, "a control character escaped in a text");
            if (c < 0x80)
                ++p_;
            else if (!utf8())
                return false;
        }
        if (p_ == end_) return fail(p_, "the closing '\"' of a text");
        scratch_.assign(start, p_);
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                // Unescaped text is moved to the arena because scratch_ is overwritten by the next
                // text that has escapes.
                char* at = static_cast<char*>(doc_.allocate(scratch_.size()));
                if (!scratch_.empty()) std::memcpy(at, scratch_.data(), scratch_.size());
                out = std::string_view(at, scratch_.size());
                return true;
            }
            if (c == '\\') {
                if (++p_ == end_) return fail(p_, "an escape after '\\'");
                switch (*p_++) {
                    case '"': scratch_.push_back('"'); break;
                    case '\\': scratch_.push_back('\\'); break;
                    case '/': scratch_.push_back('/'); break;
                    case 'b': scratch_.push_back('\b'); break;
                    case 'f': scratch_.push_back('\f'); break;
                    case 'n': scratch_.push_back('\n'); break;
                    case 'r': scratch_.push_back('\r'); break;
                    case 't': scratch_.push_back('\t'); break;
                    case 'u': {
                        unsigned cp = 0;
                        if (!hex4(cp)) return false;
                        // Code points above 0xFFFF are written as two escapes, and a high half
                        // must be followed at once by a low one.
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                                return fail(p_, "the low half of a surrogate pair");
                            p_ += 2;
                            unsigned low = 0;
                            if (!hex4(low)) return false;
                            // After hex4, p_ is six characters past the start of the escape, so p_
                            // - 6 points at its backslash.
                            if (low < 0xDC00 || low > 0xDFFF) return fail(p_ - 6, "the low half of a surrogate pair");
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                            return fail(p_ - 6, "a surrogate pair's high half first");
                        }
                        append_utf8(scratch_, cp);
                        break;
                    }
                    default:
                        return fail(p_ - 1, "an escape: one of \\\" \\\\ / b f n r t u");
                }
                continue;
            }
            if (c < 0x20) return fail(p_, "a control character escaped in a text");
            if (c < 0x80) {
                scratch_.push_back(static_cast<char>(c));
                ++p_;
                continue;
            }
            const char* from = p_;
            // Multi-byte characters are checked first and then copied whole, so scratch_ receives
            // only accepted sequences.
            if (!utf8()) return false;
            scratch_.append(from, p_);
        }
        return fail(p_, "the closing '\"' of a text");
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // A number as the library reads it: without fraction or exponent an integer (negative ones
    // signed, others unsigned) when it fits 64 bits, otherwise floating point.
    bool number(Value& out) {
        const char* start = p_;
        // Reading *p_ needs no end check here because value() has made it.
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        // A leading zero ends the integer part. In 012 the number read is 0, and the caller then
        // refuses the 1 that follows.
        if (p_ != end_ && *p_ == '0') {
            ++p_;
        } else if (p_ != end_ && *p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && digit(*p_)) ++p_;
        } else {
            return fail(p_, "a value");
        }
        bool fraction = false;
        if (p_ != end_ && *p_ == '.') {
            fraction = true;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return fail(p_, "a digit");
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            fraction = true;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return fail(p_, "a digit");
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (!fraction) {
            std::uint64_t v = 0;
            bool fits = true;
            for (const char* d = start + (negative ? 1 : 0); d != p_; ++d) {
                const auto n = static_cast<std::uint64_t>(*d - '0');
                // Tests before multiplying whether v * 10 + n would pass UINT64_MAX. At the last
                // digit of 18446744073709551615 v equals the limit and fits; with a final 6 the
                // limit is one lower and the number becomes floating point.
                if (v > (UINT64_MAX - n) / 10) {
                    fits = false;
                    break;
                }
                v = v * 10 + n;
            }
            if (fits && !negative) {
                out.kind_ = Kind::Unsigned;
                out.u_ = v;
                return true;
            }
            // Negative numbers reach down to -9223372036854775808, whose magnitude is one more
            // than INT64_MAX. That case is set directly, since negating it as a signed value would
            // overflow. Anything lower falls through to floating point, and -0 becomes the integer
            // 0.
            if (fits && v <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
                out.kind_ = Kind::Integer;
                out.i_ = v == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<std::int64_t>(v);
                return true;
            }
        }
        double d = 0;
        const auto [ptr, ec] = std::from_chars(start, p_, d);
        // from_chars reports results that are too small as well as too large as out of range and
        // leaves d unchanged. strtod tells them apart: 1e-400 gives zero and is accepted, 1e400
        // gives infinity and is refused below. It needs a terminated string, hence the copy.
        if (ec != std::errc() || ptr != p_) {
            const std::string token(start, p_);
            d = std::strtod(token.c_str(), nullptr);
        }
        if (!std::isfinite(d)) return fail(start, nullptr, ReadError::What::NumberOutOfRange, p_);
        out.kind_ = Kind::Float;
        out.d_ = d;
        return true;
    }

    Document& doc_;
    // The text need not end in a NUL, so the position is compared with end_ before it is read.
    const char* p_;
    const char* end_;
    int max_depth_;
    // Number of arrays and objects currently open.
    int depth_ = 0;
    // Finished children of all arrays still open, outermost first; members_ does the same for
    // objects. One vector for all levels keeps its capacity, so small arrays need no buffer of
    // their own.
    std::vector<Value> items_;
    std::vector<Member> members_;
    // One buffer is enough because texts do not nest; its content matters only within a single
    // text() call.
    std::string scratch_;
    // Null until something fails, which is also how fail() recognises the first failure.
    const char* fail_at_ = nullptr;
    const char* expected_ = nullptr;
    const char* token_end_ = nullptr;
    ReadError::What what_ = ReadError::What::Syntax;
};

Document::Document() = default;
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

// Hands out uninitialised memory that is released only with its chunk. No destructors are run,
// which suits Value and Member because both are trivially destructible.
void* Document::allocate(std::size_t bytes) {
    // Rounding up to a multiple of 8, so 13 bytes take 16, keeps the next block aligned for the
    // pointers and 64-bit numbers stored in it.
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > left_) {
        // A request larger than the planned chunk gets one of its own size. What was left of the
        // previous chunk is given up, while blocks already handed out stay where they are.
        const std::size_t size = std::max(bytes, next_chunk_);
        chunks_.emplace_back(new char[size]);
        free_ = chunks_.back().get();
        left_ = size;
        // Later chunks double up to 4 MiB. A first chunk sized for a large text may be bigger; the
        // one after it is then limited to 4 MiB.
        next_chunk_ = std::min<std::size_t>(next_chunk_ * 2, 4u << 20);
    }
    void* at = free_;
    free_ += bytes;
    left_ -= bytes;
    return at;
}

void Document::clear() {
    chunks_.clear();
    free_ = nullptr;
    left_ = 0;
    // The root may point into the chunks just freed, so it has to be reset with them. next_chunk_
    // is left alone; parse and assign set it right after this call.
    root_ = Value();
}

bool Document::parse(std::string_view text, int max_depth, ReadError* error) {
    clear();
    // The tree takes about as many bytes as the text it is read from.
    next_chunk_ = std::max<std::size_t>(4096, text.size() + text.size() / 4);
    Reader reader(*this, text, max_depth);
    Value root;
    if (!reader.run(root)) {
        if (error) reader.error(text, *error);
        // Releases the texts and containers that were stored before the failure, so root() is Null
        // afterwards.
        clear();
        return false;
    }
    // Set only after a complete read; this copies the top Value while its content stays in the
    // arena.
    root_ = root;
    return true;
}

void Document::assign(const nlohmann::json& value) {
    clear();
    // The size of the tree is not known in advance here, so chunks start small and grow by
    // doubling.
    next_chunk_ = 4096;
    root_ = Reader::copy(*this, value);
}

}  // namespace engine::content
