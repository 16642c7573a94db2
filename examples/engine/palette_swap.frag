#version 300 es
// Recolours a sprite at run time from two textures that tinct-cli lut writes:
//   u_index  the index map: each texel's red channel is the pixel's palette index (0-255), its
//            alpha the pixel's own alpha (1 for a palette sprite, whose alphas are in the table);
//   u_lut    the lookup table: one texel per palette entry, one row per colour, RGBA.
// Both are read with texelFetch, texel by texel, so no filtering, mipmap or wrap setting can
// blend two indices or two entries. Upload both as 8-bit RGBA without colour-space conversion
// and without premultiplying alpha.
precision highp float;
precision highp int;

uniform highp sampler2D u_index;
uniform highp sampler2D u_lut;
uniform int u_row;  // the colour: row k of the table

in vec2 v_uv;  // 0-1 over the sprite, (0, 0) at its first texel
out vec4 fragColor;

void main() {
  ivec2 size = textureSize(u_index, 0);
  ivec2 texel = clamp(ivec2(floor(v_uv * vec2(size))), ivec2(0), size - 1);
  vec4 pixel = texelFetch(u_index, texel, 0);
  int entry = int(pixel.r * 255.0 + 0.5);
  vec4 colour = texelFetch(u_lut, ivec2(entry, u_row), 0);
  fragColor = vec4(colour.rgb, colour.a * pixel.a);
}
