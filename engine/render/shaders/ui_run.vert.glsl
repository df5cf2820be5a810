// Into a window without a depth buffer (the low qualities' case, where the 3D part is scaled
// up), the UI in two programs, drawn in runs of quads of one kind in the UI's order: text from
// the font atlas, and plain colour. Neither branches per pixel (a software renderer shades both
// sides of a branch, and samples textures slowly under one), and plain quads with a colour that
// is interpolated (the same at every corner) take Mesa's software fast path for rectangles,
// which needs a frame buffer without depth and no flat inputs.
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
