// Hyperjump seen from outside: as "time" runs from 0 to 1 the craft stretches along its forward axis
// (model x; backwards when "direction" is set, for a jump out) and burns white-blue; "outerRadius" is
// half the craft's largest extent. The base texture is on stage 0; the craft is lit by the scene
// light, which travels along "dlightPos" (camera space).
uniform mat4 view_proj_matrix;
uniform mat4 normal_matrix;
uniform vec4 blendParams;
uniform float outerRadius;
uniform float time_A;
uniform float time;
uniform float time_B;
uniform bool direction;
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    float t = clamp(time, 0.0, 1.0);
    float radius = outerRadius > 0.0 ? outerRadius : 1.0;
    vec3 p = a_position.xyz;
    float along = clamp(0.5 + 0.5 * p.x / radius, 0.0, 1.0);
    float way = direction ? -1.0 : 1.0;
    p.x += way * t * t * radius * 6.0 * (direction ? 1.0 - along : along);
    gl_Position = view_proj_matrix * vec4(p, 1.0);
    v_texcoord[0] = a_texcoord0;
    v_texcoord[1] = vec4(t, blendParams.y, time_A, time_B);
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
    float t = v_texcoord[1].x;
    vec3 lit = clamp(ambient.rgb + dlightColor.rgb * v_texcoord[2].x, 0.0, 1.0);
    vec3 c = mix(base.rgb * lit, vec3(0.8, 0.9, 1.0), t * t);
    orvax_color = vec4(clamp(c, 0.0, 1.0), base.a * (1.0 - t * t * t));
}
#endif
