// Planet surface, per vertex: the surface texture (stage 0) times the light with a soft terminator,
// never darker than the ambient colour. The light travels along "dlightPos" (camera space).
uniform mat4 view_proj_matrix;
uniform mat4 normal_matrix;
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    gl_Position = view_proj_matrix * vec4(a_position.xyz, 1.0);
    v_texcoord[0] = a_texcoord0;
    vec3 n = (normal_matrix * vec4(a_normal.xyz, 0.0)).xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    float lit = smoothstep(-0.1, 0.3, dot(n, -normalize(dlightPos.xyz)));
    v_color0 = vec4(clamp(max(dlightColor.rgb * lit, ambient.rgb), 0.0, 1.0), 1.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    orvax_color = vec4(base.rgb * v_color0.rgb, base.a);
}
#endif
