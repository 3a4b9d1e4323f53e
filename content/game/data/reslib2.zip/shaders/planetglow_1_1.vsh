// Planet atmosphere rim, drawn additively over the planet: "rim_color" strongest where the surface
// turns away from the camera, brighter on the lit side. The light travels along "dlightPos" (camera
// space); the camera looks along +z.
uniform mat4 view_proj_matrix;
uniform mat4 view_matrix;
uniform mat4 normal_matrix;
uniform vec4 dlightPos;
uniform vec4 rim_color;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    vec4 p = vec4(a_position.xyz, 1.0);
    gl_Position = view_proj_matrix * p;
    v_texcoord[1] = vec4((normal_matrix * vec4(a_normal.xyz, 0.0)).xyz, 0.0);
    v_texcoord[2] = view_matrix * p;
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec3 n = v_texcoord[1].xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    vec3 to_surface = normalize(v_texcoord[2].xyz);
    float edge = pow(1.0 - abs(dot(n, to_surface)), 3.0);
    float lit = 0.3 + 0.7 * clamp(dot(n, -normalize(dlightPos.xyz)) + 0.3, 0.0, 1.0);
    orvax_color = vec4(clamp(rim_color.rgb * edge * lit, 0.0, 1.0), edge);
}
#endif
