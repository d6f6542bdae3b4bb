#version 150

uniform mat4 worldViewProj;
uniform mat4 world;
uniform mat4 shadowViewProj;

in vec4 vertex;
in vec4 colour;
in vec2 uv0;

out vec2 sliceUv;
out vec4 shadowPosition;
out vec4 sliceColour;

void main()
{
    gl_Position = worldViewProj * vertex;
    sliceUv = uv0;
    shadowPosition = shadowViewProj * (world * vertex);
    sliceColour = colour;
}
