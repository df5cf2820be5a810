#pragma once
// A read-only JSON tree for content files, read in one pass into one arena and freed at once
// with its document. It holds what the general JSON library would build from the same text:
// objects keep their members sorted by key, a later duplicate key replacing the earlier one;
// integers keep their sign and width (negative ones signed, others unsigned, those beyond 64 bits
// as floating point). Texts that need no unescaping point into the file's own text, which must
// outlive the document.
//
// The reader accepts exactly the texts the library accepts (strict JSON, UTF-8 checked, an
// optional byte order mark); for anything else it says where it stopped and why.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::content {

enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, Text, Array, Object };

struct Member;

class Value {
public:
    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_boolean() const { return kind_ == Kind::Boolean; }
    bool is_string() const { return kind_ == Kind::Text; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }
    bool is_structured() const { return kind_ == Kind::Array || kind_ == Kind::Object; }
    bool is_number() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Float; }

    bool boolean() const { return b_; }
    std::int64_t integer() const { return i_; }
    std::uint64_t unsigned_integer() const { return u_; }
    // Any number as float, converted the way the library's get<float>() converts it.
    float as_float() const {
        return kind_ == Kind::Float ? static_cast<float>(d_)
               : kind_ == Kind::Integer ? static_cast<float>(i_)
                                        : static_cast<float>(u_);
    }
    double as_double() const {
        return kind_ == Kind::Float ? d_ : kind_ == Kind::Integer ? static_cast<double>(i_) : static_cast<double>(u_);
    }
    std::string_view text() const { return {s_, size_}; }

    // Elements of an array, or members of an object.
    std::size_t size() const { return is_structured() ? size_ : 0; }
    const Value* begin() const { return kind_ == Kind::Array ? items_ : nullptr; }
    const Value* end() const { return kind_ == Kind::Array ? items_ + size_ : nullptr; }
    const Value& operator[](std::size_t i) const { return items_[i]; }
    const Member* members_begin() const { return kind_ == Kind::Object ? members_ : nullptr; }
    const Member* members_end() const;
    // The member's value, or null when this is no object or has no such key.
    const Value* find(std::string_view key) const;

    // The same value as the library's type (copied), for decoders and messages.
    nlohmann::json to_json() const;
    std::string dump() const;

private:
    friend class Reader;
    friend class Document;
    Kind kind_ = Kind::Null;
    std::uint32_t size_ = 0;  // elements, members or bytes of a text
    union {
        bool b_;
        std::int64_t i_ = 0;
        std::uint64_t u_;
        double d_;
        const char* s_;
        const Value* items_;
        const Member* members_;
    };
};

struct Member {
    std::string_view key;
    Value value;
};

inline const Member* Value::members_end() const { return kind_ == Kind::Object ? members_ + size_ : nullptr; }

// Why a text was refused, and the byte where: the character that broke the syntax, the first
// character of a number beyond double range, or the bracket past the nesting limit.
struct ReadError {
    enum class What { Syntax, NumberOutOfRange, TooDeep };
    What what = What::Syntax;
    std::size_t offset = 0;
    std::string message;  // what was found and what was expected; a number's own text
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    // Reads text (kept by the caller while the document lives). False, with the document empty
    // and the reason in `error` when given, for anything the library refuses, and for arrays and
    // objects nested deeper than max_depth.
    bool parse(std::string_view text, int max_depth, ReadError* error = nullptr);
    // Takes a tree the library has built (its texts are copied).
    void assign(const nlohmann::json& value);
    void clear();

    const Value& root() const { return root_; }

private:
    friend class Reader;
    void* allocate(std::size_t bytes);
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t next_chunk_ = 0;
    Value root_;
};

}  // namespace engine::content
