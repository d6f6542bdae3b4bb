// Spelling shared by the engine's own GLSL programs: one text reads the same
// under desktop GLSL 1.50 and GLSL ES 3.00. Each program starts with its
// #version line, then includes this file.
#ifndef ZRV_UNIFIED_SHADER
#define ZRV_UNIFIED_SHADER

#include <ZrvSamplers.glsl>

#define OGRE_UNIFORMS(params) params
#define MAIN_PARAMETERS
#define MAIN_DECLARATION void main()
#define IN(decl, semantic) in decl;
#define OUT(decl, semantic) out decl;
#define mul(a, b) ((a) * (b))
#define textureCube texture

// The colour output of a fragment program; a vertex program leaves it unused.
out vec4 zrvFragColour;
#define gl_FragColor zrvFragColour

#endif
