// Directional light, per vertex: the base texture (stage 0) times the lit colour plus a specular
// highlight. The light travels along "dlightPos" (camera space); the camera looks along +z.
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
    vec3 n = (normal_matrix * vec4(a_normal.xyz, 0.0)).xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    vec3 l = -normalize(dlightPos.xyz);
    vec3 v = -normalize((view_matrix * p).xyz);
    float diffuse = max(dot(n, l), 0.0);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), max(specularPower, 1.0)) : 0.0;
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
