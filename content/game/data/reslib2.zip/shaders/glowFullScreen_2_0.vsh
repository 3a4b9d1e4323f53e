// Full-screen glow blur, nine taps: the glow target (stage 0) blurred with a 3x3 Gaussian of
// two-texel steps and scaled by "BlurIntensity" (2.5 when it was never set). The quad's positions are
// in clip space already; its texture coordinates follow from them (v runs down the screen).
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
    vec2 stride = 2.0 / vec2(textureSize(orvax_tex2d0, 0));
    vec2 uv = v_texcoord[0].xy;
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float w = (x == 0 ? 2.0 : 1.0) * (y == 0 ? 2.0 : 1.0) / 16.0;
            sum += w * texture(orvax_tex2d0, uv + vec2(x, y) * stride).rgb;
        }
    float k = BlurIntensity > 0.0 ? BlurIntensity : 2.5;
    orvax_color = vec4(clamp(sum * k, 0.0, 1.0), 1.0);
}
#endif
