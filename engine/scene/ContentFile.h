#pragma once
// Content files read whole by the one content reader (ContentDocument): scenes and prefabs go
// to the loader as documents; the scene list and the configuration as the JSON library's
// values for the code that takes those. A problem names the file and, for a file that is no
// JSON, the line and column.
#include "engine/scene/ContentDocument.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace engine::content {

constexpr int kMaxNesting = 128;  // arrays and objects inside one another

// The file's text and its document (whose texts point into the text).
struct File {
    std::string text;
    Document doc;
};

// Reads and parses a file; false, with `problem` set ("FILE: syntax error at line 2, column 16:
// ..."), when it cannot be read or is no JSON.
bool read_file(const std::filesystem::path& path, File& out, std::string& problem);
// The same file as the JSON library's value.
std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path, std::string& problem);

}  // namespace engine::content
