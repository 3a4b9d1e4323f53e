// Transform only: the position through "view_proj_matrix"; both coordinate sets and a white colour
// go on to the fixed-function texture stages. No pixel stage.
uniform mat4 view_proj_matrix;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    gl_Position = view_proj_matrix * vec4(a_position.xyz, 1.0);
    v_texcoord[0] = a_texcoord0;
    v_texcoord[1] = a_texcoord1;
}
#endif
