/*
 * Turns a pair of GLSL bodies into a linked program owned by the object. build() puts the
 * platform's header before each body and asks the program cache for a ready binary under a key
 * made from the full sources. Only when that yields 0 does it compile, link and store the result.
 * Building, and destroying a built object, need a current GL context.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/ProgramCache.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace engine {
namespace {

GLuint compile(std::string_view name, GLenum stage, const std::string& source) {
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero. It may be 0 when there is no log, and the
        // single zeroed char then still prints as an empty string.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error(fmt::format("shader {} ({}) does not compile: {}", name,
                                             stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data()));
    }
    return shader;
}

}  // namespace

const char* glsl_header() {
#if defined(AT_GLES)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
    return "#version 330 core\n";
#endif
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

void GlProgram::build(std::string_view name, std::string_view vertex_body, std::string_view fragment_body) {
    // The header comes first because #version must precede all other GLSL, so the bodies must not
    // carry their own.
    const std::string vertex_source = std::string(glsl_header()) + std::string(vertex_body);
    const std::string fragment_source = std::string(glsl_header()) + std::string(fragment_body);
    // Linked before, on this driver: taken from the cache without compiling.
    const std::string cache_key = program_cache::key(vertex_source, fragment_source);
    if (const GLuint cached = program_cache::load(cache_key)) {
        if (id_) glDeleteProgram(id_);
        id_ = cached;
        return;
    }
    const GLuint vs = compile(name, GL_VERTEX_SHADER, vertex_source);
    const GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment_source);
    const GLuint program = glCreateProgram();
    // The retrievable hint takes effect at the next link, so this has to come before
    // glLinkProgram.
    program_cache::before_link(program);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // While attached, the shaders are only marked for deletion; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        throw std::runtime_error(fmt::format("shader {} does not link: {}", name, log.data()));
    }
    program_cache::store(cache_key, program);
    // The old program goes only once its replacement has linked, so a build that throws leaves id_
    // as it was.
    if (id_) glDeleteProgram(id_);
    id_ = program;
}

}  // namespace engine
