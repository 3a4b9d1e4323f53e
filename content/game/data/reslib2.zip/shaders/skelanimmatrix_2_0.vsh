// Skinned mesh, bones as a matrix palette ("boneMats[i]": bone i's skinning matrix for row vectors),
// lit per pixel by the scene light. Inputs: bone indices in texture coordinates 1, weights in texture
// coordinates 2; at most 30 bones (indices outside are clamped). The base texture is on stage 0. The
// light travels along "dlightPos" (camera space); the camera looks along +z.
uniform mat4 view_proj_matrix;
uniform mat4 view_matrix;
uniform mat4 normal_matrix;
uniform mat4 boneMats[30];
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;
uniform float specularPower;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    vec3 p = vec3(0.0), n = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        mat4 m = boneMats[int(clamp(floor(a_texcoord1[i] + 0.5), 0.0, 29.0))];
        p += a_texcoord2[i] * (vec4(a_position.xyz, 1.0) * m).xyz;
        n += a_texcoord2[i] * (vec4(a_normal.xyz, 0.0) * m).xyz;
    }
    vec4 pos = vec4(p, 1.0);
    gl_Position = view_proj_matrix * pos;
    v_texcoord[0] = a_texcoord0;
    v_texcoord[1] = vec4((normal_matrix * vec4(n, 0.0)).xyz, 0.0);
    v_texcoord[2] = view_matrix * pos;
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    vec3 n = v_texcoord[1].xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    vec3 l = -normalize(dlightPos.xyz);
    vec3 v = -normalize(v_texcoord[2].xyz);
    float diffuse = max(dot(n, l), 0.0);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), max(specularPower, 1.0)) : 0.0;
    vec3 c = base.rgb * (ambient.rgb + dlightColor.rgb * diffuse) + dlightColor.rgb * highlight * 0.25;
    orvax_color = vec4(clamp(c, 0.0, 1.0), base.a);
}
#endif
