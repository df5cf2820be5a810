// The sky behind everything: one triangle over the whole view at the far end of the depth range,
// so only the pixels no mesh has covered are shaded.
out vec2 v_ndc;
void main() {
    const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    v_ndc = corners[gl_VertexID];
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
