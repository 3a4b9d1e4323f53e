// Second full-screen glow pass of the older cards: the blurred glow (stage 0 only; stages 1 to 3 still
// hold the first target) sampled at the corners of a square three texels wide and added to the
// frame. Positions are in clip space already.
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
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) sum += texture(orvax_tex2d0, v_texcoord[i].xy).rgb;
    float k = BlurIntensity > 0.0 ? BlurIntensity : 1.0;
    orvax_color = vec4(clamp(sum * 0.25 * k, 0.0, 1.0), 1.0);
}
#endif
