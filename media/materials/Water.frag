#version 150
#include <ZrvSamplers.glsl>

// The units of the water's pass: the normal map twice, then the reflection.
SAMPLER2D(normalMap1, 0);
SAMPLER2D(normalMap2, 1);
#ifdef TRUE_REFLECTION
SAMPLER2D(reflectionMap, 2);
#else
SAMPLERCUBE(envMap, 2);
uniform int useEnvMap;
#endif
uniform vec4 waterColor;
uniform float fresnelReflectance;
uniform float gloss;
uniform float specular;
uniform float alphaValue;
// The one light: position (w 1) or direction towards it (w 0), colour,
// attenuation (range, constant, linear, quadratic), spot cone (cos of the
// inner and outer half angles, falloff; (1, 0) for other lights), the
// direction a spot shines and whether there is a light at all.
uniform vec4 wLightPos;
uniform vec4 wLightColor;
uniform vec4 wLightAtt;
uniform vec4 wSpotParams;
uniform vec3 wLightDir;
uniform float wLightCount;
// OGRE's fog: colour, and (density, start, end, 1 / (end - start)).
uniform vec4 fogColour;
uniform vec4 fogParams;

in vec2 normalUv1;
in vec2 normalUv2;
in vec3 worldPosition;
in vec3 toEye;
in vec3 surfaceU;
in vec3 surfaceUp;
in vec3 surfaceV;
#ifdef TRUE_REFLECTION
in vec4 clipPosition;
#endif

out vec4 fragColour;

// How far the ripples bend the reflected image, in texture units.
const float distortion = 0.02;
// What a light adds at most to the water's own colour, and what is left
// of that colour where the light does not reach.
const float lightShare = 0.5;

float spotFactor(vec3 fromLight)
{
    if (wSpotParams.x == 1.0 && wSpotParams.y == 0.0) return 1.0;
    float rho = dot(fromLight, normalize(wLightDir));
    float cone = clamp((rho - wSpotParams.y) / max(wSpotParams.x - wSpotParams.y, 1e-4), 0.0, 1.0);
    return pow(cone, max(wSpotParams.z, 1e-4));
}

void main()
{
    vec3 ripple = texture(normalMap1, normalUv1).xyz + texture(normalMap2, normalUv2).xyz - vec3(1.0);
    vec3 normal = normalize(surfaceU * ripple.x + surfaceV * ripple.y + surfaceUp * max(ripple.z, 0.05));
    vec3 view = normalize(toEye);
    float facing = clamp(dot(normal, view), 0.0, 1.0);
    float fresnel = fresnelReflectance + (1.0 - fresnelReflectance) * pow(1.0 - facing, 5.0);

#ifdef TRUE_REFLECTION
    // Render textures are stored top row first.
    vec2 screen = clipPosition.xy / clipPosition.w * vec2(0.5, -0.5) + vec2(0.5);
    vec3 reflected = texture(reflectionMap, screen + normal.xz * distortion).rgb;
#else
    vec3 reflected = waterColor.rgb;
    if (useEnvMap != 0) reflected = texture(envMap, reflect(-view, normal)).rgb;
#endif
    vec3 colour = mix(waterColor.rgb, reflected, fresnel);

    if (wLightCount > 0.5)
    {
        vec3 toLight = wLightPos.xyz - worldPosition * wLightPos.w;
        vec3 light = normalize(toLight);
        float attenuation = 1.0;
        if (wLightPos.w > 0.5)
        {
            float distance = length(toLight);
            float falloff = wLightAtt.y + wLightAtt.z * distance + wLightAtt.w * distance * distance;
            attenuation = distance > wLightAtt.x ? 0.0 : 1.0 / max(falloff, 1e-4);
            attenuation *= spotFactor(-light);
        }
        vec3 lightColour = wLightColor.rgb * attenuation;
        float diffuse = max(dot(normal, light), 0.0);
        float shine = pow(max(dot(normal, normalize(light + view)), 0.0), gloss) * specular;
        colour = colour * (1.0 - lightShare + lightShare * diffuse * lightColour) + shine * lightColour;
    }

    float alpha = alphaValue;
    // Linear fog; without one OGRE's start and end are equal.
    if (fogParams.z > fogParams.y)
    {
        float clear = clamp((fogParams.z - length(toEye)) * fogParams.w, 0.0, 1.0);
        colour = mix(fogColour.rgb, colour, clear);
        alpha = mix(1.0, alphaValue, clear);
    }
    fragColour = vec4(colour, alpha);
}
