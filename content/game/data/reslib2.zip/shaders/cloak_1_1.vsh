// Cloaking device: "time" is how much of the craft shows (a cloak runs it from 1 down to 0, a decloak
// back up): the craft vanishes from its centre outwards, a shimmering blue band marking the edge; "outerRadius" is half the craft's largest extent, and
// "blendParams" is (outerRadius, time, time, time). The base texture is on stage 0; the rest of the
// craft is lit by the scene light, which travels along "dlightPos" (camera space).
uniform mat4 view_proj_matrix;
uniform mat4 normal_matrix;
uniform vec4 blendParams;
uniform float outerRadius;
uniform float time_A;
uniform float time;
uniform float time_B;
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    gl_Position = view_proj_matrix * vec4(a_position.xyz, 1.0);
    v_texcoord[0] = a_texcoord0;
    float radius = outerRadius > 0.0 ? outerRadius : 1.0;
    // How far out the vertex lies, and how far the vanishing has come.
    float t = clamp(time, 0.0, 1.0);
    v_texcoord[1] = vec4(length(a_position.xyz) / radius, (1.0 - t) * 1.2, 1.0 - abs(2.0 * t - 1.0), time_B);
    vec3 n = (normal_matrix * vec4(a_normal.xyz, 0.0)).xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    float diffuse = max(dot(n, -normalize(dlightPos.xyz)), 0.0);
    // The diffuse term per vertex; the light's colours are the pixel stage's.
    v_texcoord[2] = vec4(diffuse);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    float d = v_texcoord[1].x, front = v_texcoord[1].y;
    float shown = smoothstep(front - 0.1, front + 0.1, d);
    float band = (1.0 - smoothstep(0.0, 0.15, abs(d - front))) * v_texcoord[1].z;
    vec3 lit = clamp(ambient.rgb + dlightColor.rgb * v_texcoord[2].x, 0.0, 1.0);
    // The band shows while the craft is between shown and gone.
    vec3 c = base.rgb * lit + vec3(0.2, 0.5, 1.0) * band;
    orvax_color = vec4(clamp(c, 0.0, 1.0), clamp(max(shown, band) * base.a, 0.0, 1.0));
}
#endif
