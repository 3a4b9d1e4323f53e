// Full-screen glow blur of the older cards: the glow target is bound to stages 0 to 3 and each stage
// samples it at one corner of a square three texels wide; the mean is scaled by "BlurIntensity"
// (2.5 when it was never set). Positions are in clip space already.
uniform float BlurIntensity;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    gl_Position = a_position;
    vec2 uv = vec2(a_position.x * 0.5 + 0.5, 0.5 - a_position.y * 0.5);
    vec2 d = vec2(1.5 / 512.0);
    v_texcoord[0] = vec4(uv + vec2(-d.x, -d.y), 0.0, 1.0);
    v_texcoord[1] = vec4(uv + vec2(d.x, -d.y), 0.0, 1.0);
    v_texcoord[2] = vec4(uv + vec2(-d.x, d.y), 0.0, 1.0);
    v_texcoord[3] = vec4(uv + vec2(d.x, d.y), 0.0, 1.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec3 sum = texture(orvax_tex2d0, v_texcoord[0].xy).rgb + texture(orvax_tex2d1, v_texcoord[1].xy).rgb +
               texture(orvax_tex2d2, v_texcoord[2].xy).rgb + texture(orvax_tex2d3, v_texcoord[3].xy).rgb;
    float k = BlurIntensity > 0.0 ? BlurIntensity : 2.5;
    orvax_color = vec4(clamp(sum * 0.25 * k, 0.0, 1.0), 1.0);
}
#endif
