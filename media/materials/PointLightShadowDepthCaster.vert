#version 150

// World position for the distance to the light; the first texture
// coordinates for the drawn material's alpha.
uniform mat4 worldViewProj;
uniform mat4 world;

in vec4 vertex;
in vec4 uv0;

out vec3 worldPosition;
out vec2 texCoord;

void main()
{
    worldPosition = (world * vertex).xyz;
    texCoord = uv0.xy;
    gl_Position = worldViewProj * vertex;
}
