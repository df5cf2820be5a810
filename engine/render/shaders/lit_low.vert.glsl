// Low quality: the sun's light and the shadow map's coordinates worked out per vertex (the same
// on flat faces; the light's view is orthographic, so its coordinates interpolate exactly), and
// no highlight. Per pixel: one shadow lookup, the distance and the fog. Shadows fade out before
// the edge of the map, so no pixel needs a test for lying outside it. Meshes wholly beyond the
// shadows are drawn with the lookup switched off by a uniform (u_shadow.x = 0): the same for
// every pixel of a draw, so the driver branches round it instead of masking it (the lookup is
// most of a software renderer's pixel cost), with no second build of the program.
uniform mat4 u_view_projection;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
uniform vec3 u_light_direction;
uniform vec3 u_camera_position;
uniform vec3 u_ambient;
out vec3 v_to_eye;
out vec3 v_shadow;
out float v_diffuse;
out vec3 v_ambient;
// Light from the sky above and the ground below: faces turned up get a little more of the
// ambient light (and bluer), faces turned down less (and warmer), so shapes read without shadows.
vec3 hemisphere(vec3 n) { return mix(vec3(0.70, 0.66, 0.58), vec3(1.10, 1.13, 1.22), n.y * 0.5 + 0.5); }
flat out vec4 v_color;
void main() {
    int i = instance_index();
    mat4 model = instance_model(i);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 n = world_normal(model);
    v_to_eye = u_camera_position - world.xyz;
    v_diffuse = max(dot(n, -u_light_direction), 0.0);
    v_ambient = u_ambient * hemisphere(n);
    // Looked up a little off the surface, along its normal, so lit faces do not shadow themselves.
    v_shadow = (u_shadow_matrix * vec4(world.xyz + n * u_normal_offset, 1.0)).xyz;
    v_color = u_instances[i + 4];
    gl_Position = u_view_projection * world;
}
