#version 150
#include <ZrvSamplers.glsl>

// The shaft material's one texture unit: the spot light's shadow texture.
SAMPLER2D(shadowMap, 0);

in vec2 sliceUv;
in vec4 shadowPosition;
in vec4 sliceColour;

out vec4 fragColour;

// Each slice adds this much light at its centre.
const float sliceGlow = 0.01;
// What is left of the glow behind a shadow caster.
const float shadowedGlow = 0.25;

void main()
{
    float rim = length(sliceUv - vec2(0.5)) * 2.0;
    float glow = sliceGlow * (1.0 - smoothstep(0.6, 1.0, rim));

    vec3 projected = shadowPosition.xyz / max(shadowPosition.w, 1e-5);
    vec2 shadowUv = projected.xy;
    float depth = projected.z * 0.5 + 0.5;
    float lit = 1.0;
    if (shadowUv.x > 0.0 && shadowUv.x < 1.0 && shadowUv.y > 0.0 && shadowUv.y < 1.0 && depth < 1.0)
    {
        lit = depth <= texture(shadowMap, shadowUv).r + 0.002 ? 1.0 : shadowedGlow;
    }
    fragColour = vec4(sliceColour.rgb * glow * lit, 1.0);
}
