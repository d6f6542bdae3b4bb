// Placeholder: filled by the tests of this part of the asset library.
