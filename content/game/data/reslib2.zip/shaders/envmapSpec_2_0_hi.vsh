// Environment map with a specular map, per pixel: the base texture (stage 0) lit by the scene light;
// the specular map (stage 1) scales both the highlight and the sky cube (stage 2) reflected about the
// surface in camera space. The light travels along "dlightPos" (camera space); the camera looks
// along +z.
uniform mat4 view_proj_matrix;
uniform mat4 view_matrix;
uniform mat4 normal_matrix;
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;
uniform float specularPower;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    vec4 p = vec4(a_position.xyz, 1.0);
    gl_Position = view_proj_matrix * p;
    v_texcoord[0] = a_texcoord0;
    v_texcoord[1] = vec4((normal_matrix * vec4(a_normal.xyz, 0.0)).xyz, 0.0);
    v_texcoord[2] = view_matrix * p;
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    vec3 glossy = texture(orvax_tex2d1, v_texcoord[0].xy).rgb;
    vec3 n = v_texcoord[1].xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    vec3 to_surface = normalize(v_texcoord[2].xyz);
    vec3 l = -normalize(dlightPos.xyz);
    float diffuse = max(dot(n, l), 0.0);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, normalize(l - to_surface)), 0.0), max(specularPower, 1.0)) : 0.0;
    vec3 sky = texture(orvax_texcube2, reflect(to_surface, n)).rgb;
    vec3 c = base.rgb * (ambient.rgb + dlightColor.rgb * diffuse) + glossy * (sky * 0.5 + dlightColor.rgb * highlight);
    orvax_color = vec4(clamp(c, 0.0, 1.0), base.a);
}
#endif
