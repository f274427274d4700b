#pragma once
// The GL entry points the drawing module calls: desktop GL 3.3 or GLES 3.0 through libepoxy, or in the
// browser WebGL2 through the GLES 3 headers (every call the module makes exists there).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace jp {

// The context's GL version times ten (33 for 3.3); WebGL2 is GLES 3.0.
inline int GLVersionTimesTen() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

}  // namespace jp
