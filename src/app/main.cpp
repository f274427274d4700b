#include "app/app.h"

int main(int argc, char** argv) { return jp::Main(argc, argv); }
