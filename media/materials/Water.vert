#version 150

uniform mat4 worldViewProjMatrix;
uniform mat4 worldMatrix;
uniform vec3 eyePosition;
// Scroll of each normal map and the repeat of both over the plane.
uniform vec2 water1Offset;
uniform vec2 water2Offset;
uniform vec2 uvScale;

in vec4 vertex;
in vec2 uv0;

out vec2 normalUv1;
out vec2 normalUv2;
out vec3 worldPosition;
out vec3 toEye;
// The plane's own axes in the world: along U, up, along V.
out vec3 surfaceU;
out vec3 surfaceUp;
out vec3 surfaceV;
#ifdef TRUE_REFLECTION
out vec4 clipPosition;
#endif

void main()
{
    gl_Position = worldViewProjMatrix * vertex;
    vec2 uv = uv0 * uvScale;
    normalUv1 = uv + water1Offset;
    normalUv2 = uv + water2Offset;
    worldPosition = (worldMatrix * vertex).xyz;
    toEye = eyePosition - worldPosition;
    mat3 world = mat3(worldMatrix);
    surfaceU = normalize(world * vec3(1.0, 0.0, 0.0));
    surfaceUp = normalize(world * vec3(0.0, 1.0, 0.0));
    surfaceV = normalize(world * vec3(0.0, 0.0, 1.0));
#ifdef TRUE_REFLECTION
    clipPosition = gl_Position;
#endif
}
