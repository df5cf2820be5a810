// What every mesh build's vertex stage starts with: the vertex, its instance's block and the
// instance's model matrix, colour and world normal.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_copy;
layout(std140) uniform Instances {
    vec4 u_instances[960];  // kWindow instances of five vec4: model columns, colour
};
uniform int u_first;
uniform int u_copies;
int instance_index() { return (u_first + gl_InstanceID * u_copies + int(a_copy)) * 5; }
// The model matrix's bottom row is always 0, 0, 0, 1: its first two places carry the surface
// (texture layer + 1, 0 for none) and the texture's repeats per metre.
mat4 instance_model(int i) {
    return mat4(vec4(u_instances[i].xyz, 0.0), vec4(u_instances[i + 1].xyz, 0.0), vec4(u_instances[i + 2].xyz, 0.0),
                u_instances[i + 3]);
}
vec2 instance_surface(int i) { return vec2(u_instances[i].w, u_instances[i + 1].w); }
// A surface's texture coordinates: the mesh's own axes scaled to metres, on the plane across
// the axis its normal points along most.
vec2 surface_uv(mat4 model, float per_metre) {
    vec3 p = a_position * vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz)) * per_metre;
    vec3 a = abs(a_normal);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    if (a.x >= a.z) return p.zy;
    return p.xy;
}
// Normals through the cofactor matrix: right under any scale, with no inverse.
vec3 world_normal(mat4 model) {
    vec3 c0 = model[0].xyz;
    vec3 c1 = model[1].xyz;
    vec3 c2 = model[2].xyz;
    vec3 n = cross(c1, c2) * a_normal.x + cross(c2, c0) * a_normal.y + cross(c0, c1) * a_normal.z;
    if (dot(c0, cross(c1, c2)) < 0.0) n = -n;
    return normalize(n);
}
