
in vec2 v_uv;
flat in vec4 v_color;
flat in float v_textured;
uniform sampler2D u_atlas;
layout(location = 0) out vec4 o_color;
void main() {
    float coverage = v_textured > 0.5 ? texture(u_atlas, v_uv).r : 1.0;
    o_color = vec4(v_color.rgb, v_color.a * coverage);
}
