// Planet surface under a cloud layer: the surface texture (stage 0) with the cloud map (stage 1)
// drifting east over it with "cloudTime" (seconds / 10). The cloud map is laid once over the whole
// sphere: "cloudTile" is the column (0..3) and row (0 north, 1 south) of the tile drawn, so that the
// tile's own coordinates become the map's and the clouds run on across the tiles' borders. The
// clouds are white, their density the cloud map's brightness times its alpha, and cover at most 70
// percent of the ground so that land and sea still show through. Surface and clouds are lit alike by
// the scene light with a soft terminator, never darker than the ambient colour. The light travels
// along "dlightPos" (camera space).
uniform mat4 view_proj_matrix;
uniform mat4 normal_matrix;
uniform vec4 dlightPos;
uniform vec4 dlightColor;
uniform vec4 ambient;
uniform float cloudTime;
uniform vec4 cloudTile;

#ifdef ORVAX_VERTEX_STAGE
void vs_main()
{
    gl_Position = view_proj_matrix * vec4(a_position.xyz, 1.0);
    v_texcoord[0] = a_texcoord0;
    v_texcoord[1] = vec4((normal_matrix * vec4(a_normal.xyz, 0.0)).xyz, 0.0);
    // A tile's v runs from its pole side (0) to the equator on an upper tile, from the equator to
    // the south pole on a lower one.
    v_texcoord[2] = vec4((a_texcoord0.x + cloudTile.x) * 0.25 + fract(cloudTime * 0.01),
                         (a_texcoord0.y + cloudTile.y) * 0.5, 0.0, 1.0);
}
#endif

#ifdef ORVAX_PIXEL_STAGE
void ps_main()
{
    vec4 base = texture(orvax_tex2d0, v_texcoord[0].xy);
    vec4 cloud = texture(orvax_tex2d1, v_texcoord[2].xy);
    float density = 0.7 * clamp(dot(cloud.rgb, vec3(0.299, 0.587, 0.114)) * cloud.a, 0.0, 1.0);
    vec3 surface = mix(base.rgb, vec3(1.0), density);
    vec3 n = v_texcoord[1].xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    float lit = smoothstep(-0.1, 0.3, dot(n, -normalize(dlightPos.xyz)));
    vec3 c = surface * max(dlightColor.rgb * lit, ambient.rgb);
    orvax_color = vec4(clamp(c, 0.0, 1.0), base.a);
}
#endif
