
// Per pixel: the sun's light with a highlight, one shadow lookup at coordinates worked out per
// vertex, and the fog.
in vec3 v_world;
in vec3 v_shadow;
in vec3 v_normal;
flat in vec4 v_color;
in vec2 v_uv;
flat in vec2 v_surface;
uniform mediump sampler2DArray u_surfaces;
uniform vec4 u_water;  // where the water's two copies have drifted to
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera_position;
uniform vec3 u_fog_color;
uniform vec3 u_fog;     // start, end, on
uniform vec4 u_shadow;  // on, strength, and the distance over which shadows fade out (from, to)
uniform sampler2DShadow u_shadow_map;
layout(location = 0) out vec4 o_color;
// Light from the sky above and the ground below: faces turned up get a little more of the
// ambient light (and bluer), faces turned down less (and warmer), so shapes read without shadows.
vec3 hemisphere(vec3 n) { return mix(vec3(0.70, 0.66, 0.58), vec3(1.10, 1.13, 1.22), n.y * 0.5 + 0.5); }

float light_reaching(float distance) {
    if (u_shadow.x < 0.5 || distance >= u_shadow.w) return 1.0;
    vec3 p = v_shadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit = texture(u_shadow_map, p);
    float fade = clamp((u_shadow.w - distance) / (u_shadow.w - u_shadow.z), 0.0, 1.0);
    return mix(1.0, lit, u_shadow.y * fade);
}

const float kWater = 5.0;  // its layer
// What the surface's texture makes of the colour: 1 on average, from one look (a software
// renderer pays dearly for each); water is two copies drifting across each other.
float surface_tone() {
    if (v_surface.x < 0.5) return 1.0;
    float layer = v_surface.x - 1.0;
    if (layer > kWater - 0.5)
        return texture(u_surfaces, vec3(v_uv + u_water.xy, layer)).r + texture(u_surfaces, vec3(v_uv * 0.73 + u_water.zw, layer)).r;
    return 0.5 + texture(u_surfaces, vec3(v_uv, layer)).r;
}

void main() {
    vec3 n = normalize(v_normal);
    vec3 to_light = -u_light_direction;
    float diffuse = max(dot(n, to_light), 0.0);
    vec3 to_eye = u_camera_position - v_world;
    float distance = length(to_eye);
    float light = diffuse > 0.0 ? light_reaching(distance) : 1.0;
    // Blinn-Phong highlight, exponent 32 by squaring (cheaper than pow on software renderers).
    float highlight = max(dot(n, normalize(to_light + to_eye / distance)), 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    float specular = diffuse > 0.0 ? highlight * 0.25 : 0.0;
    vec3 colour = v_color.rgb * surface_tone() * (u_ambient * hemisphere(n) + u_light_color * diffuse * light) + u_light_color * specular * light;
    float fog = u_fog.z * clamp((distance - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    o_color = vec4(mix(colour, u_fog_color, fog), v_color.a);
}
