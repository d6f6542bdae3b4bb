#version 150
#include <ZrvSamplers.glsl>

// Red: distance to the light over the far distance. Where the drawn
// material is mostly transparent (its first texture's alpha times its own),
// nothing is cast. A pass without a texture reads an unbound unit, whose
// alpha is 1.
uniform vec4 lightPos;
uniform float farClip;
uniform float materialAlpha;
SAMPLER2D(diffuseMap, 0);

in vec3 worldPosition;
in vec2 texCoord;

out vec4 fragColour;

void main()
{
    if (texture(diffuseMap, texCoord).a * materialAlpha < 0.5)
        discard;
    float distance = length(worldPosition - lightPos.xyz) / farClip;
    fragColour = vec4(distance, distance, distance, 1.0);
}
