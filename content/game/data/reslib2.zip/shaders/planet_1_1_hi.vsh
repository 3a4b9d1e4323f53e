// Planet surface of the older cards: the surface texture (stage 0) times the light with a soft
// terminator, never darker than the ambient colour. The light travels along "dlightPos" (camera
// space).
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
    v_texcoord[1] = vec4((normal_matrix * vec4(a_normal.xyz, 0.0)).xyz, 0.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    vec3 n = v_texcoord[1].xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    float lit = smoothstep(-0.1, 0.3, dot(n, -normalize(dlightPos.xyz)));
    orvax_color = vec4(clamp(base.rgb * max(dlightColor.rgb * lit, ambient.rgb), 0.0, 1.0), base.a);
}
#endif
