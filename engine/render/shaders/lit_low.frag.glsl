
in vec3 v_to_eye;
in vec3 v_shadow;
in float v_diffuse;
in vec3 v_ambient;
flat in vec4 v_color;
uniform vec3 u_light_color;
uniform vec3 u_fog_color;
uniform vec3 u_fog;     // start, end, on
uniform vec4 u_shadow;  // on, strength, and the distance over which shadows fade out (from, to)
uniform sampler2DShadow u_shadow_map;
layout(location = 0) out vec4 o_color;
void main() {
    float distance = length(v_to_eye);
    float light = 1.0;
    if (u_shadow.x > 0.5) {
        float fade = clamp((u_shadow.w - distance) / (u_shadow.w - u_shadow.z), 0.0, 1.0);
        light = 1.0 - u_shadow.y * fade * (1.0 - texture(u_shadow_map, v_shadow));
    }
    vec3 colour = v_color.rgb * (v_ambient + u_light_color * (v_diffuse * light));
    float fog = u_fog.z * clamp((distance - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    o_color = vec4(mix(colour, u_fog_color, fog), v_color.a);
}
