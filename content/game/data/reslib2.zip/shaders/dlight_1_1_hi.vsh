// Directional light of the older cards: the base texture (stage 0) lit by the scene light, diffuse and
// ambient only; the highlight is added by the separate specular pass. Also drawn for the specular-map
// role, which leaves its map on stage 1 unread. The light travels along "dlightPos" (camera space).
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
    float diffuse = max(dot(n, -normalize(dlightPos.xyz)), 0.0);
    orvax_color = vec4(clamp(base.rgb * (ambient.rgb + dlightColor.rgb * diffuse), 0.0, 1.0), base.a);
}
#endif
