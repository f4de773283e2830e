// The program of a layer's link check: it links every object of one library
// with only the libraries below it, so a call into a layer above or beside
// it is an undefined reference that fails the build.
int main() { return 0; }
