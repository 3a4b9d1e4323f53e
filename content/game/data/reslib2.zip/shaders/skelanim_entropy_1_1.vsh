// Skinned mesh dissolving, bones as rotations ("quats", x y z w) and translations ("trans"). The
// decay texture (stage 1) gives each spot the moment it goes: its value is the alpha, which the alpha
// test set with the dissolve amount cuts away; spots about to go glow with the death texture
// (stage 2), within 1/8 of the amount ("entropy" is the amount x 8). The base texture is on stage 0.
uniform mat4 view_proj_matrix;
uniform mat4 normal_matrix;
uniform vec4 quats[30];
uniform vec4 trans[30];
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;
uniform float entropy;

#ifdef ORVAX_VERTEX_STAGE
// v turned as a row vector by the bone's rotation matrix (the game's matrices take row vectors).
vec3 rotate(vec4 q, vec3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) - q.w * v);
}

void vs_main()
{
    vec3 p = vec3(0.0), n = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        int b = int(clamp(floor(a_texcoord1[i] + 0.5), 0.0, 29.0));
        p += a_texcoord2[i] * (rotate(quats[b], a_position.xyz) + trans[b].xyz);
        n += a_texcoord2[i] * rotate(quats[b], a_normal.xyz);
    }
    gl_Position = view_proj_matrix * vec4(p, 1.0);
    v_texcoord[0] = a_texcoord0;
    vec3 en = (normal_matrix * vec4(n, 0.0)).xyz;
    en = dot(en, en) > 0.0 ? normalize(en) : vec3(0.0, 0.0, -1.0);
    float diffuse = max(dot(en, -normalize(dlightPos.xyz)), 0.0);
    v_color0 = vec4(clamp(ambient.rgb + dlightColor.rgb * diffuse, 0.0, 1.0), 1.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    float decay = texture(orvax_tex2d1, v_texcoord[0].xy).r;
    vec3 burn = texture(orvax_tex2d2, v_texcoord[0].xy).rgb;
    float keep = clamp(decay * 8.0 - entropy, 0.0, 1.0);
    orvax_color = vec4(mix(burn, base.rgb * v_color0.rgb, keep), decay);
}
#endif
