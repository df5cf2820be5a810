/*
 * Loads a file into its text buffer and parses it from there, so a File's document is usable only
 * while that text stays unchanged. read_json_file converts the root to a self-contained value
 * before its local File is destroyed.
 */
#include "engine/scene/ContentFile.h"

#include "engine/scene/SceneReading.h"

#include <fmt/format.h>

namespace engine::content {

bool read_file(const std::filesystem::path& path, File& out, std::string& problem) {
    if (!scene_detail::read_text(path, out.text)) {
        problem = fmt::format("{}: cannot read the file", path.string());
        return false;
    }
    const std::string what = scene_detail::read_document(out.text, kMaxNesting, out.doc);
    if (what.empty()) return true;
    problem = fmt::format("{}: {}", path.string(), what);
    return false;
}

std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path, std::string& problem) {
    File file;
    if (!read_file(path, file, problem)) return std::nullopt;
    return file.doc.root().to_json();
}

}  // namespace engine::content
