// Skinned mesh, bones as rotations ("quats", x y z w) and translations ("trans"), lit per vertex by
// the scene light. Inputs: bone indices in texture coordinates 1, weights in texture coordinates 2;
// at most 30 bones (indices outside are clamped). The base texture is on stage 0. The light travels
// along "dlightPos" (camera space); the camera looks along +z.
uniform mat4 view_proj_matrix;
uniform mat4 view_matrix;
uniform mat4 normal_matrix;
uniform vec4 quats[30];
uniform vec4 trans[30];
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;
uniform float specularPower;

#ifdef ORVAX_VERTEX_STAGE
// v turned as a row vector by the bone's rotation matrix (the game's matrices take row vectors).
vec3 rotate(vec4 q, vec3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) - q.w * v);
}

void vs_main()
{
    vec3 p = vec3(0.0), n = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        int b = int(clamp(floor(a_texcoord1[i] + 0.5), 0.0, 29.0));
        p += a_texcoord2[i] * (rotate(quats[b], a_position.xyz) + trans[b].xyz);
        n += a_texcoord2[i] * rotate(quats[b], a_normal.xyz);
    }
    vec4 pos = vec4(p, 1.0);
    gl_Position = view_proj_matrix * pos;
    v_texcoord[0] = a_texcoord0;
    vec3 en = (normal_matrix * vec4(n, 0.0)).xyz;
    en = dot(en, en) > 0.0 ? normalize(en) : vec3(0.0, 0.0, -1.0);
    vec3 l = -normalize(dlightPos.xyz);
    vec3 v = -normalize((view_matrix * pos).xyz);
    float diffuse = max(dot(en, l), 0.0);
    float highlight = diffuse > 0.0 ? pow(max(dot(en, normalize(l + v)), 0.0), max(specularPower, 1.0)) : 0.0;
    v_color0 = vec4(clamp(ambient.rgb + dlightColor.rgb * diffuse, 0.0, 1.0), 1.0);
    v_color1 = vec4(clamp(dlightColor.rgb * highlight * 0.25, 0.0, 1.0), 0.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    orvax_color = vec4(clamp(base.rgb * v_color0.rgb + v_color1.rgb, 0.0, 1.0), base.a);
}
#endif
