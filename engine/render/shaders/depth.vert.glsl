
uniform mat4 u_light_view_projection;
void main() {
    int i = instance_index();
    mat4 model = instance_model(i);
    gl_Position = u_light_view_projection * (model * vec4(a_position, 1.0));
}
