#pragma once
// A linked GLSL program. Sources are written once for both desktop OpenGL 3.3 and
// OpenGL ES 3.0: only the version header (and default precisions) differ.
#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// "#version 330 core", or "#version 300 es" with default precisions when built with AT_GLES.
const char* glsl_header();

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; throws std::runtime_error with the compiler's log on failure. With a
    // binary cache set, a program this driver linked before is loaded from there instead (no
    // GLSL compiler at all: the start-up frame's largest fixed cost on Mesa), and a newly
    // linked one is stored for the next start.
    void build(std::string_view name, std::string_view vertex_body, std::string_view fragment_body);
    // Where linked programs are kept between runs (empty, the default: no cache). A stored
    // program the driver no longer takes (another driver or version) is rebuilt and replaced.
    static void set_binary_cache(const std::filesystem::path& folder);
    static const std::filesystem::path& binary_cache();
    // Whether the last build() took its program from the cache.
    bool from_cache() const { return from_cache_; }
    // Drops the GL object without deleting it (the context is already gone).
    void abandon() { id_ = 0; }

    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void use() const { glUseProgram(id_); }

private:
    GLuint id_ = 0;
    bool from_cache_ = false;
};

}  // namespace engine
