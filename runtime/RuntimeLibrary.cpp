// A shared library needs at least one translation unit; the runtime's classes
// are added to this library beside it.
