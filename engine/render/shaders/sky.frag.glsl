// From the fog's colour at the horizon (where the far meshes fade into it) up to the camera's
// sky colour overhead, with a glow around the sun: a wide soft halo and a tight bright core.
in vec2 v_ndc;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_camera_position;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 far = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_camera_position);
    vec3 sky = mix(u_horizon, u_zenith, sqrt(clamp(dir.y, 0.0, 1.0)));
    // Powers by squaring: cheaper than pow on software renderers.
    float s = max(dot(dir, u_to_sun), 0.0);
    float s8 = s * s;
    s8 *= s8;
    s8 *= s8;
    float s64 = s8 * s8;
    s64 *= s64;
    s64 *= s64;
    float s512 = s64 * s64;
    s512 *= s512;
    s512 *= s512;
    sky += u_sun_color * (0.10 * s8 + 0.22 * s64 + 0.6 * s512);
    o_color = vec4(sky, 1.0);
}
