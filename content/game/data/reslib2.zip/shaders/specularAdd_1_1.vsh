// Additive specular pass of the older cards: only the highlight of the scene light, to be added over
// the lit base. The normal and the half vector are interpolated unnormalised and made unit length by
// the normaliser cube on stages 0 and 1 (a texel holds direction x 0.5 + 0.5); without the cube they
// are normalised here. The light travels along "dlightPos" (camera space); the camera looks along +z.
uniform mat4 view_proj_matrix;
uniform mat4 view_matrix;
uniform mat4 normal_matrix;
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform float specularPower;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    vec4 p = vec4(a_position.xyz, 1.0);
    gl_Position = view_proj_matrix * p;
    vec3 n = (normal_matrix * vec4(a_normal.xyz, 0.0)).xyz;
    vec3 l = -normalize(dlightPos.xyz);
    vec3 v = -normalize((view_matrix * p).xyz);
    v_texcoord[0] = vec4(n, 0.0);
    v_texcoord[1] = vec4(l + v, 0.0);
    v_texcoord[2] = vec4(l, 0.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
vec3 unit(vec4 cube, vec3 raw)
{
    vec3 d = cube.rgb * 2.0 - 1.0;
    if (abs(dot(d, d) - 1.0) < 0.25) return normalize(d); // the texel's rounding left out
    return dot(raw, raw) > 0.0 ? normalize(raw) : vec3(0.0, 0.0, -1.0);
}

void ps_main()
{
    vec3 n = unit(orvax_sample0(v_texcoord[0]), v_texcoord[0].xyz);
    vec3 h = unit(orvax_sample1(v_texcoord[1]), v_texcoord[1].xyz);
    float s = dot(n, v_texcoord[2].xyz) > 0.0 ? pow(max(dot(n, h), 0.0), max(specularPower, 1.0)) : 0.0;
    orvax_color = vec4(clamp(dlightColor.rgb * s, 0.0, 1.0), s);
}
#endif
