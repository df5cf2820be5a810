// The 3D part drawn at a lower resolution, scaled up to the window: one textured rectangle (two
// triangles), which a software renderer draws on its fast path for rectangles when the window
// has no depth buffer; a frame-buffer blit takes its slow general path.
out vec2 v_uv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                    vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
    v_uv = corners[gl_VertexID];
    gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
}
