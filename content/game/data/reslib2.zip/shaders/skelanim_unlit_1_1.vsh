// Skinned mesh without lighting, bones as rotations ("quats", x y z w) and translations ("trans"):
// the base texture (stage 0) as it is. Inputs: bone indices in texture coordinates 1, weights in
// texture coordinates 2; at most 30 bones (indices outside are clamped).
uniform mat4 view_proj_matrix;
uniform vec4 quats[30];
uniform vec4 trans[30];

#ifdef ORVAX_VERTEX_STAGE
// v turned as a row vector by the bone's rotation matrix (the game's matrices take row vectors).
vec3 rotate(vec4 q, vec3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) - q.w * v);
}

void vs_main()
{
    vec3 p = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        int b = int(clamp(floor(a_texcoord1[i] + 0.5), 0.0, 29.0));
        p += a_texcoord2[i] * (rotate(quats[b], a_position.xyz) + trans[b].xyz);
    }
    gl_Position = view_proj_matrix * vec4(p, 1.0);
    v_texcoord[0] = a_texcoord0;
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    orvax_color = texture(orvax_tex2d0, v_texcoord[0].xy);
}
#endif
