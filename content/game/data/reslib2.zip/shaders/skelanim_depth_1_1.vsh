// Skinned mesh for depth only (the occluders of the glow pass), bones as a matrix palette
// ("boneMats[i]" for row vectors): the colour is black and is discarded by the blending of that pass.
// Inputs: bone indices in texture coordinates 1, weights in texture coordinates 2; at most 30 bones.
uniform mat4 view_proj_matrix;
uniform mat4 boneMats[30];

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    vec3 p = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        mat4 m = boneMats[int(clamp(floor(a_texcoord1[i] + 0.5), 0.0, 29.0))];
        p += a_texcoord2[i] * (vec4(a_position.xyz, 1.0) * m).xyz;
    }
    gl_Position = view_proj_matrix * vec4(p, 1.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    orvax_color = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
