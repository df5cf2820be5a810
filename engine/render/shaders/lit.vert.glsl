
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
flat out vec4 v_color;
void main() {
    int i = instance_index();
    mat4 model = instance_model(i);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 n = world_normal(model);
    v_world = world.xyz;
    v_normal = n;
    v_color = u_instances[i + 4];
    gl_Position = u_view_projection * world;
}
