// A shared library needs at least one translation unit; the engine's classes
// are added to this library beside it.
