// Compiled only to make the test programs' precompiled header.
int main() { return 0; }
