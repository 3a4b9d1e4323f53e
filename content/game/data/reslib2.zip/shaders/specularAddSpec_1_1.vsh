// Additive specular pass of the older cards with a specular map: the highlight of the scene light
// coloured by the specular map (stage 0), to be added over the lit base. (The normaliser cube bound
// on stages 1 and 2 is not needed.) The light travels along "dlightPos" (camera space); the camera
// looks along +z.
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
    v_texcoord[0] = a_texcoord0;
    v_texcoord[1] = vec4((normal_matrix * vec4(a_normal.xyz, 0.0)).xyz, 0.0);
    v_texcoord[2] = view_matrix * p;
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec3 n = v_texcoord[1].xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    vec3 l = -normalize(dlightPos.xyz);
    vec3 v = -normalize(v_texcoord[2].xyz);
    float h = dot(n, l) > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), max(specularPower, 1.0)) : 0.0;
    vec3 glossy = texture(orvax_tex2d0, v_texcoord[0].xy).rgb;
    orvax_color = vec4(clamp(glossy * dlightColor.rgb * h, 0.0, 1.0), h);
}
#endif
