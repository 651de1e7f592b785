// A shared library without the exports of a component library.

extern "C" __attribute__((visibility("default"))) int qrnTestNotAServer() { return 1; }
