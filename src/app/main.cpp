/*
 * Hands the arguments to WebMain under Emscripten, to Main elsewhere.
 */
#include "app/app.h"
#ifdef __EMSCRIPTEN__
#include "app/web_main.h"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  return jp::WebMain(argc, argv);
#else
  return jp::Main(argc, argv);
#endif
}
