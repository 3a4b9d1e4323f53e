// Environment map with a specular map, for the older cards: the base texture (stage 0) lit by the
// scene light (diffuse and ambient), and the sky cube (stage 2), looked up along the reflection
// computed per vertex, scaled by the specular map (stage 1). The light travels along "dlightPos"
// (camera space); the camera looks along +z.
uniform mat4 view_proj_matrix;
uniform mat4 view_matrix;
uniform mat4 normal_matrix;
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    vec4 p = vec4(a_position.xyz, 1.0);
    gl_Position = view_proj_matrix * p;
    v_texcoord[0] = a_texcoord0;
    vec3 n = (normal_matrix * vec4(a_normal.xyz, 0.0)).xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    v_texcoord[1] = vec4(n, 0.0);
    v_texcoord[2] = vec4(reflect(normalize((view_matrix * p).xyz), n), 0.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    vec3 glossy = texture(orvax_tex2d1, v_texcoord[0].xy).rgb;
    vec3 sky = texture(orvax_texcube2, v_texcoord[2].xyz).rgb;
    vec3 n = v_texcoord[1].xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    float diffuse = max(dot(n, -normalize(dlightPos.xyz)), 0.0);
    vec3 c = base.rgb * (ambient.rgb + dlightColor.rgb * diffuse) + glossy * sky * 0.5;
    orvax_color = vec4(clamp(c, 0.0, 1.0), base.a);
}
#endif
