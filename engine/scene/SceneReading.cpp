/*
 * Gets content from disk to a checked document: raw bytes, then the parse with its error put into
 * words, then a search for integers too large for 32 bits. Failures come back as return values,
 * and wording the message is left to the caller except for parse errors.
 */
#include "engine/scene/SceneReading.h"

#include <fmt/format.h>

#include <climits>
#include <cstdint>
#include <cstdio>

namespace engine::scene_detail {

using content::Kind;
using content::Member;
using content::Value;

bool read_text(const std::filesystem::path& file, std::string& out) {
    // What cannot be read after opening reads as an empty or cut text, which the parser reports.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    out.clear();
    // The size is only a hint for reserve; if seeking fails, the loop below still reads until
    // fread returns nothing.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0) out.reserve(static_cast<std::size_t>(size));
        std::rewind(f);
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, got);
    std::fclose(f);
    return true;
}

std::pair<int, int> line_column(const std::string& text, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

std::string read_document(const std::string& text, int max_nesting, content::Document& doc) {
    content::ReadError error;
    if (doc.parse(text, max_nesting, &error)) return {};
    const auto [line, col] = line_column(text, error.offset);
    switch (error.what) {
        case content::ReadError::What::TooDeep:
            return fmt::format("values nested deeper than {} levels at line {}, column {}", max_nesting, line, col);
        case content::ReadError::What::NumberOutOfRange:
            return fmt::format("number out of range at line {}, column {}: {} is beyond double range", line, col,
                               error.message);
        case content::ReadError::What::Syntax:
            break;
    }
    return fmt::format("syntax error at line {}, column {}: {}", line, col, error.message);
}

const Value* wide_integer(const Value& value, std::vector<const Value*>& todo) {
    auto wide = [](const Value& v) {
        // 2147483647 and -2147483648 still fit; 2147483648 does not. Other kinds, floating-point
        // numbers included, never count as wide.
        if (v.kind() == Kind::Unsigned) return v.unsigned_integer() > static_cast<std::uint64_t>(INT32_MAX);
        if (v.kind() == Kind::Integer) return v.integer() < INT32_MIN || v.integer() > INT32_MAX;
        return false;
    };
    if (!value.is_structured()) return wide(value) ? &value : nullptr;
    todo.clear();
    todo.push_back(&value);
    // Values are taken from the back, so a later one is met first: [3000000000, 4000000000]
    // returns the second. The result points into the document and is valid only as long as that
    // is.
    while (!todo.empty()) {
        const Value* v = todo.back();
        todo.pop_back();
        if (wide(*v)) return v;
        if (v->is_array())
            for (const Value& e : *v) todo.push_back(&e);
        else if (v->is_object())
            for (const Member* m = v->members_begin(); m != v->members_end(); ++m) todo.push_back(&m->value);
    }
    return nullptr;
}

}  // namespace engine::scene_detail
