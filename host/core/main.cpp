#include "core/run.h"

int main(int argc, char** argv) { return lumvar::run(argc, argv); }
