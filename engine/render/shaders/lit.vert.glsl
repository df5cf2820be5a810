
uniform mat4 u_view_projection;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
out vec3 v_world;
out vec3 v_shadow;
out vec3 v_normal;
flat out vec4 v_color;
#ifdef SURFACES
out vec2 v_uv;
flat out vec2 v_surface;
#endif
void main() {
    int i = instance_index();
    mat4 model = instance_model(i);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 n = world_normal(model);
    v_world = world.xyz;
    v_normal = n;
    // The light's view is orthographic: its coordinates interpolate exactly across a face.
    // Looked up a little off the surface, along its normal, so lit faces do not shadow themselves.
    v_shadow = (u_shadow_matrix * vec4(world.xyz + n * u_normal_offset, 1.0)).xyz;
    v_color = u_instances[i + 4];
#ifdef SURFACES
    v_surface = instance_surface(i);
    v_uv = surface_uv(model, v_surface.y);
#endif
    gl_Position = u_view_projection * world;
}
