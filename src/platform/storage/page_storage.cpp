/*
 * Calls the page's jpPersist hook in Emscripten builds; elsewhere compiles to nothing.
 */
#include "platform/storage/page_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

namespace jp {

void PersistToPage() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module.jpPersist) Module.jpPersist();
  });
#endif
}

}  // namespace jp
