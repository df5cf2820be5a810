#pragma once
// Reading content files: the bytes of a file, the JSON document they hold (or what is wrong
// with it, with line and column), and checks on the values read.
#include "engine/scene/ContentDocument.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine::scene_detail {

// The whole file; false when it cannot be opened.
bool read_text(const std::filesystem::path& file, std::string& out);
// Line and column (1-based) of a byte offset, for syntax errors.
std::pair<int, int> line_column(const std::string& text, std::size_t offset);
// Reads text into doc; on failure doc is empty and the returned text says what is wrong and where
// ("syntax error at line 2, column 16: ..."). Empty when the text was read.
std::string read_document(const std::string& text, int max_nesting, content::Document& doc);
// The first integer in a value that does not fit 32 bits (content never needs one; the
// library would otherwise wrap it silently). Walks without recursion; `todo` is scratch space.
const content::Value* wide_integer(const content::Value& value, std::vector<const content::Value*>& todo);

// A vector of N numbers, read straight from the document; false, with out unchanged, for any
// other shape.
template <int N>
bool plain_vec(const content::Value& v, glm::vec<N, float>& out) {
    if (!v.is_array() || v.size() != N) return false;
    glm::vec<N, float> r;
    for (int i = 0; i < N; ++i) {
        const content::Value& e = v[static_cast<std::size_t>(i)];
        if (!e.is_number()) return false;
        r[i] = e.as_float();
    }
    out = r;
    return true;
}

}  // namespace engine::scene_detail
