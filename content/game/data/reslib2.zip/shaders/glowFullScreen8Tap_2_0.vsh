// Full-screen glow blur, eight taps on a ring of three texels around the centre, scaled by
// "BlurIntensity" (2.5 when it was never set). Positions are in clip space already.
uniform float BlurIntensity;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    gl_Position = a_position;
    v_texcoord[0] = vec4(a_position.x * 0.5 + 0.5, 0.5 - a_position.y * 0.5, 0.0, 1.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec2 texel = 1.0 / vec2(textureSize(orvax_tex2d0, 0));
    vec2 uv = v_texcoord[0].xy;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.785398;
        sum += texture(orvax_tex2d0, uv + 3.0 * vec2(cos(a), sin(a)) * texel).rgb;
    }
    float k = BlurIntensity > 0.0 ? BlurIntensity : 2.5;
    orvax_color = vec4(clamp(sum / 8.0 * k, 0.0, 1.0), 1.0);
}
#endif
