// Samplers of the engine's own GLSL programs, each on its texture unit:
// SAMPLER2D(name, unit), SAMPLERCUBE(name, unit). The unit is the place of
// the texture in its pass, the same number the program's parameters give
// the sampler. GL forbids samplers of different types on one unit, and a
// sampler reads unit 0 until the parameters set it at the first draw: the
// driver checks the program when it links, finds a 2D and a cube sampler
// on unit 0 and marks the program invalid. From GLSL 4.20 (OGRE sets
// OGRE_GLSL to the driver's version) the declaration fixes the unit; below
// that only the parameters do. Include it before any declaration: the
// extension line must come first.
#ifndef ZRV_SAMPLERS
#define ZRV_SAMPLERS

#if defined(OGRE_GLSL) && OGRE_GLSL >= 420
#extension GL_ARB_shading_language_420pack : require
#define ZRV_UNIT(unit) layout(binding = unit)
#else
#define ZRV_UNIT(unit)
#endif

#define SAMPLER2D(name, unit) ZRV_UNIT(unit) uniform sampler2D name
#define SAMPLERCUBE(name, unit) ZRV_UNIT(unit) uniform samplerCube name

#endif
