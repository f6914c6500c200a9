// A test module without the entry function.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 7; }
