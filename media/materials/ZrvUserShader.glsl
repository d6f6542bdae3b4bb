// Spelling of the game's own shaders (shader blocks of a document), after
// their #version line. The vertex normal comes in under the only name OGRE
// 1.12 feeds it ("normal"), and texture2D reads as the core-profile
// texture().
#ifdef GL_ES
precision highp float;
#endif
#include <ZrvUnifiedShader.glsl>
#ifndef ZRV_USER_SHADER
#define ZRV_USER_SHADER

#define texture2D texture
#define normal0 normal

#endif
